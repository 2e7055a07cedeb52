// The set of generated files, kept by relative path (sorted) until they are written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

class Output {
public:
    void Add(const std::string& path, std::vector<uint8_t> bytes);
    void Add(const std::string& path, const std::string& text);
    const std::map<std::string, std::vector<uint8_t>>& Files() const { return files_; }
    // Writes every file under root, creating folders; false with a message on failure.
    bool WriteAll(const std::string& root, std::string& error) const;

private:
    std::map<std::string, std::vector<uint8_t>> files_;
};

}  // namespace assetgen
