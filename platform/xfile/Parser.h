/*
 * Reads declarations and objects by recursive descent, packing each object's member values into
 * one byte buffer as its template directs. ParseFile looks at the next name: a declaration goes
 * into the registry through ParseTemplate, another name opens an object in ParseObject, which
 * first has Layout read the members and then loops over children and references. Layout chooses
 * between bulk runs, counted lists and member-by-member recursion, and these append through
 * pointers to the current object's buffers. A template must be in the registry by the time an
 * object of its type opens. Errors leave as a thrown ParseError.
 */
#pragma once

// The grammar shared by the text and binary formats: template declarations and data objects,
// read from either lexer. Member data are laid out by the object's template; separators
// (',' and ';') between values are skipped, so exporters that differ in their punctuation
// read alike. Internal to the reader.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/xfile/ParseError.h"
#include "platform/xfile/TextLexer.h"
#include "platform/xfile/Token.h"
#include "platform/xfile/XFile.h"

namespace xfile {

// Access to the parts of DataObject and Document that the parser fills in.
class ObjectBuilder {
public:
    // A deque leaves existing elements in place when one is appended, so this reference, and the
    // parent and child pointers made from it, stay valid while nested objects are added.
    static DataObject& NewObject(Document& doc) { return doc.all_.emplace_back(); }
    static std::deque<DataObject>& All(Document& doc) { return doc.all_; }
    static std::vector<const DataObject*>& TopLevel(Document& doc) { return doc.topLevel_; }
    static std::string& TypeName(DataObject& o) { return o.typeName_; }
    static const Template*& TemplateOf(DataObject& o) { return o.template_; }
    static std::string& Name(DataObject& o) { return o.name_; }
    static Guid& InstanceGuid(DataObject& o) { return o.instanceGuid_; }
    static std::size_t& Offset(DataObject& o) { return o.offset_; }
    static std::vector<uint8_t, UninitializedAllocator<uint8_t>>& Data(DataObject& o) { return o.data_; }
    static std::vector<std::string>& Strings(DataObject& o) { return o.strings_; }
    static std::vector<MemberSlot>& Members(DataObject& o) { return o.members_; }
    static std::vector<Child>& Children(DataObject& o) { return o.children_; }
    static const DataObject*& Parent(DataObject& o) { return o.parent_; }
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string DescribeToken(const Token& token);
// Text of a quoted string of the text format: \\ stands for one backslash and \" for a quote;
// any other backslash is kept.
std::string UnescapeString(std::string_view text);

// The lexer type supplies Peek and Advance for single tokens, TakeList for runs of numbers,
// Remaining as the bound on announced counts, SetSeparatorsVisible for declarations and
// kEscapedStrings to choose how string text is stored.
template <class Lexer>
class Parser {
public:
    // Both arguments are kept by reference and must outlive the parser. Templates read from the
    // data are added to the caller's registry.
    Parser(Lexer& lexer, TemplateRegistry& templates) : lex_(lexer), templates_(templates) {}

    // Reads templates and top-level objects up to the end of the data.
    void ParseFile(Document& doc) {
        for (;;) {
            const Token& t = lex_.Peek();
            if (t.kind == TokenKind::End) return;
            if (t.kind == TokenKind::Comma || t.kind == TokenKind::Semicolon) {
                lex_.Advance();
                continue;
            }
            if (t.kind != TokenKind::Name)
                Fail(t.offset, "expected a template or data object, found " + DescribeToken(t));
            if (EqualsIgnoreCase(t.text, "template")) {
                ParseTemplate();
            } else {
                // An object joins the top-level list once it has been read to its closing brace.
                // If reading throws, the objects created so far remain in the document's storage,
                // but the unfinished one is not listed here.
                ObjectBuilder::TopLevel(doc).push_back(ParseObject(doc, nullptr, 0));
            }
        }
    }

    // Reads a block of template declarations only (the standard set).
    void ParseTemplatesOnly() {
        while (lex_.Peek().kind != TokenKind::End) {
            const Token& t = lex_.Peek();
            if (t.kind != TokenKind::Name || !EqualsIgnoreCase(t.text, "template")) {
                Fail(t.offset, "expected a template, found " + DescribeToken(t));
            }
            ParseTemplate();
        }
    }

private:
    // Checks the next token without consuming it, so that the caller can still take its text or
    // offset. The caller advances afterwards.
    const Token& Expect(TokenKind kind, const char* what) {
        const Token& t = lex_.Peek();
        if (t.kind != kind) Fail(t.offset, std::string("expected ") + what + ", found " + DescribeToken(t));
        return t;
    }

    void SkipSeparators() {
        while (lex_.Peek().kind == TokenKind::Comma || lex_.Peek().kind == TokenKind::Semicolon) lex_.Advance();
    }

    // A name where the text format may also write something number-like ("01_Bone").
    static bool IsNameLike(const Token& t) { return t.kind == TokenKind::Name || t.kind == TokenKind::Number; }

    void ParseTemplate() {
        // Separators matter in a declaration, where ParseMember requires a semicolon after each
        // member. The switch is made before stepping past the keyword so that it covers what
        // follows, and it is turned off again before stepping past the closing brace, ahead of the
        // next object's data.
        lex_.SetSeparatorsVisible(true);
        lex_.Advance();  // "template"
        Template tmpl;
        const Token& nameTok = Expect(TokenKind::Name, "a template name");
        tmpl.name = std::string(nameTok.text);
        // Kept so that an unclosed declaration is reported where its name stands, not at the end
        // of the data.
        const std::size_t start = nameTok.offset;
        lex_.Advance();
        Expect(TokenKind::OBrace, "'{' after the template name");
        lex_.Advance();
        if (lex_.Peek().kind == TokenKind::Guid) {
            tmpl.guid = lex_.Peek().guid;
            lex_.Advance();
        }
        for (;;) {
            SkipSeparators();
            const Token& t = lex_.Peek();
            if (t.kind == TokenKind::CBrace) {
                lex_.SetSeparatorsVisible(false);
                lex_.Advance();
                break;
            }
            if (t.kind == TokenKind::OBracket) {
                ParseRestriction(&tmpl);
                continue;
            }
            if (t.kind == TokenKind::End) Fail(start, "template '" + tmpl.name + "' is not closed");
            if (t.kind != TokenKind::Name)
                Fail(t.offset, "expected a member of template '" + tmpl.name + "', found " + DescribeToken(t));
            ParseMember(&tmpl);
        }
        // Registered after the closing brace, so a declaration that fails halfway adds nothing to
        // the registry.
        templates_.Add(std::move(tmpl));
    }

    // Reads one declaration such as "array DWORD i[n];" and appends it to the template. The member
    // is appended last, so its own name is not yet among those that an array size can refer to.
    void ParseMember(Template* tmpl) {
        TemplateMember member;
        bool isArray = false;
        if (EqualsIgnoreCase(lex_.Peek().text, "array")) {
            isArray = true;
            lex_.Advance();
        }
        const Token& typeTok = Expect(TokenKind::Name, "a member type");
        member.type = PrimitiveFromName(typeTok.text);
        // A type that is not primitive names another template. Its name is kept beside the lookup
        // result, and Layout calls Resolve when data are read, reporting the type by that name if
        // it is still unknown.
        if (member.type == Primitive::None) {
            member.typeName = std::string(typeTok.text);
            member.typeTemplate = templates_.Find(member.typeName);
        }
        lex_.Advance();
        // A GUID after the type is accepted and dropped; the type is identified by name.
        if (lex_.Peek().kind == TokenKind::Guid) lex_.Advance();
        if (lex_.Peek().kind == TokenKind::Name) {
            member.name = std::string(lex_.Peek().text);
            lex_.Advance();
        }
        if (isArray) {
            if (lex_.Peek().kind != TokenKind::OBracket) {
                Fail(lex_.Peek().offset, "expected '[' after array member '" + member.name + "'");
            }
            while (lex_.Peek().kind == TokenKind::OBracket) {
                lex_.Advance();
                ArrayDimension dim;
                const Token& d = lex_.Peek();
                if (d.kind == TokenKind::Integer) {
                    dim.size = d.integer;
                } else if (d.kind == TokenKind::Number) {
                    int64_t v = 0;
                    if (!ParseIntegerText(d.text, &v) || v < 0 || v > 0xFFFFFFFFll) Fail(d.offset, "bad array size");
                    dim.size = static_cast<uint32_t>(v);
                } else if (d.kind == TokenKind::Name) {
                    // A named size becomes the index of an earlier member, so Layout can fetch the
                    // value without comparing names. For "DWORD n; array DWORD i[n];" the index is
                    // 0. The comparison is case-sensitive, and if two members share the name, the
                    // later one is used.
                    for (std::size_t i = 0; i < tmpl->members.size(); ++i) {
                        if (tmpl->members[i].name == d.text) dim.memberIndex = static_cast<int32_t>(i);
                    }
                    if (dim.memberIndex < 0)
                        Fail(d.offset, "array size '" + std::string(d.text) + "' names no earlier member");
                } else {
                    Fail(d.offset, "expected an array size, found " + DescribeToken(d));
                }
                lex_.Advance();
                Expect(TokenKind::CBracket, "']'");
                lex_.Advance();
                member.dimensions.push_back(dim);
            }
        }
        Expect(TokenKind::Semicolon, "';' after a template member");
        lex_.Advance();
        tmpl->members.push_back(std::move(member));
    }

    // Collects the bracketed list of permitted children. "[...]" opens the template, whether the
    // lexer delivers the dots one by one or as a single name. A list of names restricts it, with
    // the GUIDs beside them passed over. End of data is not an accepted token here, so an unclosed
    // list fails instead of looping.
    void ParseRestriction(Template* tmpl) {
        lex_.Advance();  // '['
        int dots = 0;
        for (;;) {
            const Token& t = lex_.Peek();
            if (t.kind == TokenKind::CBracket) {
                lex_.Advance();
                break;
            }
            if (t.kind == TokenKind::Dot) {
                ++dots;
            } else if (t.kind == TokenKind::Name && t.text == "...") {
                dots = 3;
            } else if (t.kind == TokenKind::Name) {
                tmpl->allowedChildren.emplace_back(t.text);
            } else if (t.kind != TokenKind::Guid && t.kind != TokenKind::Comma) {
                Fail(t.offset, "expected a restriction of template '" + tmpl->name + "', found " + DescribeToken(t));
            }
            lex_.Advance();
        }
        if (dots > 0) {
            tmpl->restriction = Restriction::Open;
        } else if (tmpl->restriction != Restriction::Open) {
            tmpl->restriction = Restriction::Restricted;
        }
    }

    // Reads one object from its type name to its closing brace. The caller has already checked
    // that the next token is a name. The depth limit bounds the recursion, so deeply nested input
    // ends in an error instead of exhausting the stack.
    const DataObject* ParseObject(Document& doc, DataObject* parent, int depth) {
        if (depth >= Document::kMaxDepth) Fail(lex_.Peek().offset, "data objects nested too deeply");
        DataObject& obj = ObjectBuilder::NewObject(doc);
        const Token& typeTok = lex_.Peek();
        const std::size_t start = typeTok.offset;
        ObjectBuilder::Offset(obj) = start;
        // Type and name are copied out of the token before the lexer moves on.
        ObjectBuilder::TypeName(obj) = std::string(typeTok.text);
        ObjectBuilder::Parent(obj) = parent;
        lex_.Advance();
        if (IsNameLike(lex_.Peek())) {
            ObjectBuilder::Name(obj) = std::string(lex_.Peek().text);
            lex_.Advance();
        }
        if (lex_.Peek().kind == TokenKind::Guid) {
            ObjectBuilder::InstanceGuid(obj) = lex_.Peek().guid;
            lex_.Advance();
        }
        Expect(TokenKind::OBrace, "'{' to open the data object");
        lex_.Advance();

        const Template* tmpl = templates_.Find(obj.TypeName());
        ObjectBuilder::TemplateOf(obj) = tmpl;
        if (tmpl) {
            // These pointers serve one object at a time. Layout finishes the object's own members
            // before the loop below reads children, and each child with a known template redirects
            // the pointers to itself. Reading members after a child would therefore write into the
            // wrong object.
            data_ = &ObjectBuilder::Data(obj);
            strings_ = &ObjectBuilder::Strings(obj);
            slots_ = &ObjectBuilder::Members(obj);
            scratch_.clear();
            Layout(*tmpl, 0);
            slots_ = nullptr;
        }
        for (;;) {
            const Token& t = lex_.Peek();
            switch (t.kind) {
                case TokenKind::CBrace: lex_.Advance(); return &obj;
                case TokenKind::Comma:
                case TokenKind::Semicolon: lex_.Advance(); break;
                // After the members, a bare name starts a nested object, while an opening brace
                // starts a reference. This also holds inside an object of unknown template, where
                // loose numbers, strings and GUIDs are skipped but names are still read as
                // children.
                case TokenKind::Name: {
                    const DataObject* child = ParseObject(doc, &obj, depth + 1);
                    ObjectBuilder::Children(obj).push_back(Child{child, false, {}, {}});
                    break;
                }
                case TokenKind::OBrace: ParseReference(obj); break;
                case TokenKind::End:
                    Fail(t.offset, "unexpected end of data: '" + obj.TypeName() + "' object opened at offset " +
                                       std::to_string(start) + " is not closed");
                case TokenKind::Number:
                case TokenKind::Integer:
                case TokenKind::Float:
                case TokenKind::String:
                case TokenKind::Guid:
                    if (!tmpl) {  // data of an unknown template: skipped
                        lex_.Advance();
                        break;
                    }
                    [[fallthrough]];
                default:
                    Fail(t.offset, "unexpected " + DescribeToken(t) + " in '" + obj.TypeName() +
                                       "' object: expected a child object, a reference or '}'");
            }
        }
    }

    // Reads "{ name }", "{ GUID }" or both together. The target is not looked up here; the child
    // records what was written, with isReference set, so the target need not have been read yet.
    void ParseReference(DataObject& obj) {
        lex_.Advance();  // '{'
        Child ref;
        ref.isReference = true;
        if (IsNameLike(lex_.Peek())) {
            ref.referenceName = std::string(lex_.Peek().text);
            lex_.Advance();
        }
        if (lex_.Peek().kind == TokenKind::Guid) {
            ref.referenceGuid = lex_.Peek().guid;
            lex_.Advance();
        }
        Expect(TokenKind::CBrace, "'}' closing the reference");
        lex_.Advance();
        ObjectBuilder::Children(obj).push_back(std::move(ref));
    }

    // A template whose instances always hold the same primitives (no array sized by a member,
    // no strings): its arrays are read as one run of values.
    struct FlatLayout {
        bool fixed = false;
        Primitive uniform = Primitive::None;  // the one type of every value, if there is one
        std::vector<Primitive> values;
        // A count and as many values after it (MeshFace: DWORD n; array DWORD i[n];), read
        // without laying out each element member by member.
        bool countedList = false;
    };

    // Works out, once per template, whether its instances always have the same shape, and caches
    // the answer by the template's address. Nested templates are expanded in place: one holding
    // two members of three floats each gives six floats. The returned reference survives later
    // insertions, because an unordered_map does not move its elements when it rehashes.
    const FlatLayout& Flat(const Template& tmpl, int depth = 0) {
        if (auto it = flat_.find(&tmpl); it != flat_.end()) return it->second;
        FlatLayout layout;
        // A template that contains itself would recurse forever. At the depth limit it is declared
        // not fixed, and that result passes up through the enclosing calls.
        layout.fixed = depth < Document::kMaxDepth;
        for (const TemplateMember& member : tmpl.members) {
            if (!layout.fixed) break;
            uint64_t count = 1;
            for (const ArrayDimension& dim : member.dimensions) {
                if (dim.memberIndex >= 0) layout.fixed = false;
                count *= dim.size;
                // Once false, the flag is not set back for this member, so a product that wraps in
                // a later dimension cannot make the template look fixed. Two dimensions of 64 give
                // 4096 and are accepted; 64 by 65 gives 4160 and is not.
                if (count > kMaxFlatValues) layout.fixed = false;
            }
            if (!layout.fixed) break;
            std::vector<Primitive> part;
            if (member.type == Primitive::String) {
                layout.fixed = false;
            } else if (member.type != Primitive::None) {
                part.assign(1, member.type);
            } else if (const Template* sub = templates_.Resolve(member)) {
                const FlatLayout& inner = Flat(*sub, depth + 1);
                layout.fixed = inner.fixed;
                part = inner.values;
            } else {
                layout.fixed = false;
            }
            for (uint64_t i = 0; i < count && layout.fixed; ++i) {
                layout.values.insert(layout.values.end(), part.begin(), part.end());
                if (layout.values.size() > kMaxFlatValues) layout.fixed = false;
            }
        }
        if (layout.fixed && !layout.values.empty()) {
            // One differing value is enough to reset this to None, and None then matches no later
            // primitive. Layout then reads the values one at a time instead of as a single run.
            layout.uniform = layout.values.front();
            for (Primitive p : layout.values) {
                if (p != layout.uniform) layout.uniform = Primitive::None;
            }
        }
        if (!layout.fixed) layout.values.clear();
        layout.countedList = IsCountedList(tmpl);
        // For a template that contains itself, an inner call has already stored an entry under
        // this key. emplace keeps that entry, which is likewise not fixed.
        return flat_.emplace(&tmpl, std::move(layout)).first->second;
    }

    static bool IsIntegral(Primitive p) {
        return p == Primitive::Dword || p == Primitive::Sdword || p == Primitive::Word || p == Primitive::Sword ||
               p == Primitive::Char || p == Primitive::Uchar;
    }

    // Accepts exactly a single integral count followed by a one-dimensional array of numbers sized
    // by it. Strings are excluded because they are stored as indices into a separate list, not as
    // plain values.
    static bool IsCountedList(const Template& tmpl) {
        if (tmpl.members.size() != 2) return false;
        const TemplateMember& count = tmpl.members[0];
        const TemplateMember& values = tmpl.members[1];
        return IsIntegral(count.type) && count.dimensions.empty() && values.type != Primitive::None &&
               values.type != Primitive::String && values.dimensions.size() == 1 &&
               values.dimensions[0].memberIndex == 0;
    }

    // `count` elements of a counted-list template, as Layout would read them: each element's
    // count and values appended with one step of growth.
    void ReadCountedLists(const Template& sub, uint64_t count) {
        const TemplateMember& countMember = sub.members[0];
        const TemplateMember& valueMember = sub.members[1];
        const std::size_t countSize = PrimitiveSize(countMember.type);
        const std::size_t valueSize = PrimitiveSize(valueMember.type);
        for (uint64_t i = 0; i < count; ++i) {
            const std::size_t start = data_->size();
            // The count is read into a local buffer because the element's full size is unknown
            // until then. One resize then makes room for count and values together. With a 4-byte
            // count of 3 and 4-byte values, that is 4 + 12 = 16 bytes.
            uint8_t countBytes[8];
            ReadRun(countMember.type, countBytes, 1, countMember, sub);
            const uint64_t n = LastInteger(countMember.type, countBytes);
            // Checked before any memory is sized from n, so a damaged count gives an error and not
            // a huge allocation.
            if (n > lex_.Remaining() + 1) {
                Fail(lex_.Peek().offset, "array '" + valueMember.name + "' of template '" + sub.name + "' holds " +
                                             std::to_string(n) + " elements, more than the data that remain");
            }
            // ReadRun does not update this counter, so it is done here. Layout compares the
            // counter before and after an element to see whether anything was read.
            valuesRead_ += 1 + n;
            if (n > 0) Grow(n * valueSize + countSize);
            data_->resize(start + countSize + n * valueSize);
            std::memcpy(data_->data() + start, countBytes, countSize);
            if (n > 0) ReadRun(valueMember.type, data_->data() + start + countSize, n, valueMember, sub);
            // Takes the first element as the estimate for the rest. With 1000 elements and a first
            // one of 16 bytes, room for another 15984 is requested. A poor guess affects only
            // capacity, since each element still resizes the buffer to its real size.
            if (i == 0 && count > 1) Grow((data_->size() - start) * (count - 1));
        }
    }

    // Lays out the members of one instance of `tmpl`. Slots are recorded for the object's own
    // template (depth 0) only.
    void Layout(const Template& tmpl, int depth) {
        if (depth >= Document::kMaxDepth) Fail(lex_.Peek().offset, "template '" + tmpl.name + "' nests too deeply");
        // Each nested instance uses its own block at the end of the shared scratch vector,
        // released on return. Values are reached by base plus index, because a nested call may
        // reallocate the vector and would invalidate a pointer into it.
        const std::size_t base = scratch_.size();
        scratch_.resize(base + tmpl.members.size(), 0);
        for (std::size_t m = 0; m < tmpl.members.size(); ++m) {
            const TemplateMember& member = tmpl.members[m];
            uint64_t count = 1;
            for (const ArrayDimension& dim : member.dimensions) {
                // Dimensions multiply: [n][3] with n = 5 gives 15. The check follows each factor,
                // keeping the running product within the remaining input before the next
                // multiplication.
                count *= dim.memberIndex >= 0 ? scratch_[base + dim.memberIndex] : dim.size;
                if (count > lex_.Remaining() + 1) {
                    Fail(lex_.Peek().offset, "array '" + member.name + "' of template '" + tmpl.name + "' holds " +
                                                 std::to_string(count) + " elements, more than the data that remain");
                }
            }
            if (depth == 0) {
                // The slot is recorded before the values are read, while the buffer's size is
                // still the member's starting offset.
                slots_->push_back(
                    MemberSlot{&member, static_cast<uint32_t>(data_->size()), static_cast<uint32_t>(count)});
            }
            if (member.type != Primitive::None) {
                if (member.dimensions.empty()) {
                    // A scalar is remembered because a later array may use it as its size. Array
                    // and nested members leave their scratch entry at 0, so a dimension naming one
                    // of those gives an empty array.
                    scratch_[base + m] = ReadValues(member.type, 1, member, tmpl);
                } else {
                    ReadValues(member.type, count, member, tmpl);
                }
                continue;
            }
            const Template* sub = templates_.Resolve(member);
            if (!sub) {
                Fail(lex_.Peek().offset, "member '" + member.name + "' of template '" + tmpl.name +
                                             "' has the unknown type '" + member.typeName + "'");
            }
            // The branches run from cheapest to most general. A uniform template collapses into
            // one run: 100 elements of three floats are read as 300 floats. Counted lists have
            // their own loop, mixed fixed templates replay their list of types, and the rest
            // recurse.
            const FlatLayout& flat = Flat(*sub);
            if (flat.fixed && flat.uniform != Primitive::None) {
                if (count * flat.values.size() > lex_.Remaining() + 1) {
                    Fail(lex_.Peek().offset, "array '" + member.name + "' of template '" + tmpl.name + "' holds " +
                                                 std::to_string(count) + " elements, more than the data that remain");
                }
                ReadValues(flat.uniform, count * flat.values.size(), member, tmpl);
            } else if (flat.countedList && depth + 1 < Document::kMaxDepth) {
                ReadCountedLists(*sub, count);
            } else if (flat.fixed) {
                for (uint64_t i = 0; i < count && !flat.values.empty(); ++i) {
                    for (Primitive p : flat.values) ReadValues(p, 1, member, tmpl);
                }
            } else {
                for (uint64_t i = 0; i < count; ++i) {
                    const uint64_t before = valuesRead_;
                    const std::size_t start = data_->size();
                    Layout(*sub, depth + 1);
                    // An element that reads no value lays out nothing, and so would every other.
                    if (valuesRead_ == before) break;
                    // The other elements are most likely the size of the first: room for them
                    // at once.
                    if (i == 0 && count > 1) Grow((data_->size() - start) * (count - 1));
                }
            }
        }
        scratch_.resize(base);
    }

    // Reads `count` values of one primitive type and appends them; returns the last one as an
    // unsigned number (for members that size later arrays). `count` is bounded by the caller
    // against the data that remain.
    uint64_t ReadValues(Primitive type, uint64_t count, const TemplateMember& member, const Template& tmpl) {
        // An empty array reads no token and adds no bytes. Returning here also keeps the address
        // of the last value below from falling before the start of the run.
        if (count == 0) return 0;
        valuesRead_ += count;
        if (type == Primitive::String) {
            for (uint64_t i = 0; i < count; ++i) ReadString(member, tmpl);
            return 0;
        }
        const std::size_t size = PrimitiveSize(type);
        const std::size_t at = data_->size();
        // The buffer reaches its final size before the output pointer is taken. ReadRun only
        // writes through that pointer, so nothing moves the buffer while it is in use.
        Grow(count * size);
        data_->resize(at + count * size);
        uint8_t* out = data_->data() + at;
        ReadRun(type, out, count, member, tmpl);
        return LastInteger(type, out + (count - 1) * size);
    }

    // `count` numbers of one type into `out`.
    void ReadRun(Primitive type, uint8_t* out, uint64_t count, const TemplateMember& member, const Template& tmpl) {
        const std::size_t size = PrimitiveSize(type);
        for (uint64_t i = 0; i < count;) {
            SkipSeparators();
            // Runs of plain numbers go through the lexer's own loop.
            if (const uint64_t taken = lex_.TakeList(type, out + i * size, count - i)) {
                i += taken;
                continue;
            }
            ReadOne(type, out + i * size, member, tmpl);
            ++i;
        }
    }

    // Room for `bytes` more: a long run gets exactly its size at once instead of growing (and
    // copying) step by step; short ones grow as the vector does.
    // Never more than the remaining data could fill (a value takes at least a byte of input
    // and at most 8 of data).
    void Grow(uint64_t bytes) {
        // The cap comes before the size test, so a large request backed by little input reserves
        // little. With 99 bytes remaining, the cap is 800, which is below kExactGrowth, and
        // nothing is reserved. This changes capacity alone; callers still resize.
        bytes = std::min<uint64_t>(bytes, 8 * (static_cast<uint64_t>(lex_.Remaining()) + 1));
        const std::size_t needed = data_->size() + static_cast<std::size_t>(bytes);
        if (needed > data_->capacity() && bytes >= kExactGrowth) data_->reserve(needed);
    }

    // Reads back a stored value as an array size. Signed types come back unsigned: -1 gives 65535
    // from 16 bits and 4294967295 from 32, which the callers' bounds then judge as a count.
    // Floating-point types give 0, so an array sized by one is empty. memcpy is used because
    // packed values need not be aligned.
    static uint64_t LastInteger(Primitive type, const uint8_t* at) {
        switch (type) {
            case Primitive::Word:
            case Primitive::Sword: {
                uint16_t w;
                std::memcpy(&w, at, 2);
                return w;
            }
            case Primitive::Char:
            case Primitive::Uchar: return *at;
            case Primitive::Dword:
            case Primitive::Sdword: {
                uint32_t d;
                std::memcpy(&d, at, 4);
                return d;
            }
            default: return 0;
        }
    }

    // The text goes into the object's string list, and the data buffer receives its 4-byte index
    // there, so a string takes a fixed space among the members. The first string of an object
    // stores 0, the second 1. An unquoted name is accepted as well.
    void ReadString(const TemplateMember& member, const Template& tmpl) {
        SkipSeparators();
        const Token& t = lex_.Peek();
        if (t.kind != TokenKind::String && t.kind != TokenKind::Name) ValueError(t, member, tmpl, "a string");
        const uint32_t index = static_cast<uint32_t>(strings_->size());
        if constexpr (Lexer::kEscapedStrings) {
            strings_->push_back(UnescapeString(t.text));
        } else {
            strings_->emplace_back(t.text);
        }
        const std::size_t at = data_->size();
        data_->resize(at + 4);
        std::memcpy(data_->data() + at, &index, 4);
        lex_.Advance();
    }

    // One number into `out`, in the member's own type.
    void ReadOne(Primitive type, uint8_t* out, const TemplateMember& member, const Template& tmpl) {
        const Token& t = lex_.Peek();
        if (type == Primitive::Float) {
            float f = 0;
            if (t.kind == TokenKind::Float) {
                f = static_cast<float>(t.real);
            } else if (t.kind == TokenKind::Integer) {
                f = static_cast<float>(t.integer);
            } else if (t.kind != TokenKind::Number || !ParseFloatText(t.text, &f)) {
                ValueError(t, member, tmpl, "a number");
            }
            std::memcpy(out, &f, 4);
            lex_.Advance();
            return;
        }
        if (type == Primitive::Double) {
            double d = 0;
            if (t.kind == TokenKind::Float) {
                d = t.real;
            } else if (t.kind == TokenKind::Integer) {
                d = t.integer;
            } else if (t.kind != TokenKind::Number || !ParseRealText(t.text, &d)) {
                ValueError(t, member, tmpl, "a number");
            }
            std::memcpy(out, &d, 8);
            lex_.Advance();
            return;
        }
        int64_t v = 0;
        if (t.kind == TokenKind::Integer) {
            v = t.integer;
        } else if (t.kind != TokenKind::Number || !ParseIntegerText(t.text, &v)) {
            ValueError(t, member, tmpl, "an integer");
        }
        // Values are cut to the member's width without a range check: 70000 in a 16-bit member is
        // stored as 4464, and -1 in a 32-bit one as 4294967295. Signed and unsigned types of one
        // width share the same bytes.
        switch (type) {
            case Primitive::Word:
            case Primitive::Sword: {
                const uint16_t w = static_cast<uint16_t>(v);
                std::memcpy(out, &w, 2);
                break;
            }
            case Primitive::Char:
            case Primitive::Uchar: *out = static_cast<uint8_t>(v); break;
            default: {
                const uint32_t d = static_cast<uint32_t>(v);
                std::memcpy(out, &d, 4);
                break;
            }
        }
        lex_.Advance();
    }

    // Being noreturn, it lets ReadOne and ReadString carry on after their checks as if the token
    // had been accepted.
    [[noreturn]] void ValueError(const Token& t, const TemplateMember& member, const Template& tmpl, const char* what) {
        Fail(t.offset, std::string("expected ") + what + " for member '" + member.name + "' of template '" + tmpl.name +
                           "', found " + DescribeToken(t));
    }

    Lexer& lex_;
    TemplateRegistry& templates_;
    std::vector<uint8_t, UninitializedAllocator<uint8_t>>* data_ = nullptr;
    std::vector<std::string>* strings_ = nullptr;
    std::vector<MemberSlot>* slots_ = nullptr;
    static constexpr std::size_t kMaxFlatValues = 4096;
    static constexpr std::size_t kExactGrowth = 4096;

    // Grows across all objects and is not reset; Layout looks only at whether it changed during
    // one element.
    uint64_t valuesRead_ = 0;
    // An entry is computed on first use and kept for the parser's lifetime, so it does not follow
    // later changes to a template at the same address.
    std::unordered_map<const Template*, FlatLayout> flat_;
    std::vector<uint64_t> scratch_;  // values of the scalar members of the instances being laid out
};

}  // namespace xfile
