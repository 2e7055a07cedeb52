/*
 * Collects generated files in memory and writes them below one folder at the end. Text is turned
 * into bytes and passed to the byte form of Add, so both share one check for duplicates.
 */
#include "Output.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace assetgen {

void Output::Add(const std::string& path, std::vector<uint8_t> bytes) {
    // emplace keeps the first entry when the path is taken, and the clash is thrown as a
    // programming error.
    if (!files_.emplace(path, std::move(bytes)).second) throw std::logic_error("generated twice: " + path);
}

void Output::Add(const std::string& path, const std::string& text) {
    Add(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Stops at the first failure; files written before it stay on disk.
bool Output::WriteAll(const std::string& root, std::string& error) const {
    namespace fs = std::filesystem;
    for (const auto& [path, bytes] : files_) {
        fs::path full = fs::path(root) / path;
        std::error_code ec;
        fs::create_directories(full.parent_path(), ec);
        if (ec) {
            error = "cannot create folder " + full.parent_path().string() + ": " + ec.message();
            return false;
        }
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + full.string();
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
