/*
 * Queries an adapter enumeration and turns the answers into a list of adapters, devices and
 * display modes, then picks a starting device that can render in a window. For each adapter the
 * modes and their formats are collected first, each format is judged once per device type, and the
 * modes then inherit that verdict. Adapters without devices and devices without modes are never
 * stored, which is what lets the Current accessors index without further checks. Hardware flags
 * gathered along the way serve afterwards to explain a fall to the reference device.
 */
#include "shell/DeviceList.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kMinModeWidth = 640;
constexpr uint32_t kMinModeHeight = 400;

// A usable format with what a device is created with for it.
struct FormatChoice {
    gfx::Format format = gfx::Format::Unknown;
    // Turns true only once the device check, the behaviour choice and, if depth is wanted, the
    // depth-stencil search have all succeeded.
    bool usable = false;
    uint32_t behavior = 0;
    gfx::Format depthStencil = gfx::Format::Unknown;
};

// The adapter's distinct display modes of at least 640 x 400 (refresh rate dropped), sorted, and
// the formats they use after the desktop format. Modes past the collection limit, and modes of a
// format that no longer fits the format list, are left out.
void CollectModes(const gfx::AdapterEnumeration& enumeration, uint32_t ordinal, gfx::Format desktopFormat,
                  std::vector<gfx::DisplayMode>* modes, std::vector<gfx::Format>* formats) {
    // The desktop format must stay at index 0: BuildAdapter tests that index to decide whether a
    // device can render in a window.
    formats->assign(1, desktopFormat);
    modes->clear();
    const uint32_t count = enumeration.GetAdapterModeCount(ordinal);
    for (uint32_t i = 0; i < count && modes->size() < CDeviceList::kMaxCollectedModes; ++i) {
        gfx::DisplayMode mode;
        if (gfx::Failed(enumeration.EnumAdapterModes(ordinal, i, &mode))) continue;
        if (mode.width < kMinModeWidth || mode.height < kMinModeHeight) continue;
        // Refresh rate is not compared, so 640 x 480 at 60 Hz and at 75 Hz in one format collapse
        // into a single entry.
        const bool duplicate = std::any_of(modes->begin(), modes->end(), [&](const gfx::DisplayMode& m) {
            return m.width == mode.width && m.height == mode.height && m.format == mode.format;
        });
        if (duplicate) continue;
        if (std::find(formats->begin(), formats->end(), mode.format) == formats->end()) {
            // Skips only this mode; a later mode in a format already listed can still be taken.
            if (formats->size() >= CDeviceList::kMaxCollectedFormats) continue;
            formats->push_back(mode.format);
        }
        mode.refreshRate = 0;
        modes->push_back(mode);
    }
    // The order matters beyond display, because ChooseCurrentMode takes the first or last match in
    // it.
    std::sort(modes->begin(), modes->end(), ModeSortsBefore);
}

}  // namespace

CDeviceList::BuildResult CDeviceList::Build(const gfx::AdapterEnumeration& enumeration, const Options& options,
                                            const AcceptDeviceFn& accept) {
    // Everything from an earlier build is dropped first, so a failed build leaves no selection
    // behind. References handed out by the accessors do not survive this.
    adapters_.clear();
    hardware_ = {};
    currentAdapter_ = 0;
    windowed_ = false;
    selected_ = false;

    const uint32_t count = std::min<uint32_t>(enumeration.GetAdapterCount(), kMaxAdapters);
    for (uint32_t ordinal = 0; ordinal < count; ++ordinal) BuildAdapter(enumeration, ordinal, options, accept);

    if (adapters_.empty()) return {kNoCompatibleDevices, gfx::kOk};

    // The search goes adapter by adapter, and BuildAdapter stores hardware ahead of reference, so
    // within one adapter hardware wins. A windowed reference device on an earlier adapter still
    // comes before hardware on a later one.
    for (uint32_t a = 0; a < adapters_.size(); ++a) {
        Adapter& adapter = adapters_[a];
        for (uint32_t d = 0; d < adapter.devices.size(); ++d) {
            const Device& device = adapter.devices[d];
            if (!device.canRenderWindowed) continue;
            currentAdapter_ = a;
            adapter.currentDevice = d;
            windowed_ = true;
            selected_ = true;
            if (device.type != gfx::DeviceRef) return {gfx::kOk, gfx::kOk};
            // The tests run from the most basic lack to the most specific, and the first that
            // applies is reported. For example, found and hasMode set but windowed clear gives
            // kHardwareCannotWindow. With all four flags set the initial reason stands: hardware
            // passed the device check on the desktop format, yet none was selected.
            gfx::Result reason = kHardwareLacksFunctionalityOnDesktop;
            if (!hardware_.found)
                reason = kNoHardwareDevice;
            else if (!hardware_.hasMode)
                reason = kHardwareLacksFunctionality;
            else if (!hardware_.windowed)
                reason = kHardwareCannotWindow;
            else if (!hardware_.windowedOnDesktop)
                reason = kHardwareCannotWindowOnDesktop;
            return {gfx::kOk, reason};
        }
    }
    // The adapters stay in the list without a selection, so SelectReferenceDevice can still choose
    // from them.
    return {kNoWindowedDevice, gfx::kOk};
}

void CDeviceList::BuildAdapter(const gfx::AdapterEnumeration& enumeration, uint32_t ordinal, const Options& options,
                               const AcceptDeviceFn& accept) {
    Adapter adapter;
    adapter.ordinal = ordinal;
    // A missing identifier is tolerated and left blank, whereas without a desktop mode the adapter
    // is dropped, since its format seeds the format list.
    if (gfx::Failed(enumeration.GetAdapterIdentifier(ordinal, &adapter.identifier))) adapter.identifier = {};
    if (gfx::Failed(enumeration.GetAdapterDisplayMode(ordinal, &adapter.desktopMode))) return;

    std::vector<gfx::DisplayMode> modes;
    std::vector<gfx::Format> formats;
    CollectModes(enumeration, ordinal, adapter.desktopMode.format, &modes, &formats);

    constexpr std::array<gfx::DeviceType, 2> kTypes{gfx::DeviceHal, gfx::DeviceRef};
    for (gfx::DeviceType type : kTypes) {
        if (adapter.devices.size() >= kMaxDevices) break;
        Device device;
        device.type = type;
        if (gfx::Failed(enumeration.GetDeviceCaps(ordinal, type, &device.caps))) continue;
        const bool rendersToWindow = (device.caps.caps2 & gfx::kCaps2CanRenderWindowed) != 0;

        std::vector<FormatChoice> choices(formats.size());
        for (size_t i = 0; i < formats.size(); ++i) {
            FormatChoice& choice = choices[i];
            choice.format = formats[i];
            // The same format is passed for display and back buffer, and the check is made for
            // full-screen use (windowed is false).
            if (gfx::Failed(enumeration.CheckDeviceType(ordinal, type, choice.format, choice.format, false))) continue;
            if (type == gfx::DeviceHal) {
                // Recorded before the application and the depth-stencil search have their say, so
                // these flags describe what hardware offers even when the format ends up unusable.
                hardware_.found = true;
                if (rendersToWindow) {
                    hardware_.windowed = true;
                    if (i == 0) hardware_.windowedOnDesktop = true;
                }
            }
            choice.behavior = ChooseBehavior(device.caps, choice.format, accept);
            // Zero means that no behaviour was accepted; the format stays unusable and its modes
            // are left out below.
            if (choice.behavior == 0) continue;
            if (options.useDepthBuffer) {
                choice.depthStencil = FindDepthStencilFormat(enumeration, ordinal, type, choice.format,
                                                             options.minDepthBits, options.minStencilBits);
                if (choice.depthStencil == gfx::Format::Unknown) continue;
            }
            choice.usable = true;
        }

        for (const gfx::DisplayMode& mode : modes) {
            if (device.modes.size() >= kMaxModes) break;
            const auto choice = std::find_if(choices.begin(), choices.end(),
                                             [&](const FormatChoice& c) { return c.format == mode.format; });
            // Each collected mode has its format in the list, so the usable flag is what actually
            // filters here.
            if (choice == choices.end() || !choice->usable) continue;
            device.modes.push_back({mode.width, mode.height, mode.format, choice->behavior, choice->depthStencil});
            if (type == gfx::DeviceHal) hardware_.hasMode = true;
        }
        // An empty mode list yields 0, which does no harm because such a device is not stored.
        device.currentMode = ChooseCurrentMode(device.modes);
        // A window shares the desktop's format, so only the verdict on that format counts,
        // together with the capability bit.
        if (choices[0].usable && rendersToWindow) {
            device.canRenderWindowed = true;
            device.windowed = true;
        }
        // Keeps currentMode a valid index for each stored device.
        if (!device.modes.empty()) adapter.devices.push_back(std::move(device));
    }
    if (!adapter.devices.empty()) adapters_.push_back(std::move(adapter));
}

gfx::Result CDeviceList::RefreshDesktopMode(const gfx::AdapterEnumeration& enumeration) {
    if (currentAdapter_ >= adapters_.size()) return gfx::kInvalidCall;
    Adapter& adapter = adapters_[currentAdapter_];
    // Read into a local so that a failed query leaves the stored mode untouched. Only the desktop
    // mode is replaced; the mode list and format verdicts remain as built.
    gfx::DisplayMode mode;
    const gfx::Result result = enumeration.GetAdapterDisplayMode(adapter.ordinal, &mode);
    if (gfx::Succeeded(result)) adapter.desktopMode = mode;
    return result;
}

bool CDeviceList::SelectReferenceDevice() {
    if (adapters_.empty()) return false;
    // This is the first adapter in the list, whose ordinal can be above 0 if earlier adapters were
    // left out.
    Adapter& adapter = adapters_[0];
    for (uint32_t d = 0; d < adapter.devices.size(); ++d) {
        if (adapter.devices[d].type != gfx::DeviceRef) continue;
        currentAdapter_ = 0;
        adapter.currentDevice = d;
        windowed_ = adapter.devices[d].windowed;
        selected_ = true;
        return true;
    }
    return false;
}

bool CDeviceList::HasSelection() const { return selected_; }

// Without a selection the accessors return a static empty record, so the reference is valid either
// way. With one, it points into the list and lasts until the next Build.
const CDeviceList::Adapter& CDeviceList::CurrentAdapter() const {
    static const Adapter kNoAdapter{};
    return selected_ ? adapters_[currentAdapter_] : kNoAdapter;
}

const CDeviceList::Device& CDeviceList::CurrentDevice() const {
    static const Device kNoDevice{};
    if (!selected_) return kNoDevice;
    const Adapter& adapter = adapters_[currentAdapter_];
    return adapter.devices[adapter.currentDevice];
}

const CDeviceList::Mode& CDeviceList::CurrentMode() const {
    static const Mode kNoMode{};
    if (!selected_) return kNoMode;
    const Device& device = CurrentDevice();
    return device.modes[device.currentMode];
}
