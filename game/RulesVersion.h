#pragma once

// The version of the game's rules: every recorded run names the version it was played under,
// and a run replays to the bit only under the same one. Any change that moves the full-stage
// trace (tests/replay/full_stage.sha256) is a new version: bump kRulesVersion and set
// kRulesGoldenTrace to the new hash; the full-stage test fails until both agree.

#include <cstdint>
#include <string_view>

inline constexpr uint32_t kRulesVersion = 1;
inline constexpr std::string_view kRulesGoldenTrace =
    "454fc645cd595126f0c6d3ce4b4fec402212e51bea95f6362c9dd748deedd2ca";
