// helixmere-assetgen OUTDIR            writes OUTDIR/data/... and OUTDIR/resources/...
// helixmere-assetgen --contact-sheet FILE.png
//                                      renders every mesh and texture into one picture
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "Assets.h"
#include "ContactSheet.h"
#include "Output.h"
#include "XWriter.h"

using namespace assetgen;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: helixmere-assetgen OUTDIR\n"
               "       helixmere-assetgen --contact-sheet FILE.png\n"
               "Writes the game's data files into OUTDIR/data and its sounds and icon into\n"
               "OUTDIR/resources; the output is the same on every run.\n");
  return 2;
}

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
  try {
    if (argc == 3 && std::strcmp(argv[1], "--contact-sheet") == 0) {
      std::vector<uint8_t> png = RenderContactSheet(BuildAllModels(), BuildTextures()).ToPng();
      std::ofstream f(argv[2], std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      if (!f) {
        std::fprintf(stderr, "helixmere-assetgen: cannot write %s\n", argv[2]);
        return 1;
      }
      return 0;
    }
    if (argc != 2 || argv[1][0] == '-') return Usage();
    Output out = Generate();
    std::string error;
    if (!out.WriteAll(argv[1], error)) {
      std::fprintf(stderr, "helixmere-assetgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("helixmere-assetgen: wrote %zu files under %s\n", out.Files().size(), argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "helixmere-assetgen: %s\n", e.what());
    return 1;
  }
}
