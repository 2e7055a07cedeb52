/*
 * Builds a table of the embedded files on first use and searches it by type and name. Executable()
 * derives each entry's type from its file name, so callers of Find() must ask with the mapped
 * type: "ICON" for icon.bmp, not "BMP". Entries hold views of the names and bytes, not copies.
 */
#include "platform/window/ResourceTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace platform {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold; hence the
               // cast.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct KnownType {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array<KnownType, 7> kKnownTypes = {{
    {"mid", "MIDI"},
    {"midi", "MIDI"},
    {"wav", "WAVE"},
    {"x", "XFILE"},
    {"ico", "ICON"},
    {"png", "ICON"},
    {"bmp", "ICON"},
}};

}  // namespace

std::string ResourceTypeForFileName(std::string_view fileName) {
    // The last dot counts: "a.b.PNG" gives "PNG" and so "ICON", while "name." has nothing after
    // its dot and gives "RCDATA".
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == fileName.size()) return "RCDATA";
    const std::string_view extension = fileName.substr(dot + 1);
    for (const KnownType& known : kKnownTypes)
        if (EqualNoCase(known.extension, extension)) return std::string(known.type);
    std::string upper(extension);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

ResourceTable::ResourceTable(std::vector<ResourceEntry> entries) : entries_(std::move(entries)) {}

const ResourceTable& ResourceTable::Executable() {
    // A local static is filled once, on the first call, even when threads race for it.
    static const ResourceTable table = [] {
        std::vector<ResourceEntry> entries;
        for (const EmbeddedFile& file : EmbeddedResourceFiles()) {
            const std::string_view name(file.name);
            entries.push_back({ResourceTypeForFileName(name), name, {file.data, file.size}});
        }
        return ResourceTable(std::move(entries));
    }();
    return table;
}

std::optional<std::span<const unsigned char>> ResourceTable::Find(std::string_view type, std::string_view name) const {
    // Scans in table order, so the first of two names differing in case alone wins.
    for (const ResourceEntry& entry : entries_)
        if (EqualNoCase(entry.type, type) && EqualNoCase(entry.name, name)) return entry.data;
    return std::nullopt;
}

}  // namespace platform
