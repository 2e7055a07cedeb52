// helixmere-assetgen OUTDIR            writes OUTDIR/data/... and OUTDIR/resources/...
// helixmere-assetgen --contact-sheet FILE.png
//                                      renders every mesh and texture into one picture
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "Assets.h"
#include "ContactSheet.h"
#include "Output.h"
#include "XWriter.h"
#include "tools/common/ProgramFlags.h"

using namespace assetgen;

namespace {

// Goes into usage errors and the version line; the failure messages in main spell the same name
// out again, so a rename has to change both.
constexpr const char* kProgram = "helixmere-assetgen";

// Goes to standard output for --help and to standard error when no mode is given.
const char* const kUsage =
    "usage: helixmere-assetgen OUTDIR\n"
    "       helixmere-assetgen --contact-sheet FILE.png\n"
    "Writes the game's data files into OUTDIR/data and its sounds and icon into\n"
    "OUTDIR/resources; the output is the same on every run.\n"
    "  --contact-sheet FILE.png  render every model and picture into one labelled sheet\n"
    "  --help                    show this help and exit\n"
    "  --version                 show the version and exit\n";

// An empty string means "not given". After a successful ParseRequest at most one of the two paths
// is set.
struct Request {
    std::string outDir;
    std::string contactSheet;
    bool help = false;
    bool version = false;
};

// False with the reason on an unknown option, a missing value or a stray argument.
bool ParseRequest(int argc, char** argv, Request* request, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        programflags::Argument a = programflags::SplitArgument(argv[i]);
        // A lone "-" is not an option here, so it is taken as OUTDIR.
        if (!programflags::IsOption(a.name)) {
            if (!request->outDir.empty()) {
                *error = "unexpected argument '" + a.name + "'";
                return false;
            }
            request->outDir = a.name;
        } else if (a.name == "--contact-sheet") {
            // TakeValue moves i past a value given as the next argument: for "--contact-sheet
            // a.png" i goes from 1 to 2, for "--contact-sheet=a.png" it stays. It also refuses an
            // empty value.
            if (!programflags::TakeValue(a, argc, argv, i)) {
                *error = "--contact-sheet needs FILE.png";
                return false;
            }
            request->contactSheet = a.value;
        } else if ((a.name == "--help" || a.name == "-h" || a.name == "--version") && !a.hasValue) {
            (a.name == "--version" ? request->version : request->help) = true;
        } else {
            *error = programflags::UnknownOption(argv[i]);
            // "--help=x" and "--version=x" end here too, because the branch above accepts them
            // only without a value.
            return false;
        }
    }
    // Checked after the loop, so the order of the two does not matter; giving both is refused even
    // beside --help.
    if (!request->outDir.empty() && !request->contactSheet.empty()) {
        *error = "give OUTDIR or --contact-sheet FILE.png, not both";
        return false;
    }
    return true;
}

// Builds every file in memory under its path relative to OUTDIR. An exception from a builder
// therefore reaches main before WriteAll has been called.
Output Generate() {
    Output out;
    for (const NamedModel& m : BuildAllModels()) out.Add("data/" + m.file, WriteXFile(m.model));
    for (const NamedImage& t : BuildTextures()) out.Add("data/" + t.file, t.image.ToBmp());
    out.Add("data/Helixmere.vsh", MorphVertexShader());
    out.Add("resources/bgm01.mid", ComposeMusic());
    out.Add("resources/start.wav", SynthStartClip());
    out.Add("resources/hit.wav", SynthHitClip());
    out.Add("resources/move.wav", SynthMoveClip());
    out.Add("resources/icon.bmp", BuildIcon().ToBmp());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    std::string error;
    if (!ParseRequest(argc, argv, &request, &error)) return programflags::BadUsage(kProgram, error);
    if (request.help) return programflags::PrintUsage(kUsage);
    if (request.version) return programflags::PrintVersion(kProgram);
    // Neither mode was chosen: the usage text is the error message, and the status is 2 where
    // --help gives 0.
    if (request.outDir.empty() && request.contactSheet.empty()) {
        std::fputs(kUsage, stderr);
        return programflags::kExitBadUsage;
    }
    try {
        if (!request.contactSheet.empty()) {
            // The picture is complete before the file is opened and truncated, so a failure while
            // rendering leaves an existing file as it was.
            std::vector<uint8_t> png = RenderContactSheet(BuildAllModels(), BuildTextures()).ToPng();
            std::ofstream f(request.contactSheet, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            // A failed open shows up here as well, since writing to an unopened stream sets its
            // failure state.
            if (!f) {
                std::fprintf(stderr, "helixmere-assetgen: cannot write %s\n", request.contactSheet.c_str());
                return 1;
            }
            return 0;
        }
        Output out = Generate();
        if (!out.WriteAll(request.outDir, error)) {
            std::fprintf(stderr, "helixmere-assetgen: %s\n", error.c_str());
            return 1;
        }
        std::printf("helixmere-assetgen: wrote %zu files under %s\n", out.Files().size(), request.outDir.c_str());
        return 0;
    } catch (const std::exception& e) {
        // Exceptions from either mode end as one line and status 1, the same status as a failed
        // write.
        std::fprintf(stderr, "helixmere-assetgen: %s\n", e.what());
        return 1;
    }
}
