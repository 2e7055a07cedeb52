// helixmere-xinfo FILE...: one JSON line per model file with its frames, meshes, triangles,
// vertices, materials, textures and animation sets; exit status 1 when any file failed.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/ProgramFlags.h"
#include "tools/xinfo/ModelSummary.h"

namespace {

constexpr const char* kProgram = "helixmere-xinfo";

const char* const kUsage =
    "usage: helixmere-xinfo FILE...\n"
    "Prints one JSON line per .x model file: file, format, frames, meshes, triangles,\n"
    "vertices, materials, textures, animation_sets, error.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         every argument after it is a file, even one that starts with '-'\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> files;
    bool help = false, version = false, operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Testing operandsOnly first makes a second "--" a file name like any other.
        if (operandsOnly || !programflags::IsOption(arg)) {
            // Keeps the argv pointer, which lasts for the whole run; arg is destroyed at the end
            // of each pass.
            files.push_back(argv[i]);
        } else if (arg == "--") {
            operandsOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else {
            // Returns before any file is opened, even if --help came earlier on the command line.
            return programflags::BadUsage(kProgram, programflags::UnknownOption(arg));
        }
    }
    // Acted on only after all arguments are parsed, so help wins over version in either order, and
    // both win over any files given.
    if (help) return programflags::PrintUsage(kUsage);
    if (version) return programflags::PrintVersion(kProgram);
    if (files.empty()) {
        // Goes to stderr, leaving stdout without a line that is not JSON.
        std::fputs(kUsage, stderr);
        return programflags::kExitBadUsage;
    }
    int status = 0;
    for (const char* file : files) {
        const xinfo::ModelSummary summary = xinfo::SummariseModel(file);
        std::printf("%s\n", xinfo::ToJson(summary).c_str());
        // A failure does not stop the loop: with three files and the second one bad, three lines
        // are printed and the exit status is 1.
        if (summary.error) status = 1;
    }
    return status;
}
