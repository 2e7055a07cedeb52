#pragma once

// What helixmere-xinfo reports about one model file: it is loaded as the game loads a frame
// tree (frames, one mesh per frame, meshes converted with their materials).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace xinfo {

struct ModelSummary {
    std::string file;
    std::string format;  // "text", "binary", "compressed"; empty when the header is unreadable
    std::size_t frames = 0;
    std::size_t meshes = 0;
    std::size_t triangles = 0;
    std::size_t vertices = 0;
    std::size_t materials = 0;
    std::vector<std::string> textures;  // texture file names, each once, in file order
    std::size_t animationSets = 0;
    std::optional<std::string> error;
};

ModelSummary SummariseModel(const std::string& path);

// One line of JSON, without the newline.
std::string ToJson(const ModelSummary& summary);

}  // namespace xinfo
