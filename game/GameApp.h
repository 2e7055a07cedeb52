#pragma once

// The game application: the one application object, derived from the shell.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/AppShell.h"
#include "shell/TraceWriter.h"

// Settings the simulator gives the game; the game binary runs with the defaults.
struct CGameOptions {
    std::string dataDir;                 // empty: the normal data-file search
    std::optional<uint32_t> seed;        // replaces the clock when the star field is seeded
    bool invincible = false;             // hit points restored after every tick (simulator only)
};

class CGameApp : public CAppShell {
public:
    // The game on the SDL + OpenGL platform.
    CGameApp();
    explicit CGameApp(wnd::Platform platform, CGameOptions options = {});

    gfx::Result Tick() override;
    gfx::Result Render() override;

    // Writes this frame's trace fields (after "frame") into the open trace object.
    void WriteTrace(CTraceWriter& writer, const CTraceOptions& options) const;

    // Called on every iteration of the title screen before the space bar is read (the simulator
    // sets its keys there); returning false makes the title screen quit as if the window closed.
    void SetTitleObserver(std::function<bool()> observer) { titleObserver = std::move(observer); }

protected:
    CGameOptions options;
    std::function<bool()> titleObserver;
};
