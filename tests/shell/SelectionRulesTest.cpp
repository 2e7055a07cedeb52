/*
 * Checks two rules of device selection on their own, with no window or device: which vertex
 * processing behavior is chosen, and which depth-stencil format. Both are searches in a fixed
 * order of preference, so the tables list inputs together with the expected winner. The behavior
 * tests pass a callback that records each offer and refuses the scripted ones; the depth tests put
 * the supported and unmatched formats into a ScriptedEnumeration.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ScriptedEnumeration.h"
#include "shell/DeviceSelection.h"

namespace {

using gfx::Format;

constexpr uint32_t kPureHw = kBehaviorPureDevice | kBehaviorHardwareVertexProcessing;
constexpr uint32_t kHw = kBehaviorHardwareVertexProcessing;
constexpr uint32_t kMixed = kBehaviorMixedVertexProcessing;
constexpr uint32_t kSw = kBehaviorSoftwareVertexProcessing;
constexpr uint32_t kTnl = gfx::kDevCapsHwTransformAndLight;
constexpr uint32_t kPure = gfx::kDevCapsPureDevice;

// The callback refuses the behaviors in rejected. The offers must then equal offered, order
// included, and chosen is the result, 0 when all offers were refused.
struct BehaviorCase {
    const char* name;
    uint32_t devCaps;
    std::vector<uint32_t> rejected;
    std::vector<uint32_t> offered;
    uint32_t chosen;
};

// Capabilities decide where the list begins. With both bits it starts at pure hardware, with
// transform and lighting alone at plain hardware, and without that bit software is the single
// offer, even if the pure bit is set.
TEST(ChooseBehavior, OffersPureHardwareMixedSoftwareInOrder) {
    const BehaviorCase cases[] = {
        {"pure accepted", kTnl | kPure, {}, {kPureHw}, kPureHw},
        {"pure rejected", kTnl | kPure, {kPureHw}, {kPureHw, kHw}, kHw},
        {"hardware rejected", kTnl | kPure, {kPureHw, kHw}, {kPureHw, kHw, kMixed}, kMixed},
        {"hardware and mixed rejected", kTnl | kPure, {kPureHw, kHw, kMixed}, {kPureHw, kHw, kMixed, kSw}, kSw},
        {"everything rejected", kTnl | kPure, {kPureHw, kHw, kMixed, kSw}, {kPureHw, kHw, kMixed, kSw}, 0},
        {"not pure", kTnl, {}, {kHw}, kHw},
        {"not pure, hardware rejected", kTnl, {kHw, kMixed}, {kHw, kMixed, kSw}, kSw},
        {"pure bit without transform and lighting", kPure, {}, {kSw}, kSw},
        {"software rejected", 0, {kSw}, {kSw}, 0},
    };
    for (const BehaviorCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::Caps caps;
        caps.devCaps = c.devCaps;
        std::vector<uint32_t> offered;
        // The callback must see the capabilities and the format exactly as they were passed to
        // ChooseBehavior.
        const AcceptDeviceFn accept = [&](const gfx::Caps& seen, uint32_t behavior, Format format) {
            EXPECT_EQ(seen.devCaps, c.devCaps);
            EXPECT_EQ(format, Format::R5G6B5);
            offered.push_back(behavior);
            const bool rejected = std::find(c.rejected.begin(), c.rejected.end(), behavior) != c.rejected.end();
            return rejected ? gfx::kFail : gfx::kOk;
        };
        EXPECT_EQ(ChooseBehavior(caps, Format::R5G6B5, accept), c.chosen);
        // Comparing the whole list also proves that the search stops at the first accepted offer:
        // "pure accepted" expects one entry, not four.
        EXPECT_EQ(offered, c.offered);
    }
}

// An empty callback counts as consent, so the best behavior the capabilities allow wins at once.
TEST(ChooseBehavior, NoCallbackAcceptsTheFirstOffer) {
    gfx::Caps caps;
    caps.devCaps = kTnl | kPure;
    EXPECT_EQ(ChooseBehavior(caps, Format::X8R8G8B8, AcceptDeviceFn{}), kPureHw);
}

// The bit counts are minimums, not exact sizes, and expected is Unknown when no format meets them.
struct DepthCase {
    const char* name;
    std::vector<Format> supported;
    std::vector<std::pair<Format, Format>> unmatched;
    uint32_t depthBits;
    uint32_t stencilBits;
    Format expected;
};

// Two rows traced: for 16 depth and 8 stencil bits, D16 and D24X8 lack the stencil, so D24S8 is
// taken. For 25 depth bits both 24-bit formats are too small, and the answer is Unknown. The order
// in which a row lists its supported formats has no influence, as the D24S8 before D24X4S4 row
// shows.
TEST(FindDepthStencilFormat, TakesTheFirstSupportedAndMatchingFormatTheMinimumsAllow) {
    const std::vector<Format> all{Format::D16,   Format::D15S1,   Format::D24X8,
                                  Format::D24S8, Format::D24X4S4, Format::D32};
    const DepthCase cases[] = {
        {"D16 first", all, {}, 16, 0, Format::D16},
        {"D15S1 never with 16 depth bits", {Format::D15S1, Format::D24X8}, {}, 16, 0, Format::D24X8},
        {"only D15S1 with 16 depth bits", {Format::D15S1}, {}, 16, 0, Format::Unknown},
        {"15 depth bits, 1 stencil bit", {Format::D16, Format::D15S1, Format::D24S8}, {}, 15, 1, Format::D15S1},
        {"stencil rules out D16 and D24X8", {Format::D16, Format::D24X8, Format::D24S8}, {}, 16, 8, Format::D24S8},
        {"D24S8 before D24X4S4", {Format::D24X4S4, Format::D24S8}, {}, 16, 4, Format::D24S8},
        {"D24X4S4 for 4 stencil bits", {Format::D24X4S4, Format::D32}, {}, 16, 4, Format::D24X4S4},
        {"32 depth bits take D32 only", all, {}, 32, 0, Format::D32},
        {"24-bit formats need at most 24 depth bits", {Format::D24X8, Format::D24S8}, {}, 25, 0, Format::Unknown},
        {"more than 8 stencil bits", all, {}, 16, 9, Format::Unknown},
        {"unmatched format is skipped", all, {{Format::R5G6B5, Format::D16}}, 16, 0, Format::D24X8},
        {"nothing supported", {}, {}, 16, 0, Format::Unknown},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new enumeration for each row, so no formats carry over from the row before.
        ScriptedEnumeration e;
        e.adapters.resize(1);
        e.adapters[0].hal.depthFormats = c.supported;
        e.adapters[0].hal.unmatchedDepth = c.unmatched;
        EXPECT_EQ(FindDepthStencilFormat(e, 0, gfx::DeviceHal, Format::R5G6B5, c.depthBits, c.stencilBits), c.expected);
    }
}

// D16 is barred for X8R8G8B8 alone. The R5G6B5 search still gets D16, while the X8R8G8B8 search
// passes over it to D24X8, the next in the default list. Asking about a fixed format, such as the
// desktop's, would get one of the two wrong.
TEST(FindDepthStencilFormat, MatchIsAskedForTheFormatBeingChecked) {
    ScriptedEnumeration e;
    e.adapters.resize(1);
    e.adapters[0].hal.unmatchedDepth = {{Format::X8R8G8B8, Format::D16}};
    EXPECT_EQ(FindDepthStencilFormat(e, 0, gfx::DeviceHal, Format::R5G6B5, 16, 0), Format::D16);
    EXPECT_EQ(FindDepthStencilFormat(e, 0, gfx::DeviceHal, Format::X8R8G8B8, 16, 0), Format::D24X8);
}

}  // namespace
