/*
 * Turns the bytes of a model file into a Document: the fixed header is read, a compressed body is
 * inflated, and a text or binary lexer feeds the same parser template, which fills the document.
 * Names and GUIDs are indexed only after parsing has ended and references are then pointed at
 * their targets, so a reference may come before the object it names. Header, inflate and parse
 * failures end as a null document with an Error. DataReader and the object lookups serve callers
 * that walk the packed data afterwards.
 */
#include "platform/xfile/XFile.h"

#include <cstring>
#include <filesystem>

#include "platform/xfile/BinaryLexer.h"
#include "platform/xfile/MappedFile.h"
#include "platform/xfile/Mszip.h"
#include "platform/xfile/Parser.h"
#include "platform/xfile/TextLexer.h"

namespace xfile {

constexpr std::size_t kHeaderSize = 16;

std::string Error::ToString() const {
    return offset == kNoOffset ? message : "offset " + std::to_string(offset) + ": " + message;
}

// Folds only the ASCII letters A to Z, whatever the locale; other bytes, those of UTF-8 sequences
// included, must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const char* TokenKindName(TokenKind kind) {
    switch (kind) {
        case TokenKind::End: return "end of data";
        case TokenKind::Name: return "name";
        case TokenKind::String: return "string";
        case TokenKind::Number: return "number";
        case TokenKind::Integer: return "integer";
        case TokenKind::Float: return "float";
        case TokenKind::Guid: return "GUID";
        case TokenKind::OBrace: return "'{'";
        case TokenKind::CBrace: return "'}'";
        case TokenKind::OBracket: return "'['";
        case TokenKind::CBracket: return "']'";
        case TokenKind::Comma: return "','";
        case TokenKind::Semicolon: return "';'";
        case TokenKind::Dot: return "'.'";
        case TokenKind::Other: return "unexpected token";
    }
    return "token";
}

// Only names and numbers are quoted, cut to 40 characters so that a huge token cannot swamp the
// message.
std::string DescribeToken(const Token& token) {
    std::string out = TokenKindName(token.kind);
    if (token.kind == TokenKind::Name || token.kind == TokenKind::Number) {
        out += " '";
        out.append(token.text.substr(0, 40));
        out += "'";
    }
    return out;
}

// Drops a backslash only before another backslash or a quote: a\"b becomes a"b, while the one in
// C:\dir and one at the very end stay as they are.
std::string UnescapeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) ++i;
        out.push_back(text[i]);
    }
    return out;
}

bool ReadHeader(std::span<const uint8_t> bytes, FileHeader* header, Error* error) {
    auto fail = [&](std::size_t offset, const char* message) {
        if (error) *error = Error{offset, message};
        return false;
    };
    // The length comes first because the fixed positions below go up to byte 15. The offset
    // reported is where the data end, so a 10-byte file fails at offset 10.
    if (bytes.size() < kHeaderSize) return fail(bytes.size(), "truncated header: expected 16 bytes");
    const char* h = reinterpret_cast<const char*>(bytes.data());
    if (std::memcmp(h, "xof ", 4) != 0) return fail(0, "not an .x file: expected \"xof \"");
    auto digits = [&](int at, uint16_t* out) {
        if (h[at] < '0' || h[at] > '9' || h[at + 1] < '0' || h[at + 1] > '9') return false;
        *out = static_cast<uint16_t>((h[at] - '0') * 10 + (h[at + 1] - '0'));
        return true;
    };
    // Filled on the side and copied out only at the end, so a rejected header leaves the caller's
    // one untouched. Plain text sets no flag, as both start out false.
    FileHeader result;
    if (!digits(4, &result.major) || !digits(6, &result.minor)) return fail(4, "bad version: expected four digits");
    const std::string_view format(h + 8, 4);
    if (format == "txt ") {
    } else if (format == "bin ") {
        result.binary = true;
    } else if (format == "tzip") {
        result.compressed = true;
    } else if (format == "bzip") {
        result.binary = true;
        result.compressed = true;
    } else {
        return fail(8, "unknown format: expected \"txt \", \"bin \", \"tzip\" or \"bzip\"");
    }
    const std::string_view floats(h + 12, 4);
    if (floats == "0032") {
        result.floatBits = 32;
    } else if (floats == "0064") {
        result.floatBits = 64;
    } else {
        return fail(12, "bad float size: expected \"0032\" or \"0064\"");
    }
    *header = result;
    return true;
}

// The numeric reads all end here. A failed take moves nothing, and pos_ never passes the end,
// which keeps the subtraction in Remaining() from wrapping. memcpy takes the bytes in the
// machine's own order and needs no alignment, which packed members may lack.
bool DataReader::Take(void* out, std::size_t bytes) {
    if (Remaining() < bytes) return false;
    if (bytes == 0) return true;  // an empty list may have no storage to copy into
    std::memcpy(out, data_.data() + pos_, bytes);
    pos_ += bytes;
    return true;
}

bool DataReader::ReadU8(uint8_t* value) { return Take(value, 1); }
bool DataReader::ReadU16(uint16_t* value) { return Take(value, 2); }
bool DataReader::ReadU32(uint32_t* value) { return Take(value, 4); }
bool DataReader::ReadI32(int32_t* value) { return Take(value, 4); }
bool DataReader::ReadFloat(float* value) { return Take(value, 4); }
bool DataReader::ReadDouble(double* value) { return Take(value, 8); }

// Comparing with Remaining() / 4 avoids an overflow of count * 4: with a 64-bit size_t, a count of
// 2^62 would wrap to 0 bytes and seem to succeed. With 10 bytes left, at most 2 values can be
// read.
bool DataReader::ReadFloats(float* values, std::size_t count) {
    if (count > Remaining() / 4) return false;
    return Take(values, count * 4);
}

bool DataReader::ReadU32s(uint32_t* values, std::size_t count) {
    if (count > Remaining() / 4) return false;
    return Take(values, count * 4);
}

// Peeks at the index and steps over it only once it is known to be in the table, so a failed read
// leaves the position where it was. The view points into the string table and lasts only as long
// as the string there.
bool DataReader::ReadString(std::string_view* value) {
    uint32_t index = 0;
    if (Remaining() < 4) return false;
    std::memcpy(&index, data_.data() + pos_, 4);
    if (!strings_ || index >= strings_->size()) return false;
    pos_ += 4;
    *value = (*strings_)[index];
    return true;
}

bool DataReader::Skip(std::size_t bytes) {
    if (Remaining() < bytes) return false;
    pos_ += bytes;
    return true;
}

bool DataObject::IsType(std::string_view name) const { return typeName_ == name || EqualsIgnoreCase(typeName_, name); }

const MemberSlot* DataObject::FindMember(std::string_view name) const {
    for (const MemberSlot& slot : members_) {
        if (slot.member->name == name) return &slot;
    }
    return nullptr;
}

// The reader runs from the slot to the end of the object's data, not to the end of the member, so
// callers must stop by slot.count themselves. An offset past the end is clamped, as subspan would
// be undefined there, and gives an empty reader.
DataReader DataObject::MemberReader(const MemberSlot& slot) const {
    const std::size_t start = std::min<std::size_t>(slot.offset, data_.size());
    return DataReader(std::span<const uint8_t>(data_).subspan(start), &strings_);
}

Document::Document() : templates_(std::make_unique<TemplateRegistry>()) {}

const DataObject* Document::FindByName(std::string_view name) const {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    return nullptr;
}

std::unique_ptr<Document> Document::Parse(std::span<const uint8_t> bytes, Error* error) {
    std::unique_ptr<Document> doc(new Document());
    Error local;
    Error* err = error ? error : &local;
    if (!ReadHeader(bytes, &doc->header_, err)) return nullptr;
    // ReadHeader has made sure of 16 bytes, so the subtraction cannot wrap; a bare header gives an
    // empty body.
    std::string_view body(reinterpret_cast<const char*>(bytes.data()) + kHeaderSize, bytes.size() - kHeaderSize);
    std::vector<uint8_t> inflated;  // the data of a compressed file; objects keep their own copies
    try {
        if (doc->header_.compressed) {
            if (!InflateMszip(bytes.subspan(kHeaderSize), &inflated, err)) return nullptr;
            body = std::string_view(reinterpret_cast<const char*>(inflated.data()), inflated.size());
        }
        if (doc->header_.binary) {
            BinaryLexer lexer(body, kHeaderSize, doc->header_.floatBits);
            Parser<BinaryLexer>(lexer, *doc->templates_).ParseFile(*doc);
        } else {
            TextLexer lexer(body, kHeaderSize);
            Parser<TextLexer>(lexer, *doc->templates_).ParseFile(*doc);
        }
    } catch (const ParseError& e) {
        *err = Error{e.offset, e.message};
        return nullptr;
    }
    // Names resolve to the first object that carries them, in file order.
    for (const DataObject& obj : doc->all_) {
        // The key is a view of the object's own name and the value is its address, so all_ must
        // not be changed after this point. emplace keeps the entry already there, which makes the
        // first object win.
        if (!obj.Name().empty()) doc->byName_.emplace(obj.Name(), &obj);
    }
    // References without a name resolve by the instance GUID of their target.
    struct GuidHash {
        // Needs a Guid of 16 bytes. Multiplying one half keeps GUIDs whose two halves are equal
        // from all hashing alike, as a plain XOR would give 0 for each.
        std::size_t operator()(const Guid& g) const {
            uint64_t parts[2];
            std::memcpy(parts, &g, sizeof parts);
            return std::hash<uint64_t>()(parts[0] ^ (parts[1] * 0x9E3779B97F4A7C15ull));
        }
    };
    std::unordered_map<Guid, const DataObject*, GuidHash> byGuid;
    for (const DataObject& obj : doc->all_) {
        if (!obj.InstanceGuid().IsZero()) byGuid.emplace(obj.InstanceGuid(), &obj);
    }
    // A name, if there is one, decides alone: when no object carries it, the GUID is not tried.
    // Such a reference gets a null object, and parsing still succeeds.
    for (DataObject& obj : doc->all_) {
        for (Child& child : ObjectBuilder::Children(obj)) {
            if (!child.isReference) continue;
            if (!child.referenceName.empty()) {
                child.object = doc->FindByName(child.referenceName);
            } else if (auto it = byGuid.find(child.referenceGuid); it != byGuid.end()) {
                child.object = it->second;
            }
        }
    }
    return doc;
}

std::unique_ptr<Document> Document::Load(const std::string& path, Error* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = Error{Error::kNoOffset,
                           "cannot open file '" + path +
                               "': " + (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file")};
        return nullptr;
    }
    std::string why;
    const MappedFile file(path, &why);
    if (!file.Ok()) {
        if (error) *error = Error{Error::kNoOffset, why + " file '" + path + "'"};
        return nullptr;
    }
    // The mapping is a local, so the document must hold no view into these bytes once Parse
    // returns.
    return Parse(file.Bytes(), error);
}

}  // namespace xfile
