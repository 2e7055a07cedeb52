#pragma once

// The device list: every adapter with its desktop mode, its hardware and reference devices and
// the display modes each device can use, built from an adapter enumeration, and the adapter,
// device and mode the shell starts with.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/AdapterEnumeration.h"
#include "shell/DeviceSelection.h"

class CDeviceList {
public:
    static constexpr size_t kMaxAdapters = 10;
    static constexpr size_t kMaxDevices = 5;
    static constexpr size_t kMaxModes = 150;
    // Per adapter, while its display modes are collected.
    static constexpr size_t kMaxCollectedModes = 100;
    static constexpr size_t kMaxCollectedFormats = 20;

    // Build failures.
    static constexpr gfx::Result kNoCompatibleDevices = static_cast<gfx::Result>(0x82000003u);
    static constexpr gfx::Result kNoWindowedDevice = static_cast<gfx::Result>(0x82000004u);
    // Why the reference device was chosen; reported with the switching-to-reference outcome.
    static constexpr gfx::Result kNoHardwareDevice = static_cast<gfx::Result>(0x82000005u);
    static constexpr gfx::Result kHardwareLacksFunctionality = static_cast<gfx::Result>(0x82000006u);
    static constexpr gfx::Result kHardwareCannotWindow = static_cast<gfx::Result>(0x82000007u);
    static constexpr gfx::Result kHardwareCannotWindowOnDesktop = static_cast<gfx::Result>(0x82000008u);
    static constexpr gfx::Result kHardwareLacksFunctionalityOnDesktop = static_cast<gfx::Result>(0x82000009u);

    using Mode = SelectionMode;

    struct Device {
        gfx::DeviceType type = gfx::DeviceHal;
        gfx::Caps caps;
        bool canRenderWindowed = false;
        std::vector<Mode> modes;  // at most kMaxModes
        uint32_t currentMode = 0;
        bool windowed = false;
        uint32_t windowedMultiSampleType = 0;
        uint32_t fullScreenMultiSampleType = 0;
    };

    struct Adapter {
        // The enumeration's adapter number, to create the device on; adapters without a usable
        // device are left out of the list, so it may differ from the list index.
        uint32_t ordinal = 0;
        gfx::AdapterIdentifier identifier;
        gfx::DisplayMode desktopMode;
        std::vector<Device> devices;  // at most kMaxDevices
        uint32_t currentDevice = 0;
    };

    struct Options {
        bool useDepthBuffer = false;
        uint32_t minDepthBits = 16;
        uint32_t minStencilBits = 0;
    };

    // Gathered over all adapters while building; they explain a choice of the reference device.
    struct HardwareFlags {
        bool found = false;
        bool hasMode = false;
        bool windowed = false;
        bool windowedOnDesktop = false;
    };

    struct BuildResult {
        // 0, kNoCompatibleDevices or kNoWindowedDevice.
        gfx::Result code = gfx::kOk;
        // 0 when a hardware device was chosen; otherwise the reason (kNoHardwareDevice ..
        // kHardwareLacksFunctionalityOnDesktop) to report while switching to the reference device.
        gfx::Result referenceReason = gfx::kOk;
    };

    // Builds the list from `enumeration` and selects the first device that can render in a
    // window, windowed. Replaces whatever an earlier call built. `accept` may be empty.
    BuildResult Build(const gfx::AdapterEnumeration& enumeration, const Options& options, const AcceptDeviceFn& accept);

    // Re-reads the current adapter's desktop mode (its format may have changed while the device
    // was lost). Keeps the old mode and returns the failure when it cannot be read.
    gfx::Result RefreshDesktopMode(const gfx::AdapterEnumeration& enumeration);

    // After a hardware device failed: adapter 0 and its first reference device, with that
    // device's windowed flag. False, changing nothing, when adapter 0 has no reference device.
    bool SelectReferenceDevice();

    const std::vector<Adapter>& Adapters() const { return adapters_; }
    const HardwareFlags& Hardware() const { return hardware_; }
    bool HasSelection() const;
    uint32_t CurrentAdapterIndex() const { return currentAdapter_; }
    bool Windowed() const { return windowed_; }
    // Valid while HasSelection(); otherwise empty records.
    const Adapter& CurrentAdapter() const;
    const Device& CurrentDevice() const;
    const Mode& CurrentMode() const;

private:
    void BuildAdapter(const gfx::AdapterEnumeration& enumeration, uint32_t ordinal, const Options& options,
                      const AcceptDeviceFn& accept);

    std::vector<Adapter> adapters_;
    HardwareFlags hardware_;
    uint32_t currentAdapter_ = 0;
    bool windowed_ = false;
    bool selected_ = false;
};
