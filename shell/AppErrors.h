#pragma once

// The shell's error codes and the message-box texts they map to, with the three outcomes of a
// report: plain (warning), fatal (error, then the window closes) and switching to the software
// reference device (warning).

#include <string>

#include "platform/graphics/Types.h"
#include "platform/window/MessageBox.h"

constexpr gfx::Result kErrNoGraphicsInterface = static_cast<gfx::Result>(0x82000001);
constexpr gfx::Result kErrNoCompatibleDevices = static_cast<gfx::Result>(0x82000003);
constexpr gfx::Result kErrNoWindowableDevices = static_cast<gfx::Result>(0x82000004);
constexpr gfx::Result kErrNoHardwareDevice = static_cast<gfx::Result>(0x82000005);
constexpr gfx::Result kErrHalNotCompatible = static_cast<gfx::Result>(0x82000006);
constexpr gfx::Result kErrNoWindowedHal = static_cast<gfx::Result>(0x82000007);
constexpr gfx::Result kErrNoDesktopHal = static_cast<gfx::Result>(0x82000008);
constexpr gfx::Result kErrNoHalThisMode = static_cast<gfx::Result>(0x82000009);
constexpr gfx::Result kErrNonZeroRefCount = static_cast<gfx::Result>(0x8200000A);
constexpr gfx::Result kErrMediaNotFound = static_cast<gfx::Result>(0x8200000B);
constexpr gfx::Result kErrResetFailed = static_cast<gfx::Result>(0x8200000C);
constexpr gfx::Result kErrNullRefDevice = static_cast<gfx::Result>(0x8200000D);

enum class ErrorOutcome { Plain, Fatal, SwitchingToReference };

// The text for a code; codes outside the table get the generic text.
const char* ErrorText(gfx::Result code);
// The full box text: the code's text with the outcome's addition.
std::string ErrorMessage(gfx::Result code, ErrorOutcome outcome);
wnd::MessageBoxIcon ErrorIcon(ErrorOutcome outcome);
