/*
 * Compares loads made while a CLoadAhead is alive with the same loads made before there was one. A
 * shared lambda goes through the same files in the same order both times, so the results can be
 * compared element by element. The document cache belongs to the whole process and outlives each
 * round, so it has to be cleared between them.
 */
#include "text/LoadAhead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/MemoryResources.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/graphics/TextureLoader.h"
#include "platform/xfile/DocumentCache.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each call uses its own device, one mip level and a fixed format, so equal pictures give equal
// bytes. A failed load gives an empty vector, with the reason left in *result.
std::vector<uint8_t> TextureBytes(const std::string& path, gfx::Result* result) {
    gfx::RecordingDevice device;
    gfx::TextureLoadOptions options;
    options.mipLevels = 1;
    options.format = gfx::Format::A8R8G8B8;
    std::shared_ptr<gfx::Texture> texture;
    *result = gfx::CreateTextureFromFileEx(&device, path, options, &texture);
    if (!texture) return {};
    return static_cast<gfx::MemoryTexture*>(texture.get())->GetLevel(0).bytes;
}

// The defaulted comparison includes the error text, so a load that fails with a different message
// counts as a difference.
struct Loaded {
    bool ok = false;
    size_t objects = 0;
    std::string error;
    bool operator==(const Loaded&) const = default;
};

Loaded LoadDocument(const std::string& path) {
    xfile::Error error;
    const auto document = xfile::DocumentCache::Process().Load(path, &error);
    return {document != nullptr, document ? document->Objects().size() : 0, document ? "" : error.ToString()};
}

// The loads on this thread, each in turn while the workers read the same files, give what they
// give without them: the same pictures, documents and failures (a broken picture, a broken .x
// file, a file that is not there). Run under ThreadSanitizer it checks the sharing as well.
TEST(LoadAhead, LoadsGiveWhatTheyGiveWithoutIt) {
    testsupport::TempDir temp("helixmere-load-ahead");
    ASSERT_TRUE(temp.Made());
    const fs::path data = fs::path(HELIXMERE_SOURCE_DIR) / "data";
    const std::vector<std::string> names = {"loading.bmp", "hp.bmp", "flash.bmp", "BG001.bmp", "m.x",
                                            "mm.x",        "T001.x", "warm.x",    "ar118_03.x"};
    // Copied to a directory of their own so that the number of files found there is known exactly.
    for (const std::string& name : names) fs::copy_file(data / name, temp.Path() / name);
    std::ofstream(temp.Path() / "broken.bmp", std::ios::binary) << "BM not a picture";
    // The header is well formed but the Frame is never closed, so the failure lies in the body.
    std::ofstream(temp.Path() / "broken.x", std::ios::binary) << "xof 0303txt 0032\nFrame {";
    std::vector<std::string> files = names;
    // The two missing names are asked for but never created: 13 loads against 11 files on disk,
    // which is the names.size() + 2 expected below.
    files.insert(files.end(), {"broken.bmp", "broken.x", "missing.bmp", "missing.x"});

    std::vector<std::vector<uint8_t>> pictures;
    std::vector<gfx::Result> results;
    std::vector<Loaded> documents;
    const auto loadAll = [&](std::vector<std::vector<uint8_t>>* p, std::vector<gfx::Result>* r,
                             std::vector<Loaded>* d) {
        for (const std::string& name : files) {
            const std::string path = (temp.Path() / name).string();
            if (name.ends_with(".x")) {
                d->push_back(LoadDocument(path));
            } else {
                gfx::Result result = gfx::kOk;
                p->push_back(TextureBytes(path, &result));
                r->push_back(result);
            }
        }
    };
    loadAll(&pictures, &results, &documents);
    // Guards the baseline: if loading.bmp and m.x failed here too, the rounds could agree on
    // nothing but failures.
    ASSERT_TRUE(documents.front().ok);
    ASSERT_FALSE(pictures.front().empty());

    // Repeated because the threads may interleave differently each time.
    for (int round = 0; round < 3; ++round) {
        // Without this, documents kept from the baseline or the last round could answer in place
        // of a fresh read.
        xfile::DocumentCache::Process().Clear();
        std::vector<std::vector<uint8_t>> aheadPictures;
        std::vector<gfx::Result> aheadResults;
        std::vector<Loaded> aheadDocuments;
        {
            // The inner scope destroys the object before the results are compared and before the
            // next Clear.
            CLoadAhead ahead(temp.Path());
            EXPECT_EQ(ahead.Files().size(), names.size() + 2);
            loadAll(&aheadPictures, &aheadResults, &aheadDocuments);
        }
        EXPECT_EQ(aheadPictures, pictures) << round;
        EXPECT_EQ(aheadResults, results) << round;
        EXPECT_EQ(aheadDocuments, documents) << round;
    }
    xfile::DocumentCache::Process().Clear();
}

}  // namespace
