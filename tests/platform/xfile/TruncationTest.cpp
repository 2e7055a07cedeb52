// Malformed and truncated input: every case fails with the offset and what was expected, and
// no cut of a real file reads out of bounds or hangs (the sanitizer build checks the reads).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "XFileTestSupport.h"

namespace {

using xfile_test::BinaryWriter;
using xfile_test::Bytes;

// The offset counts bytes from the start of the input, header included. The message needs to be
// only a part of the one reported, and what only labels a failed check.
struct BadInput {
    const char* what;
    std::vector<uint8_t> bytes;
    std::size_t offset;
    const char* message;
};

// The header fills bytes 0 to 15, so the first byte of afterHeader has offset 16. The cast to char
// and back in Bytes keeps values such as 0xFF unchanged.
std::vector<uint8_t> Compressed(std::vector<uint8_t> afterHeader) {
    std::string bytes = "xof 0303bzip0032";
    for (uint8_t b : afterHeader) bytes.push_back(static_cast<char>(b));
    return Bytes(bytes);
}

// The offset points at what could not be used. In "Vector { 1; 2; }" that is 32, the brace found
// where z was due. An object left open is reported at the end of input (37), but an open template
// at its name (26). In the compressed cases the size takes bytes 16 to 19 and the block header 20
// to 23, so "CK" is due at 24.
std::vector<BadInput> BadInputs() {
    return {
        {"empty", {}, 0, "truncated header"},
        {"short header", Bytes("xof 0303"), 8, "truncated header"},
        {"wrong magic", Bytes("xaf 0303txt 0032"), 0, "expected \"xof \""},
        {"unknown format", Bytes("xof 0303abc 0032"), 8, "unknown format"},
        {"bad float size", Bytes("xof 0303txt 0016"), 12, "float size"},
        {"object not closed", Bytes("xof 0303txt 0032\nFrame a {\n Frame b {"), 37, "is not closed"},
        {"missing value", Bytes("xof 0303txt 0032\nVector { 1; 2; }"), 32, "expected a number for member 'z'"},
        {"word for a number", Bytes("xof 0303txt 0032\nVector { 1; 2; x; }"), 32, "found name 'x'"},
        {"unterminated string", Bytes("xof 0303txt 0032\nTextureFilename { \"abc"), 35, "unterminated string"},
        {"bad GUID", Bytes("xof 0303txt 0032\ntemplate T { <1234> }"), 30, "malformed GUID"},
        {"template not closed", Bytes("xof 0303txt 0032\ntemplate T { DWORD a;"), 26, "not closed"},
        {"array sized by nothing", Bytes("xof 0303txt 0032\ntemplate T { array DWORD a[n]; }"), 44,
         "names no earlier member"},
        {"stray token", Bytes("xof 0303txt 0032\n}"), 17, "expected a template or data object"},
        {"binary name past the end", BinaryWriter().Token(1).U32(100).bytes(), 22, "expected name bytes"},
        {"binary unknown token", BinaryWriter().Token(99).bytes(), 16, "unknown binary token 99"},
        {"binary half token", BinaryWriter().Raw("\x01", 1).bytes(), 16, "expected a token"},
        {"binary float list past the end", BinaryWriter().Name("Vector").Open().Token(7).U32(3).U32(0).bytes(), 30,
         "runs past the end"},
        {"compressed without size", Compressed({1, 0}), 18, "uncompressed size"},
        {"compressed block header cut", Compressed({0x20, 0, 0, 0, 4, 0}), 20, "block header"},
        {"compressed block without CK", Compressed({0x20, 0, 0, 0, 4, 0, 4, 0, 'X', 'Y'}), 24, "\"CK\""},
        {"compressed block past the end", Compressed({0x20, 0, 0, 0, 4, 0, 40, 0, 'C', 'K', 0}), 20, "past the end"},
        {"compressed block garbage", Compressed({0x20, 0, 0, 0, 4, 0, 4, 0, 'C', 'K', 0xFF, 0xFF}), 27,
         "damaged compressed block"},
    };
}

TEST(XFileMalformed, EachCaseFailsWithItsOffsetAndReason) {
    for (const BadInput& c : BadInputs()) {
        xfile::Error error;
        EXPECT_EQ(xfile::Document::Parse(c.bytes, &error), nullptr) << c.what;
        EXPECT_EQ(error.offset, c.offset) << c.what << ": " << error.ToString();
        EXPECT_THAT(error.message, testing::HasSubstr(c.message)) << c.what;
    }
}

// A file that cannot be opened gives an empty vector, not an error; callers have to check the
// size.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(XFileTruncated, EveryCutOfARealFileFailsCleanly) {
    for (const char* name :
         {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x", "kwxport_test_cubewithvcolors.x"}) {
        const std::vector<uint8_t> whole = ReadFile(xfile_test::CorpusPath(name));
        // This catches a missing corpus file, and it keeps the 64 cuts below within the file.
        ASSERT_GT(whole.size(), 100u) << name;
        // Every cut in the header and the first bytes, then a spread through the rest.
        std::vector<std::size_t> cuts;
        for (std::size_t n = 0; n < 64; ++n) cuts.push_back(n);
        // The step grows with the file, so its size does not drive the number of parses: 9700
        // bytes give a step of 101 and 96 cuts. The whole file itself is never among them.
        for (std::size_t n = 64; n < whole.size(); n += 1 + whole.size() / 97) cuts.push_back(n);
        for (std::size_t cut : cuts) {
            // The parser gets a copy of just the cut bytes. A read past the cut then leaves the
            // vector's data, where a view into the whole file would hide it.
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            xfile::Error error;
            auto doc = xfile::Document::Parse(part, &error);
            if (doc) continue;  // a cut between top-level objects can leave a sound file
            EXPECT_FALSE(error.message.empty()) << name << " cut at " << cut;
            // An offset may not lie beyond the input. Cuts shorter than the 16-byte header are
            // allowed offsets up to 16.
            EXPECT_LE(error.offset, std::max<std::size_t>(cut, 16)) << name << " cut at " << cut;
        }
    }
}

}  // namespace
