#pragma once

// Reading the small text files a person hands the programs (the settings file, key scripts,
// recorded runs, the test gamepad's script) safely: only a regular file of bounded size, so a
// FIFO cannot block start-up and a link to /dev/zero cannot fill the memory; and what is echoed
// of bad input stays short.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace config {

constexpr std::size_t kSmallFileLimit = std::size_t{1} << 20;  // 1 MiB
constexpr std::size_t kEchoLimit = 80;                         // bytes of bad input shown
constexpr std::size_t kWarningLimit = 20;                      // bad lines reported one by one

// The whole file at `path` (links followed) when it is a regular file of at most `limit` bytes.
// False, with the reason in *why ("is not a regular file", "is larger than 1 MiB", the system's
// error), otherwise.
bool ReadSmallTextFile(const std::filesystem::path& path, std::string* text, std::string* why,
                       std::size_t limit = kSmallFileLimit);

// `text` as it is when it is at most `limit` bytes, else its first bytes (never a split UTF-8
// character) followed by "…".
std::string Excerpt(std::string_view text, std::size_t limit = kEchoLimit);

// Keeps the first `limit` warnings and replaces the rest by one line saying how many more there
// were.
void CapWarnings(std::vector<std::string>* warnings, std::size_t limit = kWarningLimit);

}  // namespace config
