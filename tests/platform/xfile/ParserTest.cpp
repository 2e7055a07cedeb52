// The reader's object model: data laid out by templates (declared in the file or standard),
// children and references in file order, references resolved by name and GUID, unknown
// templates skipped with their children kept, the binary token format and the nesting limit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "XFileTestSupport.h"

namespace {

using xfile_test::BinaryWriter;
using xfile_test::ParseText;

TEST(XFileParser, LaysOutDataByATemplateDeclaredInTheFile) {
    // The header's last field, 0064, declares 64-bit floats, which floatBits reports below; the
    // values still read back through 32-bit float calls. The array sizes hang on n: with n = 3,
    // values takes three numbers and grid takes 2 * 3 = 6.
    auto doc = ParseText(R"(xof 0302txt 0064
// a comment
template Track { <11111111-2222-3333-4444-555566667777>
  STRING label; WORD n; array SDWORD values[n]; array FLOAT grid[2][n]; Coords2d at; }
# another comment
Track first <aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee> { "a \"quoted\" \\ name"; 3; -1, 2, 3;
  0.5, 1.5, 2.5, 3.5, 4.5, 5.5; 7.25; 8.0;; }
)");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Objects().size(), 1u);
    const xfile::DataObject& track = *doc->Objects()[0];
    EXPECT_EQ(track.TypeName(), "Track");
    EXPECT_EQ(track.Name(), "first");
    EXPECT_EQ(track.TypeGuid().ToString(), "11111111-2222-3333-4444-555566667777");
    EXPECT_EQ(track.InstanceGuid().ToString(), "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    EXPECT_EQ(doc->Header().floatBits, 64u);

    // The reader moves forward through the packed data, so these reads must follow the template's
    // member order and sizes. Coords2d is not a separate object: its two floats lie in line after
    // grid.
    xfile::DataReader r = track.Reader();
    std::string_view label;
    uint16_t n = 0;
    int32_t values[3];
    float grid[6], at[2];
    ASSERT_TRUE(r.ReadString(&label));
    ASSERT_TRUE(r.ReadU16(&n));
    for (int32_t& v : values) ASSERT_TRUE(r.ReadI32(&v));
    ASSERT_TRUE(r.ReadFloats(grid, 6));
    ASSERT_TRUE(r.ReadFloats(at, 2));
    // Nothing may be left after the last member, and a read past the end must report failure
    // instead of handing back a value.
    EXPECT_EQ(r.Remaining(), 0u);
    float beyond;
    EXPECT_FALSE(r.ReadFloat(&beyond));
    EXPECT_EQ(label, "a \"quoted\" \\ name");
    EXPECT_EQ(n, 3);
    EXPECT_THAT(values, testing::ElementsAre(-1, 2, 3));
    EXPECT_THAT(grid, testing::ElementsAre(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f));
    EXPECT_THAT(at, testing::ElementsAre(7.25f, 8.0f));

    // A member can also be reached without reading those before it. The slot counts elements over
    // all dimensions, 2 * 3 = 6, and MemberReader starts at the first of them.
    const xfile::MemberSlot* slot = track.FindMember("grid");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->count, 6u);
    xfile::DataReader g = track.MemberReader(*slot);
    float first = 0;
    ASSERT_TRUE(g.ReadFloat(&first));
    EXPECT_EQ(first, 0.5f);
}

TEST(XFileParser, ChildrenAndReferencesKeepFileOrderAndResolve) {
    auto doc = ParseText(R"(xof 0303txt 0032
Frame A {
  { Later }
  Frame B { }
  { <0a0b0c0d-0000-0000-0000-000000000001> }
  Frame 01_Numbered { }
  { Missing }
}
Material Later <0a0b0c0d-0000-0000-0000-000000000001> { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }
)");
    ASSERT_TRUE(doc);
    const xfile::DataObject& a = *doc->Objects()[0];
    // Five entries, because references count as children too, even the one that resolves to
    // nothing.
    ASSERT_EQ(a.Children().size(), 5u);
    const auto& c = a.Children();
    EXPECT_TRUE(c[0].isReference);
    EXPECT_EQ(c[0].referenceName, "Later");
    ASSERT_NE(c[0].object, nullptr);
    EXPECT_EQ(c[0].object, doc->Objects()[1]);  // a forward reference
    EXPECT_FALSE(c[1].isReference);
    EXPECT_EQ(c[1].object->Name(), "B");
    EXPECT_EQ(c[1].object->Parent(), &a);
    EXPECT_EQ(c[2].object, doc->Objects()[1]);  // by GUID
    // A name may begin with digits; it must not be split into the number 01 and a remainder.
    EXPECT_EQ(c[3].object->Name(), "01_Numbered");
    EXPECT_TRUE(c[4].isReference);
    // A reference without a target does not fail the parse. It stays in the list with a null
    // object, so whoever walks the children has to check for null.
    EXPECT_EQ(c[4].object, nullptr);
    // The lookup by name also covers nested objects: B is a child of A, not a top-level object.
    EXPECT_EQ(doc->FindByName("B"), c[1].object);
    EXPECT_EQ(doc->FindByName("nothing"), nullptr);
}

TEST(XFileParser, TheFirstObjectOfANameIsTheReferenceTarget) {
    auto doc = ParseText(R"(xof 0303txt 0032
Frame Cube { Mesh Cube { 0;; 0;; } }
AnimationSet { Animation { { Cube } } }
)");
    ASSERT_TRUE(doc);
    // The path runs from the second top-level object, the AnimationSet, to its Animation and on to
    // what { Cube } refers to. Frame and Mesh share that name, so the type name below tells which
    // was chosen; the Frame opens first.
    const xfile::DataObject* target = doc->Objects()[1]->Children()[0].object->Children()[0].object;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->TypeName(), "Frame");
}

TEST(XFileParser, UnknownTemplatesAreSkippedButTheirChildrenKept) {
    auto doc = ParseText(R"(xof 0303txt 0032
Wrapper outer { 1; 2.5; "text"; <01234567-89ab-cdef-0123-456789abcdef>
  Frame inner { }
}
)");
    ASSERT_TRUE(doc);
    const xfile::DataObject& outer = *doc->Objects()[0];
    EXPECT_EQ(outer.GetTemplate(), nullptr);
    // Without a template there is no layout for the values, so none are stored. The GUID among
    // them must not be taken for a reference, which would make two children.
    EXPECT_TRUE(outer.Data().empty());
    ASSERT_EQ(outer.Children().size(), 1u);
    EXPECT_EQ(outer.Children()[0].object->Name(), "inner");
}

TEST(XFileParser, StandardTemplatesMatchOtherSpellingsOfTheirNames) {
    auto doc = ParseText(R"(xof 0303txt 0032
TextureFileName { "a.bmp"; }
)");
    ASSERT_TRUE(doc);
    const xfile::DataObject& t = *doc->Objects()[0];
    ASSERT_NE(t.GetTemplate(), nullptr);
    // The file writes TextureFileName with a capital N; the object still gets a template and
    // answers to the standard spelling.
    EXPECT_TRUE(t.IsType("TextureFilename"));
    std::string_view name;
    ASSERT_TRUE(t.Reader().ReadString(&name));
    EXPECT_EQ(name, "a.bmp");
}

TEST(XFileParser, BinaryTokensReadLikeText) {
    // template Pair { <guid> DWORD n; array FLOAT v[n]; }  Pair p { 2; 1.5, 2.5; { ref } }
    BinaryWriter w;
    w.Token(31).Name("Pair").Open().Token(5);
    // The first three GUID fields are stored little-endian, the last eight bytes in order: 1,0,0,0
    // prints as 00000001, 2,0 as 0002, and 4 to 11 as 0405-060708090a0b.
    const uint8_t guid[16] = {1, 0, 0, 0, 2, 0, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11};
    w.Raw(guid, 16);
    w.Token(41).Name("n").Token(20);
    w.Token(52).Token(42).Name("v").Token(14).Name("n").Token(15).Token(20);
    w.Close();
    // The values come as one integer list and one float list without separators, and still fill n
    // and then v[n]. The inner braces hold a reference to p itself, which must resolve although p
    // is not yet closed at that point.
    w.Name("Pair").Name("p").Open().Integers({2}).Floats({1.5f, 2.5f}).Open().Name("p").Close().Close();
    xfile::Error error;
    auto doc = xfile::Document::Parse(w.bytes(), &error);
    ASSERT_TRUE(doc) << error.ToString();
    const xfile::DataObject& p = *doc->Objects()[0];
    EXPECT_EQ(p.TypeGuid().ToString(), "00000001-0002-0003-0405-060708090a0b");
    xfile::DataReader r = p.Reader();
    uint32_t n = 0;
    float v[2];
    ASSERT_TRUE(r.ReadU32(&n));
    ASSERT_TRUE(r.ReadFloats(v, 2));
    EXPECT_EQ(n, 2u);
    EXPECT_THAT(v, testing::ElementsAre(1.5f, 2.5f));
    ASSERT_EQ(p.Children().size(), 1u);
    EXPECT_EQ(p.Children()[0].object, &p);
}

TEST(XFileParser, NestingIsLimited) {
    std::string text = "xof 0303txt 0032\n";
    // None of these frames is closed, so the depth limit has to stop the parser before it reaches
    // the end of the text; otherwise the message would be about a missing brace.
    for (int i = 0; i < 10000; ++i) text += "Frame {";
    xfile::Error error;
    EXPECT_EQ(ParseText(text, &error), nullptr);
    EXPECT_THAT(error.message, testing::HasSubstr("nested too deeply"));

    // A template that contains itself.
    error = {};
    // Laying out a Loop needs the layout of its inner Loop, and so on without end. The limit on
    // template nesting is separate from the one on objects and has its own wording.
    EXPECT_EQ(
        ParseText("xof 0303txt 0032 template Loop { <00000000-0000-0000-0000-000000000009> Loop inner; } Loop { 1; }",
                  &error),
        nullptr);
    EXPECT_THAT(error.message, testing::HasSubstr("nests too deeply"));
}

TEST(XFileParser, ArrayCountsAreCheckedAgainstTheData) {
    xfile::Error error;
    // 4000000000 still fits an unsigned 32-bit count, so only a comparison with the remaining
    // input can refuse it. Offset 36 is the first digit after the count: 16 header bytes, then 20
    // characters up to and including the space after the semicolon.
    EXPECT_EQ(ParseText("xof 0303txt 0032 Mesh { 4000000000; 1;2;3;, }", &error), nullptr);
    EXPECT_THAT(error.message, testing::HasSubstr("more than the data that remain"));
    EXPECT_EQ(error.offset, 36u);  // where the vertex list was to start

    BinaryWriter w;
    // 0x40000000 values of four bytes make 2^32 bytes, which wraps to 0 in 32-bit arithmetic and
    // would then seem to fit. The list token lies at 16 + 10 for the name + 2 for the brace = 28.
    w.Name("Mesh").Open().Token(6).U32(0x40000000).U32(1);
    EXPECT_EQ(xfile::Document::Parse(w.bytes(), &error), nullptr);
    EXPECT_THAT(error.message, testing::HasSubstr("runs past the end"));
    EXPECT_EQ(error.offset, 28u);  // the list token
}

}  // namespace
