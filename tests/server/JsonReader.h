/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent, in one pass without backing
 * up. Parse makes a reader, and Value looks at the next character and hands over to the object,
 * array, string or number routine; the first two call Value again for what they contain. These
 * routines share one position in the text and one depth count. A false from any of them travels
 * straight up to Parse, which then drops the partial tree.
 */
#pragma once

// A strict reader of JSON text (RFC 8259) for the feed's tests: the text either parses whole,
// into a tree of values, or is refused.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rankingtest {

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> fields;

    // A missing key, or a value that is not an object, gives a shared Null value, so lookups can
    // be chained without checks. A missing key therefore looks the same as one whose value is
    // null.
    const JsonValue& operator[](const std::string& key) const {
        static const JsonValue missing;
        auto it = fields.find(key);
        return it != fields.end() ? it->second : missing;
    }
};

class JsonReader {
public:
    // The value `text` holds, or nullopt when it is not exactly one JSON value.
    static std::optional<JsonValue> Parse(std::string_view text) {
        JsonReader reader(text);
        JsonValue value;
        if (!reader.Value(value)) return std::nullopt;
        // Blanks may follow the value, but anything else is refused: "1 2" stops at position 2 of
        // 3.
        reader.Blank();
        if (reader.at_ != text.size()) return std::nullopt;
        return value;
    }

private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    void Blank() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool Take(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    bool Value(JsonValue& value) {
        // Bounds the recursion: 64 nested arrays parse, a 65th is refused. A failure leaves the
        // count raised, which does no harm because it ends the whole parse.
        if (++depth_ > 64) return false;
        Blank();
        bool ok = false;
        if (at_ >= text_.size()) {
        } else if (text_[at_] == '{') {
            ok = Object(value);
        } else if (text_[at_] == '[') {
            ok = Array(value);
        } else if (text_[at_] == '"') {
            value.kind = JsonValue::String;
            ok = String(value.text);
        } else if (Take("true") || Take("false")) {
            value.kind = JsonValue::Bool;
            // Both words end in "e"; the letter before it tells "true" (u) from "false" (s).
            value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            ok = true;
        } else if (Take("null")) {
            // The kind is already Null, since callers pass a freshly made value.
            ok = true;
        } else {
            ok = Number(value);
        }
        --depth_;
        return ok;
    }
    bool Number(JsonValue& value) {
        const size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        auto digits = [&] {
            const size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        const size_t whole = digits();
        // Refuses a missing whole part and leading zeros: "01" has two digits starting with 0,
        // while "0" and "-0" pass.
        if (whole == 0 || (whole > 1 && text_[at_ - whole] == '0')) return false;
        if (at_ < text_.size() && text_[at_] == '.' && (++at_, digits() == 0)) return false;
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (digits() == 0) return false;
        }
        value.kind = JsonValue::Number;
        value.number = std::stod(std::string(text_.substr(start, at_ - start)));
        return true;
    }
    // Expects the position on the opening quote, which callers check, and leaves it just past the
    // closing one.
    bool String(std::string& out) {
        ++at_;  // the quote
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and
            // they would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            // The two tables run in parallel: "n" is at index 5 in the first, the newline at index
            // 5 in the second.
            if (size_t k = simple.find(e); k != std::string_view::npos) {
                out += meant[k];
            } else if (e == 'u' && at_ + 4 <= text_.size()) {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = text_[at_++];
                    const int d = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : -1;
                    if (d < 0) return false;
                    code = code * 16 + static_cast<unsigned>(d);
                }
                if (code >= 0x80) return false;  // the feed escapes only ASCII
                out += static_cast<char>(code);
            } else {
                return false;
            }
        }
        return false;
    }
    bool Array(JsonValue& value) {
        value.kind = JsonValue::Array;
        ++at_;
        Blank();
        if (Take("]")) return true;
        for (;;) {
            value.items.emplace_back();
            // After a comma a value must follow, so "[1,]" fails here: "]" falls through to
            // Number, which finds no digits.
            if (!Value(value.items.back())) return false;
            Blank();
            if (Take("]")) return true;
            if (!Take(",")) return false;
        }
    }
    bool Object(JsonValue& value) {
        value.kind = JsonValue::Object;
        ++at_;
        Blank();
        if (Take("}")) return true;
        for (;;) {
            Blank();
            std::string key;
            // Duplicate keys are refused; the check must come before fields[key] below, which
            // creates the entry.
            if (at_ >= text_.size() || text_[at_] != '"' || !String(key) || value.fields.count(key) != 0) return false;
            Blank();
            if (!Take(":") || !Value(value.fields[key])) return false;
            Blank();
            if (Take("}")) return true;
            if (!Take(",")) return false;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    int depth_ = 0;
};

}  // namespace rankingtest
