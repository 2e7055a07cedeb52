// The files the game reads, and small helpers shared by the content tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace assetgen_test {

// Built on the first call and kept until the program ends, so callers may hold the reference.
inline const std::vector<std::string>& RequiredModels() {
    static const std::vector<std::string> names = {
        "mm.x",       "AT010.x",   "AT011.x",   "hx001.x",   "hx002.x",   "hx003.x",   "hx004.x",    "hx005.x",
        "E001.x",     "E001_2.x",  "E002.x",    "E003.x",    "E004.x",    "E005.x",    "E011.x",     "E013.x",
        "ET001.x",    "E0015_1.x", "E0015_2.x", "E0015_3.x", "E0015_4.x", "E0016.x",   "E201.x",     "ude.x",
        "T001.x",     "T002.x",    "BS001.x",   "tyubox.x",  "m.x",       "warm.x",    "clear.x",    "cap001.x",
        "cap002.x",   "mind.x",    "mind1.x",   "mind2.x",   "scatack.x", "thanks.x",  "ar118_01.x", "ar118_02.x",
        "ar118_03.x", "E118_01.x", "E118_02.x", "E118_03.x", "E119_01.x", "E119_02.x", "E119_03.x",  "E200_01.x",
        "E200_02.x",  "E200_03.x"};
    return names;
}

inline std::string SourceDir() { return HELIXMERE_SOURCE_DIR; }

// A file that cannot be opened gives an empty vector and no error, so callers must check the size
// before trusting the contents.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// These four readers use at(), so an offset past the end throws std::out_of_range instead of
// reading stray memory. The bytes 34 12 give 0x1234 here and 0x3412 in Be16.
inline uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
// Le16 returns an unsigned value, so shifting the upper half by 16 cannot overflow a signed int.
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }
inline uint32_t Be16(const std::vector<uint8_t>& b, size_t at) { return (b.at(at) << 8) | b.at(at + 1); }
inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) { return (Be16(b, at) << 16) | Be16(b, at + 2); }

}  // namespace assetgen_test
