#include "platform/xfile/TextLexer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/xfile/ParseError.h"

namespace xfile {

namespace {

enum CharClass : uint8_t { kWord = 0, kSpace = 1, kDelimiter = 2 };

constexpr std::array<uint8_t, 256> MakeClasses(bool separators) {
    std::array<uint8_t, 256> table{};
    // White space, NUL and the end-of-file mark (Ctrl-Z) that old editors appended.
    for (int c : {' ', '\t', '\r', '\n', '\v', '\f', '\0', '\x1a'}) table[static_cast<uint8_t>(c)] = kSpace;
    for (int c : {'{', '}', '[', ']', '(', ')', ';', ',', '<', '>', '"'}) {
        table[static_cast<uint8_t>(c)] = kDelimiter;
    }
    if (!separators) table[';'] = table[','] = kSpace;
    return table;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses(true);
constexpr std::array<uint8_t, 256> kSkipSeparators = MakeClasses(false);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TextLexer::TextLexer(std::string_view data, std::size_t baseOffset) : data_(data), base_(baseOffset) {
    Scan();
}

void TextLexer::Scan() {
    const char* const begin = data_.data();
    const std::size_t size = data_.size();
    std::size_t p = pos_;
    const uint8_t* skip = separators_ ? kClasses.data() : kSkipSeparators.data();
    // Skip white space and comments.
    for (;;) {
        while (p < size && skip[static_cast<uint8_t>(begin[p])] == kSpace) ++p;
        if (p < size && (begin[p] == '#' || (begin[p] == '/' && p + 1 < size && begin[p + 1] == '/'))) {
            while (p < size && begin[p] != '\n') ++p;
            continue;
        }
        break;
    }
    Token& t = current_;
    t.offset = base_ + p;
    t.text = {};
    if (p >= size) {
        t.kind = TokenKind::End;
        pos_ = p;
        return;
    }
    const char c = begin[p];
    switch (c) {
        case '{': t.kind = TokenKind::OBrace; pos_ = p + 1; return;
        case '}': t.kind = TokenKind::CBrace; pos_ = p + 1; return;
        case '[': t.kind = TokenKind::OBracket; pos_ = p + 1; return;
        case ']': t.kind = TokenKind::CBracket; pos_ = p + 1; return;
        case ',': t.kind = TokenKind::Comma; pos_ = p + 1; return;
        case ';': t.kind = TokenKind::Semicolon; pos_ = p + 1; return;
        case '(': case ')': case '>': t.kind = TokenKind::Other; t.text = {begin + p, 1}; pos_ = p + 1; return;
        case '"': {
            // A backslash escapes the next character (exporters write paths as "c:\\dir\\f.bmp").
            std::size_t q = p + 1;
            while (q < size && begin[q] != '"') q += begin[q] == '\\' ? 2 : 1;
            if (q >= size) Fail(t.offset, "unterminated string");
            t.kind = TokenKind::String;
            t.text = {begin + p + 1, q - p - 1};
            pos_ = q + 1;
            return;
        }
        case '<': {
            std::size_t q = p + 1;
            while (q < size && begin[q] != '>' && q - p < 64) ++q;
            if (q >= size || begin[q] != '>') Fail(t.offset, "unterminated <GUID>");
            std::string_view inner{begin + p + 1, q - p - 1};
            while (!inner.empty() && kClasses[static_cast<uint8_t>(inner.front())] == kSpace) inner.remove_prefix(1);
            while (!inner.empty() && kClasses[static_cast<uint8_t>(inner.back())] == kSpace) inner.remove_suffix(1);
            if (!Guid::Parse(inner, &t.guid)) Fail(t.offset, "malformed GUID");
            t.kind = TokenKind::Guid;
            pos_ = q + 1;
            return;
        }
        default: break;
    }
    std::size_t q = p + 1;
    while (q < size && kClasses[static_cast<uint8_t>(begin[q])] == kWord) ++q;
    t.text = {begin + p, q - p};
    const bool number = IsDigit(c) || ((c == '-' || c == '+' || c == '.') && q > p + 1 && IsDigit(begin[p + 1])) ||
                        ((c == '-' || c == '+') && q > p + 2 && begin[p + 1] == '.' && IsDigit(begin[p + 2]));
    t.kind = number ? TokenKind::Number : TokenKind::Name;
    pos_ = q;
}

uint64_t TextLexer::TakeList(Primitive type, uint8_t* out, uint64_t max) {
    uint64_t n = 0;
    switch (type) {
        case Primitive::Float:
            for (float f; n < max && current_.kind == TokenKind::Number && ParseFloatText(current_.text, &f); ++n) {
                std::memcpy(out + n * 4, &f, 4);
                Scan();
            }
            break;
        case Primitive::Double:
            for (double d; n < max && current_.kind == TokenKind::Number && ParseRealText(current_.text, &d); ++n) {
                std::memcpy(out + n * 8, &d, 8);
                Scan();
            }
            break;
        case Primitive::Dword:
        case Primitive::Sdword:
            for (int64_t v; n < max && current_.kind == TokenKind::Number && ParseIntegerText(current_.text, &v); ++n) {
                const uint32_t d = static_cast<uint32_t>(v);
                std::memcpy(out + n * 4, &d, 4);
                Scan();
            }
            break;
        default: break;
    }
    return n;
}

bool ParseIntegerText(std::string_view text, int64_t* value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    if (i == text.size() || text.size() - i > 18) {
        // Empty, or long enough to overflow the quick loop: let the library decide.
        if (i == text.size()) return false;
        if (text[0] == '+') text.remove_prefix(1);
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, *value);
        return ec == std::errc() && ptr == end;
    }
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + d;
    }
    *value = negative ? -v : v;
    return true;
}

namespace {

template <class T>
bool ParseReal(std::string_view text, T* value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the type's range: infinity for a large magnitude, zero for a tiny one.
        const std::size_t e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        *value = tiny ? T(0) : std::numeric_limits<T>::infinity();
        if (text.front() == '-') *value = -*value;
        return true;
    }
    if (ec != std::errc()) return false;
    if (ptr == end) return true;
    // Values printed by old C runtimes for non-finite numbers: 1.#INF00, -1.#IND00, 1.#QNAN0.
    const std::string_view rest{ptr, static_cast<std::size_t>(end - ptr)};
    if (rest.size() >= 4 && rest[0] == '#') {
        if (rest.substr(1, 3) == "INF") {
            *value = std::copysign(std::numeric_limits<T>::infinity(), *value);
        } else {
            *value = std::numeric_limits<T>::quiet_NaN();
        }
        return true;
    }
    return false;
}

}  // namespace

bool ParseRealText(std::string_view text, double* value) { return ParseReal(text, value); }

bool ParseFloatText(std::string_view text, float* value) { return ParseReal(text, value); }

}  // namespace xfile
