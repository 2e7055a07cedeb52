// helixmere-xinfo FILE...: one JSON line per model file with its frames, meshes, triangles,
// vertices, materials, textures and animation sets; exit status 1 when any file failed.

#include <cstdio>

#include "tools/xinfo/ModelSummary.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: helixmere-xinfo FILE...\n"
                             "Prints one JSON line per .x model file: file, format, frames, meshes, triangles,\n"
                             "vertices, materials, textures, animation_sets, error.\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const xinfo::ModelSummary summary = xinfo::SummariseModel(argv[i]);
        std::printf("%s\n", xinfo::ToJson(summary).c_str());
        if (summary.error) status = 1;
    }
    return status;
}
