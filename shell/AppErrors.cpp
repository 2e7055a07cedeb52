/*
 * Supplies the words and icon of the shell's error boxes. ErrorMessage takes the text that
 * ErrorText finds for the code and adds a paragraph for the outcome, while ErrorIcon looks at the
 * outcome alone. The same code can thus appear as an error or as a warning. Nothing here shows a
 * box or ends the program; CAppShell::ReportError does both.
 */
#include "shell/AppErrors.h"

const char* ErrorText(gfx::Result code) {
    // The labels repeat the values of the kErr constants in AppErrors.h, so a changed constant
    // needs its label changed too. 0x82000002 has no label and gets the generic text.
    switch (static_cast<uint32_t>(code)) {
        case 0x82000001:
            return "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
                   "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
                   "was compiled with header files that match\nthe installed DirectX DLLs.";
        case 0x82000003: return "Could not find any compatible Direct3D\ndevices.";
        case 0x82000004:
            return "This sample cannot run in a desktop\nwindow with the current display settings.\n"
                   "Please change your desktop settings to a\n16- or 32-bit display mode and re-run this\n"
                   "sample.";
        case 0x82000005: return "No hardware-accelerated Direct3D devices\nwere found.";
        case 0x82000006:
            return "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
                   "accelerator.";
        case 0x82000007:
            return "Your Direct3D hardware accelerator cannot\nrender into a window.\n"
                   "Press F2 while the app is running to see a\nlist of available devices and modes.";
        case 0x82000008:
            return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
                   "desktop display settings.\n"
                   "Press F2 while the app is running to see a\nlist of available devices and modes.";
        case 0x82000009:
            return "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
                   "accelerator with the current desktop display\nsettings.\n"
                   "Press F2 while the app is running to see a\nlist of available devices and modes.";
        case 0x8200000A:
            return "A D3D object has a non-zero reference\ncount (meaning things were not properly\n"
                   "cleaned up).";
        case 0x8200000B: return "Could not load required media.";
        case 0x8200000C: return "Could not reset the Direct3D device.";
        case 0x8200000D:
            return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, "
                   "but your\ncomputer only has a reduced-functionality reference device\ninstalled.  "
                   "Install the DirectX SDK to get the full\nreference device.\n";
        // This label and the next are outside the shell's own 0x82 codes; they serve results
        // passed on from a failed call, such as device creation.
        case 0x8007000E: return "Not enough memory.";
        case 0x8876017C: return "Not enough video memory.";
        default: return "Generic application error. Enable\ndebug output for detailed information.";
    }
}

// kErrMediaNotFound with Fatal gives "Could not load required media.", an empty line and "This
// sample will now exit."; with Plain the first sentence stands alone.
std::string ErrorMessage(gfx::Result code, ErrorOutcome outcome) {
    std::string text = ErrorText(code);
    switch (outcome) {
        case ErrorOutcome::Fatal: text += "\n\nThis sample will now exit."; break;
        case ErrorOutcome::SwitchingToReference:
            text +=
                "\n\nSwitching to the reference rasterizer,\na software device that implements the "
                "entire\nDirect3D feature set, but runs very slowly.";
            break;
        case ErrorOutcome::Plain: break;
    }
    return text;
}

// Switching to the reference device counts as a warning because the program goes on.
wnd::MessageBoxIcon ErrorIcon(ErrorOutcome outcome) {
    return outcome == ErrorOutcome::Fatal ? wnd::MessageBoxIcon::Error : wnd::MessageBoxIcon::Warning;
}
