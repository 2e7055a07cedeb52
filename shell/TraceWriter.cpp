/*
 * Builds JSON text by appending to one string and places the commas itself. Values, keys and
 * opening brackets first pass through BeforeValue, which consults a stack with one flag per open
 * container. Callers must pair begin and end calls, since a closing bracket is not checked against
 * its opener.
 */
#include "shell/TraceWriter.h"

#include <cmath>
#include <cstdio>

// After {"a":1 the key b finds its object's flag false and adds a comma; the value of b only
// clears afterKey_.
void CTraceWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) text_ += ',';
        first_.back() = false;
    }
}

void CTraceWriter::Open(char bracket) {
    BeforeValue();
    text_ += bracket;
    first_.push_back(true);
}

void CTraceWriter::Close(char bracket) {
    text_ += bracket;
    if (!first_.empty()) first_.pop_back();
}

void CTraceWriter::BeginObject() { Open('{'); }
void CTraceWriter::EndObject() { Close('}'); }
void CTraceWriter::BeginArray() { Open('['); }
void CTraceWriter::EndArray() { Close(']'); }

void CTraceWriter::Key(std::string_view key) {
    BeforeValue();
    WriteQuoted(key);
    text_ += ':';
    afterKey_ = true;
}

void CTraceWriter::Int(int64_t value) {
    BeforeValue();
    text_ += std::to_string(value);
}

void CTraceWriter::Float(float value) {
    BeforeValue();
    // JSON has no literal for infinity or NaN.
    if (!std::isfinite(value)) {
        text_ += "null";
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    text_ += buffer;
}

void CTraceWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}

void CTraceWriter::String(std::string_view value) {
    BeforeValue();
    WriteQuoted(value);
}

void CTraceWriter::WriteQuoted(std::string_view value) {
    text_ += '"';
    for (char c : value) {
        if (c == '"' || c == '\\') text_ += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
            text_ += buffer;
            continue;
        }
        text_ += c;
    }
    text_ += '"';
}
