#pragma once

// A small JSON writer for the simulator's per-frame trace line. Floats are written with 9
// significant digits so single-precision values read back exactly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CTraceWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    void Key(std::string_view key);

    void Int(int64_t value);
    void Float(float value);
    void Bool(bool value);
    void String(std::string_view value);

    void Field(std::string_view key, int64_t value) {
        Key(key);
        Int(value);
    }
    void Field(std::string_view key, int32_t value) {
        Key(key);
        Int(value);
    }
    void Field(std::string_view key, uint32_t value) {
        Key(key);
        Int(value);
    }
    void Field(std::string_view key, float value) {
        Key(key);
        Float(value);
    }

    const std::string& Text() const { return text_; }
    void Clear() {
        text_.clear();
        first_.clear();
    }

private:
    void BeforeValue();
    // An object or array starts or ends.
    void Open(char bracket);
    void Close(char bracket);
    void WriteQuoted(std::string_view value);

    std::string text_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};

// What a trace line carries beyond the always-present fields.
struct CTraceOptions {
    std::vector<int> members;  // formations whose direct members are listed
};
