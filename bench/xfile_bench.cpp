// Throughput of the .x reader on real model files (text and binary), in bytes per second, and
// of the mesh conversion that follows it. The files come from tests/fixtures/xcorpus (or from
// $HELIXMERE_XCORPUS_DIR). LargeTextMesh loads and converts the file named by
// $HELIXMERE_LARGE_XFILE (write one with bench/write_text_mesh.py) as helixmere-xinfo does.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/xfile/FrameTree.h"
#include "platform/xfile/MeshData.h"
#include "platform/xfile/XFile.h"

namespace {

std::filesystem::path CorpusDir() {
    if (const char* dir = std::getenv("HELIXMERE_XCORPUS_DIR")) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "xcorpus";
}

std::vector<uint8_t> ReadCorpusFile(const char* name) {
    std::ifstream in(CorpusDir() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the frame tree of a parsed document and converts every mesh in it, as loading does.
bool ConvertEveryMesh(const xfile::Document* doc, xfile::Error* error) {
    xfile::FrameNode root;
    if (doc == nullptr || !xfile::BuildFrameTree(*doc, &root, error)) return false;
    std::vector<const xfile::FrameNode*> pending{&root};
    while (!pending.empty()) {
        const xfile::FrameNode* node = pending.back();
        pending.pop_back();
        for (const xfile::DataObject* mesh : node->meshes) {
            xfile::MeshData data;
            if (!xfile::ConvertMesh(*mesh, &data, error)) return false;
            benchmark::DoNotOptimize(data);
        }
        for (const xfile::FrameNode& child : node->children) pending.push_back(&child);
    }
    return true;
}

// Parses the corpus file `name` in every iteration and, with `convert`, converts its meshes too.
void ParseCorpusFile(benchmark::State& state, const char* name, bool convert) {
    const std::vector<uint8_t> bytes = ReadCorpusFile(name);
    if (bytes.empty()) {
        state.SkipWithError("corpus file missing");
        return;
    }
    for (auto _ : state) {
        xfile::Error error;
        auto doc = xfile::Document::Parse(bytes, &error);
        if (convert ? !ConvertEveryMesh(doc.get(), &error) : !doc) {
            state.SkipWithError(error.ToString().c_str());
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void ParseFile(benchmark::State& state, const char* name) { ParseCorpusFile(state, name, false); }

void ParseAndConvert(benchmark::State& state, const char* name) { ParseCorpusFile(state, name, true); }

// Document::Load (the file mapped and parsed) and the conversion of every mesh in it.
void LargeTextMesh(benchmark::State& state) {
    const char* path = std::getenv("HELIXMERE_LARGE_XFILE");
    if (!path) {
        state.SkipWithError("set HELIXMERE_LARGE_XFILE (bench/write_text_mesh.py writes one)");
        return;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        state.SkipWithError("HELIXMERE_LARGE_XFILE names no readable file");
        return;
    }
    for (auto _ : state) {
        xfile::Error error;
        auto doc = xfile::Document::Load(path, &error);
        if (!ConvertEveryMesh(doc.get(), &error)) {
            state.SkipWithError(error.ToString().c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

}  // namespace

BENCHMARK(LargeTextMesh)->Unit(benchmark::kMillisecond)->Repetitions(5);
// Text: a skinned, animated character (700 KB); binary: a 4000-vertex mesh (370 KB).
BENCHMARK_CAPTURE(ParseFile, text_BCN_Epileptic, "BCN_Epileptic.X")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseFile, text_anim_test, "anim_test.x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseFile, binary_fromtruespace, "fromtruespace_bin32.x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseFile, compressed_cube, "test_cube_compressed.x")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParseAndConvert, text_BCN_Epileptic, "BCN_Epileptic.X")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseAndConvert, binary_fromtruespace, "fromtruespace_bin32.x")->Unit(benchmark::kMillisecond);
