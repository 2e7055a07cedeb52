#pragma once

// Resources compiled into the executable: every file of the source tree's resources/ folder,
// embedded at build time. A resource is found by type and name, both without regard to case.
//
// Naming: the name is the file's whole name, extension included ("bgm01.mid", "start.wav").
// The type comes from the extension:
//   .mid .midi -> "MIDI"     .wav -> "WAVE"     .x -> "XFILE"
//   .ico .png .bmp -> "ICON" any other extension -> the extension in upper case ("vsh" -> "VSH")
//   no extension -> "RCDATA"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ResourceEntry {
    std::string type;
    std::string_view name;
    std::span<const unsigned char> data;
};

class ResourceTable {
public:
    ResourceTable() = default;
    // The entries' names and bytes must outlive the table.
    explicit ResourceTable(std::vector<ResourceEntry> entries);

    // The table embedded in this executable.
    static const ResourceTable& Executable();

    // The bytes of the resource, or nothing when no resource has that type and name.
    std::optional<std::span<const unsigned char>> Find(std::string_view type, std::string_view name) const;

    const std::vector<ResourceEntry>& Entries() const { return entries_; }

private:
    std::vector<ResourceEntry> entries_;
};

// The type a file of this name is stored under (rule above).
std::string ResourceTypeForFileName(std::string_view fileName);

// One embedded file, as the build writes it (generated/HelixmereResources.cpp).
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
std::span<const EmbeddedFile> EmbeddedResourceFiles();

}  // namespace platform
