// Error boxes: the text table, the three outcomes, and the failures of start-up that show them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using ::testing::ElementsAre;

// Codes are kept in their unsigned hexadecimal form, as they are usually written, and cast to
// gfx::Result where they are used.
struct ErrorCase {
    uint32_t code;
    const char* text;
};

// The line breaks and double spaces belong to the expected text, since the strings are compared
// character by character. The last two rows, 0x82000002 and 0, stand for codes without a text of
// their own and expect the same generic text as 0x80004005.
const ErrorCase kErrorTexts[] = {
    {0x82000001,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
     "correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with header "
     "files that match\nthe installed DirectX DLLs."},
    {0x82000003, "Could not find any compatible Direct3D\ndevices."},
    {0x82000004,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
     "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample."},
    {0x82000005, "No hardware-accelerated Direct3D devices\nwere found."},
    {0x82000006, "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
    {0x82000007,
     "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running "
     "to see a\nlist of available devices and modes."},
    {0x82000008,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
     "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {0x82000009,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
     "with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of "
     "available devices and modes."},
    {0x8200000A, "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
    {0x8200000B, "Could not load required media."},
    {0x8200000C, "Could not reset the Direct3D device."},
    {0x8200000D,
     "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer "
     "only has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the "
     "full\nreference device.\n"},
    {0x8007000E, "Not enough memory."},
    {0x8876017C, "Not enough video memory."},
    {0x80004005, "Generic application error. Enable\ndebug output for detailed information."},
    {0x82000002, "Generic application error. Enable\ndebug output for detailed information."},
    {0x00000000, "Generic application error. Enable\ndebug output for detailed information."},
};

// A failing row prints its code in hexadecimal, so it can be found in the table.
TEST(ErrorTextTest, EveryCodeHasItsTextAndOthersTheGenericOne) {
    for (const ErrorCase& c : kErrorTexts) {
        EXPECT_STREQ(ErrorText(static_cast<gfx::Result>(c.code)), c.text) << std::hex << c.code;
    }
}

// What one outcome adds to an error box: the text after the error's own text, the icon, and
// whether the window is gone once the box has been shown.
struct OutcomeCase {
    const char* name;
    ErrorOutcome outcome;
    const char* appended;
    wnd::MessageBoxIcon icon;
    bool closesWindow;
    // The case prints as its name in test logs.
    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

// Fatal alone has the error icon and closes the window; the other two warn and leave the
// application running.
const OutcomeCase kOutcomes[] = {
    {"Plain", ErrorOutcome::Plain, "", wnd::MessageBoxIcon::Warning, false},
    {"Fatal", ErrorOutcome::Fatal, "\n\nThis sample will now exit.", wnd::MessageBoxIcon::Error, true},
    {"SwitchingToReference", ErrorOutcome::SwitchingToReference,
     "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D "
     "feature set, but runs very slowly.",
     wnd::MessageBoxIcon::Warning, false},
};

// ShellTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class OutcomeTest : public ShellTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, TheBoxCarriesTheTextTheAdditionTheIconAndTheWindowTitle) {
    // Start-up writes to the log as well. Clearing it leaves just the calls that ReportError
    // causes, which the checks at the end rely on.
    CreateAndClearLog();
    const OutcomeCase& c = GetParam();
    for (gfx::Result code : {kErrMediaNotFound, gfx::kOutOfVideoMemory}) {
        // Each pass must find exactly one box, so the box of the previous code is dropped first.
        boxes->shown.clear();
        // ReportError hands back the code it was given, so a caller can report and return in one
        // statement.
        EXPECT_EQ(app->ReportError(code, c.outcome), code);
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].text, std::string(ErrorText(code)) + c.appended);
        EXPECT_EQ(boxes->shown[0].caption, "Helixmere");
        EXPECT_EQ(boxes->shown[0].icon, c.icon);
        // A fatal report has closed the window, so the second code is not tried on an application
        // that has already shut down.
        if (c.closesWindow) break;
    }
    EXPECT_EQ(app->GetWindow()->IsAlive(), !c.closesWindow);
    if (c.closesWindow) {
        // Closing runs the whole teardown, in this order: volatile resources, then content, then
        // the final shutdown.
        EXPECT_THAT(log, ElementsAre("ReleaseVolatile", "ReleaseContent", "Shutdown"));
    } else {
        EXPECT_TRUE(log.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

// The null window shows how early this failure comes: the box is shown with no window created yet.
TEST_F(ShellTest, WithoutAGraphicsInterfaceCreateFailsWithTheFatalBoxBeforeAnyWindow) {
    noGraphics = true;
    EXPECT_EQ(app->Create(), kErrNoGraphicsInterface);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, ErrorMessage(kErrNoGraphicsInterface, ErrorOutcome::Fatal));
    EXPECT_EQ(app->GetWindow(), nullptr);
}

// The hardware device never came into being, so nothing is released between the two CreateDevice
// entries and the content is loaded once. The user sees a warning, and Create still succeeds.
TEST_F(ShellTest, AHardwareDeviceThatCannotBeCreatedFallsBackToTheReferenceDevice) {
    halResult = gfx::kOutOfVideoMemory;
    ASSERT_EQ(app->Create(), gfx::kOk);
    EXPECT_THAT(log, ElementsAre("timer", "CreateDevice HAL", "CreateDevice REF", "RestoreState", "LoadContent"));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, ErrorMessage(gfx::kOutOfVideoMemory, ErrorOutcome::SwitchingToReference));
    EXPECT_EQ(boxes->shown[0].icon, wnd::MessageBoxIcon::Warning);
    EXPECT_TRUE(app->IsReady());
    EXPECT_TRUE(app->GetWindow()->IsAlive());
}

// The scripted load failure applies to both devices, so the log holds two rounds. Each failed load
// is followed by ReleaseVolatile and ReleaseContent, and the hardware round is released before the
// reference device is created. Shutdown comes once, at the very end. The first box announces the
// switch, the second the exit.
TEST_F(ShellTest, AHardwareDeviceThatCannotLoadItsContentIsReleasedAndTheReferenceOneTried) {
    app->loadResult = kErrMediaNotFound;
    EXPECT_EQ(app->Create(), kErrMediaNotFound);
    EXPECT_THAT(log, ElementsAre("timer", "CreateDevice HAL", "RestoreState", "LoadContent", "ReleaseVolatile",
                                 "ReleaseContent", "CreateDevice REF", "RestoreState", "LoadContent", "ReleaseVolatile",
                                 "ReleaseContent", "Shutdown"));
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[0].text, ErrorMessage(kErrMediaNotFound, ErrorOutcome::SwitchingToReference));
    EXPECT_EQ(boxes->shown[1].text, ErrorMessage(kErrMediaNotFound, ErrorOutcome::Fatal));
    EXPECT_FALSE(app->GetWindow()->IsAlive());
}

// The two devices fail with different codes, to show which one counts: Create returns the
// reference device's kOutOfMemory, and the fatal box names it too, not the kFail of the hardware
// device.
TEST_F(ShellTest, WhenNeitherDeviceCanBeCreatedCreateFailsAndTheWindowCloses) {
    halResult = gfx::kFail;
    refResult = gfx::kOutOfMemory;
    EXPECT_EQ(app->Create(), gfx::kOutOfMemory);
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[1].text, ErrorMessage(gfx::kOutOfMemory, ErrorOutcome::Fatal));
    EXPECT_EQ(boxes->shown[1].icon, wnd::MessageBoxIcon::Error);
    EXPECT_FALSE(app->GetWindow()->IsAlive());
    // The loop then finds the quit message at once, and reports the failure.
    EXPECT_EQ(app->Run(), 1);
}

// The log has no attempt at a hardware device: the reason for the box is kErrNoHardwareDevice,
// found while selecting, not a failed creation. Create goes straight to the reference device.
TEST_F(ShellTest, WithoutAHardwareDeviceTheSelectionSaysWhyItTakesTheReferenceDevice) {
    adapters.hasHal = false;
    ASSERT_EQ(app->Create(), gfx::kOk);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, ErrorMessage(kErrNoHardwareDevice, ErrorOutcome::SwitchingToReference));
    EXPECT_THAT(log, ElementsAre("timer", "CreateDevice REF", "RestoreState", "LoadContent"));
}

// Two boxes in order: first the switch to the reference device, since there is no hardware one,
// then the warning about its reduced kind. The second has the bare error text with nothing
// appended, and start-up goes on to a ready application.
TEST_F(ShellTest, AReducedReferenceDeviceIsReportedAndStillCreated) {
    adapters.hasHal = false;
    adapters.refPrimitiveMiscCaps = gfx::kPmiscCapsNullReference;
    ASSERT_EQ(app->Create(), gfx::kOk);
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[1].text, ErrorText(kErrNullRefDevice));
    EXPECT_EQ(boxes->shown[1].icon, wnd::MessageBoxIcon::Warning);
    EXPECT_TRUE(app->IsReady());
}

// With the reference device missing as well there is nothing to switch to, so the single box is
// the fatal one and no switching box comes before it.
TEST_F(ShellTest, NoUsableAdapterFailsWithNoCompatibleDevices) {
    adapters.hasHal = false;
    adapters.hasRef = false;
    EXPECT_EQ(app->Create(), kErrNoCompatibleDevices);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, ErrorMessage(kErrNoCompatibleDevices, ErrorOutcome::Fatal));
}

}  // namespace
}  // namespace shelltest
