/*
 * Turns binary token records into the current token, one token ahead of the parser. The
 * constructor scans the first token; after that Scan either hands out the next value of an open
 * list or has ScanRecord read a new record. An open list is described by its kind, the count of
 * values left and the read position, which then stands on the next unread value. TakeList uses
 * that same state to copy a run of values at once instead of token by token.
 */
#include "platform/xfile/BinaryLexer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/xfile/ParseError.h"

namespace xfile {

namespace {

// These are the codes as they stand in the data, so they cannot be renumbered.
enum : uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOBrace = 10,
    kCBrace = 11,
    kOParen = 12,
    kCParen = 13,
    kOBracket = 14,
    kCBracket = 15,
    kOAngle = 16,
    kCAngle = 17,
    kDot = 18,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
    kWord = 40,
    kDword = 41,
    kFloat = 42,
    kDouble = 43,
    kChar = 44,
    kUchar = 45,
    kSword = 46,
    kSdword = 47,
    kVoid = 48,
    kLpstr = 49,
    kUnicode = 50,
    kCstring = 51,
    kArray = 52,
};

const char* KeywordText(uint16_t code) {
    switch (code) {
        case kTemplate: return "template";
        case kWord: return "WORD";
        case kDword: return "DWORD";
        case kFloat: return "FLOAT";
        case kDouble: return "DOUBLE";
        case kChar: return "CHAR";
        case kUchar: return "UCHAR";
        case kSword: return "SWORD";
        case kSdword: return "SDWORD";
        case kVoid: return "VOID";
        case kLpstr: return "LPSTR";
        case kUnicode: return "UNICODE";
        case kCstring: return "CSTRING";
        case kArray: return "array";
        default: return nullptr;
    }
}

}  // namespace

// The base offset is added to reported positions only; reads index the data from 0. Any float size
// other than 64 bits is read as 4 bytes.
BinaryLexer::BinaryLexer(std::string_view data, std::size_t baseOffset, uint32_t floatBits)
    : LexerCursor(data, baseOffset), floatBytes_(floatBits == 64 ? 8 : 4) {
    Scan();
}

// Subtracting from the size, after checking that it is large enough, avoids the wraparound of at +
// bytes. With 10 bytes of data and 4 wanted, the last position accepted is 6. Callers read
// straight after this, so they rely on Fail not returning.
void BinaryLexer::Need(std::size_t at, std::size_t bytes, const char* what) const {
    if (bytes > data_.size() || at > data_.size() - bytes) {
        Fail(base_ + at, std::string("truncated data: expected ") + what);
    }
}

// Copied bytewise because values may lie at unaligned positions. Nothing is checked here: the
// caller has made sure of the 4 bytes.
uint32_t BinaryLexer::ReadU32(std::size_t at) const {
    uint32_t v;
    std::memcpy(&v, data_.data() + at, 4);
    return v;
}

void BinaryLexer::Scan() {
    Token& t = current_;
    // Cleared so that a token without text does not carry the previous one's.
    t.text = {};
    for (;;) {
        // Set again on each pass, so after skipped separators or a list header the offset is that
        // of the token finally delivered.
        t.offset = base_ + pos_;
        if (list_ != List::None) {
            NextListValue();
            return;
        }
        if (!ScanRecord()) return;
    }
}

// Needs no bounds checks, since ScanRecord accepted the list only after finding room for all its
// values.
void BinaryLexer::NextListValue() {
    Token& t = current_;
    if (list_ == List::Integers) {
        t.kind = TokenKind::Integer;
        t.integer = ReadU32(pos_);
        pos_ += 4;
    } else if (floatBytes_ == 8) {
        t.kind = TokenKind::Float;
        std::memcpy(&t.real, data_.data() + pos_, 8);
        pos_ += 8;
    } else {
        t.kind = TokenKind::Float;
        float f;
        std::memcpy(&f, data_.data() + pos_, 4);
        t.real = f;
        pos_ += 4;
    }
    // The list closes as its last value becomes current, so that value can be current with no list
    // open.
    if (--listLeft_ == 0) list_ = List::None;
}

// Copies up to max values to out as raw bytes and returns how many, or 0 without moving when the
// type does not match the stored form. Take a list of 5 integers with the first one current and
// max 3: the first comes from the current token, min(2, 4) = 2 more come from the data, and Scan
// then makes the fourth value current.
uint64_t BinaryLexer::TakeList(Primitive type, uint8_t* out, uint64_t max) {
    const bool integers =
        (type == Primitive::Dword || type == Primitive::Sdword) && current_.kind == TokenKind::Integer;
    const bool floats = type == Primitive::Float && current_.kind == TokenKind::Float && floatBytes_ == 4;
    const bool doubles = type == Primitive::Double && current_.kind == TokenKind::Float && floatBytes_ == 8;
    if (max == 0 || !(integers || floats || doubles)) return 0;
    if (integers) {
        std::memcpy(out, &current_.integer, 4);
    } else if (floats) {
        // The value was widened from a 4-byte float, so narrowing it gives the stored number back.
        const float f = static_cast<float>(current_.real);
        std::memcpy(out, &f, 4);
    } else {
        std::memcpy(out, &current_.real, 8);
    }
    const std::size_t each = integers ? 4 : floatBytes_;
    uint64_t taken = 1;
    const List wanted = integers ? List::Integers : List::Floats;
    // The current value has already been read past, so only the rest of an open list is copied
    // from the data. A lone integer, or the last value of a list, skips this.
    if (list_ == wanted) {
        const uint64_t more = std::min<uint64_t>(max - 1, listLeft_);
        std::memcpy(out + each, data_.data() + pos_, more * each);
        pos_ += more * each;
        listLeft_ -= static_cast<uint32_t>(more);
        if (listLeft_ == 0) list_ = List::None;
        taken += more;
    }
    Scan();
    return taken;
}

// Returns false when the current token is ready, and true when Scan must go round again: a list
// header was read, or a separator is being skipped.
bool BinaryLexer::ScanRecord() {
    Token& t = current_;
    if (pos_ >= data_.size()) {
        // The position stays put, so further scans give End again.
        t.kind = TokenKind::End;
        return false;
    }
    Need(pos_, 2, "a token");
    uint16_t code;
    std::memcpy(&code, data_.data() + pos_, 2);
    // Kept so that errors point at the token code, not past it.
    const std::size_t start = pos_;
    pos_ += 2;
    switch (code) {
        case kName:
        case kString: {
            Need(pos_, 4, code == kName ? "name length" : "string length");
            const uint32_t length = ReadU32(pos_);
            pos_ += 4;
            Need(pos_, length, code == kName ? "name bytes" : "string bytes");
            t.kind = code == kName ? TokenKind::Name : TokenKind::String;
            // A view into the input, not a copy: the data must outlive the token.
            t.text = {data_.data() + pos_, length};
            pos_ += length;
            return false;
        }
        case kInteger:
            Need(pos_, 4, "integer value");
            t.kind = TokenKind::Integer;
            t.integer = ReadU32(pos_);
            pos_ += 4;
            return false;
        case kGuid:
            Need(pos_, 16, "GUID bytes");
            t.kind = TokenKind::Guid;
            std::memcpy(&t.guid.data1, data_.data() + pos_, 4);
            std::memcpy(&t.guid.data2, data_.data() + pos_ + 4, 2);
            std::memcpy(&t.guid.data3, data_.data() + pos_ + 6, 2);
            std::memcpy(t.guid.data4, data_.data() + pos_ + 8, 8);
            pos_ += 16;
            return false;
        case kIntegerList:
        case kFloatList: {
            Need(pos_, 4, "list count");
            const uint32_t count = ReadU32(pos_);
            pos_ += 4;
            const std::size_t each = code == kIntegerList ? 4 : floatBytes_;
            // Dividing the bytes left avoids overflow in count times size. With 20 bytes left,
            // 8-byte floats allow a count of 2 at most.
            if (count > (data_.size() - pos_) / each) {
                Fail(base_ + start, "list of " + std::to_string(count) + " values runs past the end of the data");
            }
            // An empty list holds nothing: the caller goes on to the next token.
            if (count > 0) {
                list_ = code == kIntegerList ? List::Integers : List::Floats;
                listLeft_ = count;
            }
            return true;
        }
        case kOBrace: t.kind = TokenKind::OBrace; return false;
        case kCBrace: t.kind = TokenKind::CBrace; return false;
        case kOBracket: t.kind = TokenKind::OBracket; return false;
        case kCBracket: t.kind = TokenKind::CBracket; return false;
        // With separators_ off this returns true, and Scan overwrites the kind with the next
        // token's.
        case kComma: t.kind = TokenKind::Comma; return !separators_;
        case kSemicolon: t.kind = TokenKind::Semicolon; return !separators_;
        case kDot: t.kind = TokenKind::Dot; return false;
        case kOParen:
        case kCParen:
        case kOAngle:
        case kCAngle: t.kind = TokenKind::Other; return false;
        default:
            if (const char* keyword = KeywordText(code)) {
                // Keyword codes come out as ordinary names, with text from string literals that
                // stays valid for good.
                t.kind = TokenKind::Name;
                t.text = keyword;
                return false;
            }
            Fail(base_ + start, "unknown binary token " + std::to_string(code));
    }
}

}  // namespace xfile
