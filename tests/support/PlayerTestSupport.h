#pragma once

// Fixtures of the player tests: a ship whose shot lists are built in memory, tiny .x files in a
// temporary directory, and a guard that runs a test from inside that directory.

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/RecordingDevice.h"
#include "scene/EffectList.h"
#include "scene/Player.h"
#include "scene/TargetEntity.h"
#include "support/TempDir.h"

namespace playertest {

using TempDir = testsupport::TempDir;

// Runs the rest of a scope with `dir` as the working directory.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(saved_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path saved_;
};

// A model of one frame holding a one-triangle mesh whose material's red channel is `red`.
inline std::string OneTriangleModel(const std::string& frameName, float red) {
    return "xof 0303txt 0032\nFrame " + frameName +
           " {\n Mesh tri {\n  3;\n  0.0;0.0;0.0;,\n  0.0;0.0;1.0;,\n  1.0;0.0;0.0;;\n  1;\n  3;0,1,2;;\n"
           "  MeshMaterialList {\n   1;\n   1;\n   0;;\n   Material {\n    " +
           std::to_string(red) + ";0.0;0.0;1.0;;\n    8.0;\n    0.0;0.0;0.0;;\n    0.0;0.0;0.0;;\n   }\n  }\n }\n}\n";
}

// A standard square sprite quad.
inline std::array<EffectVertex, 4> Quad(float size = 1.0f) {
    return {{{size, 0, 0, 0, 1, 0, 0xFFFFFFFF, 1, 1},
             {size, 0, size, 0, 1, 0, 0xFFFFFFFF, 1, 0},
             {0, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
             {0, 0, size, 0, 1, 0, 0xFFFFFFFF, 0, 0}}};
}

inline void AddSprites(gfx::Device* device, CEffectList& list, int32_t count) {
    const auto quad = Quad();
    list.Create(device, quad.data(), count);
}

inline gfx::Matrix At(float x, float z) {
    gfx::Matrix m;
    m.m[3][0] = x;
    m.m[3][2] = z;
    return m;
}

// The player as the scene setup builds it, with shots made in memory instead of from files.
class Ship {
public:
    Ship() {
        Fill(player.members, 20, false);
        Fill(player.twinShots, 18, true);
        Fill(player.wideShots, 16, true);
        Fill(player.bombMissiles, 200, true);
        for (CEntity* shot : player.members) shot->mode = 1;
        for (CEntity* shot : player.twinShots) shot->mode = 2;
        for (CEntity* shot : player.wideShots) shot->mode = 3;
        for (CEntity* shot : player.bombMissiles) shot->mode = 4;
        player.memberDepth = 20;
        player.alive = 1;
        player.playerHitPoints = 500;
    }

    void Place(float x, float z) {
        player.X() = x;
        player.Z() = z;
    }

    static CShotEntity* Curved(CEntity* shot) { return static_cast<CShotEntity*>(shot); }

    CPlayer player;

private:
    void Fill(std::vector<CEntity*>& list, int count, bool curved) {
        for (int i = 0; i < count; ++i) {
            if (curved)
                owned_.push_back(std::make_unique<CShotEntity>());
            else
                owned_.push_back(std::make_unique<CDrivenEntity>());
            list.push_back(owned_.back().get());
        }
    }

    std::vector<std::unique_ptr<CEntity>> owned_;
};

}  // namespace playertest
