#include "platform/xfile/TextLexer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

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

// Digits with at most one point ("173205", "0.173205", "5.", ".5") from `p` on, read as a
// value of type T when a short computation gives the correctly rounded value, the one the
// library's conversion gives: the digits form an integer w below 2^53 and the scale 10^e is
// exact in a double, so w / 10^e is one correctly rounded double division. For a double that is
// the value. For a float it is rounded once more, which is still exact for e <= 12: w / 10^e
// then lies either on a float midpoint or farther from it than half a double ulp (a nonzero
// distance is at least 2^k / 5^e for midpoints m * 2^k, or 10^-e, both above 2^-53 * w / 10^e),
// so the double never lands on a midpoint that the exact value missed. Returns where the
// digits end (at the first character that is neither a digit nor the first point), or null
// when there is no digit or the shortcut does not apply; the caller then leaves the text to
// the library.
template <class T>
const char* ReadExactDecimal(const char* p, const char* end, T* magnitude) {
    constexpr uint64_t kMaxExact = uint64_t{1} << 53;
    constexpr int kMaxScale = std::is_same_v<T, float> ? 12 : 22;
    static constexpr std::array<double, 23> kPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* const start = p;
    uint64_t w = 0;
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9) w = w * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t digits = p - start;
    std::ptrdiff_t scale = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && static_cast<unsigned char>(*p - '0') <= 9) w = w * 10 + static_cast<unsigned>(*p++ - '0');
        scale = p - fraction;
        digits += scale;
    }
    // More than 19 digits may have wrapped w.
    if (digits == 0 || digits > 19 || w >= kMaxExact || scale > kMaxScale) return nullptr;
    *magnitude = static_cast<T>(static_cast<double>(w) / kPowers[static_cast<std::size_t>(scale)]);
    return p;
}

// Up to 18 decimal digits from `p` on (more could overflow); null when there are none or more.
const char* ReadShortInteger(const char* p, const char* end, int64_t* magnitude) {
    const char* const start = p;
    uint64_t v = 0;  // wraps harmlessly past 18 digits, which are refused
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9) v = v * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == start || p - start > 18) return nullptr;
    *magnitude = static_cast<int64_t>(v);
    return p;
}

}  // namespace

TextLexer::TextLexer(std::string_view data, std::size_t baseOffset) : LexerCursor(data, baseOffset) { Scan(); }

std::size_t TextLexer::SkipBlank(std::size_t p) const {
    const char* const begin = data_.data();
    const std::size_t size = data_.size();
    const uint8_t* skip = separators_ ? kClasses.data() : kSkipSeparators.data();
    // White space and comments.
    for (;;) {
        while (p < size && skip[static_cast<uint8_t>(begin[p])] == kSpace) ++p;
        if (p < size && (begin[p] == '#' || (begin[p] == '/' && p + 1 < size && begin[p + 1] == '/'))) {
            while (p < size && begin[p] != '\n') ++p;
            continue;
        }
        return p;
    }
}

void TextLexer::Scan() {
    const char* const begin = data_.data();
    const std::size_t size = data_.size();
    const std::size_t p = SkipBlank(pos_);
    Token& t = current_;
    t.offset = base_ + p;
    t.text = {};
    if (p >= size) {
        t.kind = TokenKind::End;
        pos_ = p;
        return;
    }
    const char c = begin[p];
    // The one-character tokens that carry no text.
    static constexpr std::pair<char, TokenKind> kPunctuation[] = {
        {'{', TokenKind::OBrace},   {'}', TokenKind::CBrace}, {'[', TokenKind::OBracket},
        {']', TokenKind::CBracket}, {',', TokenKind::Comma},  {';', TokenKind::Semicolon}};
    for (const auto& [mark, kind] : kPunctuation) {
        if (c == mark) {
            t.kind = kind;
            pos_ = p + 1;
            return;
        }
    }
    switch (c) {
        case '(':
        case ')':
        case '>':
            t.kind = TokenKind::Other;
            t.text = {begin + p, 1};
            pos_ = p + 1;
            return;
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

// The number token at `pos_`'s next word, read straight from the data when it is a plain
// decimal (or, for integers, a short run of digits) that the general path would read to the
// same value: an optional sign, the digits, and then the end of the word. False, with nothing
// consumed, for anything else, which then goes through Scan and the text parsers.
template <class T>
bool TextLexer::QuickNumber(T* value) {
    const char* const begin = data_.data();
    const char* const end = begin + data_.size();
    // The blanks and separators between numbers here, without a call: comments go to SkipBlank.
    const uint8_t* skip = separators_ ? kClasses.data() : kSkipSeparators.data();
    const char* p = begin + pos_;
    while (p != end && skip[static_cast<uint8_t>(*p)] == kSpace) ++p;
    if (p != end && (*p == '#' || *p == '/')) p = begin + SkipBlank(static_cast<std::size_t>(p - begin));
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    const char* q = nullptr;
    if constexpr (std::is_same_v<T, int64_t>) {
        q = ReadShortInteger(p, end, value);
    } else {
        q = ReadExactDecimal(p, end, value);
    }
    if (q == nullptr || (q != end && kClasses[static_cast<uint8_t>(*q)] == kWord)) return false;
    if (negative) *value = -*value;
    pos_ = static_cast<std::size_t>(q - begin);
    return true;
}

template <class T, class Parse, class Store>
uint64_t TextLexer::TakeRun(uint64_t max, Parse parse, Store store) {
    uint64_t n = 0;
    T value{};
    while (n < max && current_.kind == TokenKind::Number) {
        // The token already scanned is read again by the quick path when it can take it.
        const std::size_t after = pos_;
        pos_ = current_.offset - base_;
        if (!QuickNumber(&value)) {
            pos_ = after;
            if (!parse(current_.text, &value)) break;
        }
        store(n++, value);
        // The numbers that follow skip the token: most runs are plain decimals.
        while (n < max && QuickNumber(&value)) store(n++, value);
        Scan();
    }
    return n;
}

uint64_t TextLexer::TakeList(Primitive type, uint8_t* out, uint64_t max) {
    switch (type) {
        case Primitive::Float:
            return TakeRun<float>(max, ParseFloatText, [out](uint64_t i, float f) { std::memcpy(out + i * 4, &f, 4); });
        case Primitive::Double:
            return TakeRun<double>(max, ParseRealText,
                                   [out](uint64_t i, double d) { std::memcpy(out + i * 8, &d, 8); });
        case Primitive::Dword:
        case Primitive::Sdword:
            return TakeRun<int64_t>(max, ParseIntegerText, [out](uint64_t i, int64_t v) {
                const uint32_t d = static_cast<uint32_t>(v);
                std::memcpy(out + i * 4, &d, 4);
            });
        default: return 0;
    }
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
    const bool negative = !text.empty() && text.front() == '-';
    T magnitude;
    if (const char* q = ReadExactDecimal(text.data() + negative, end, &magnitude); q != nullptr && q == end) {
        *value = negative ? -magnitude : magnitude;
        return true;
    }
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
