#pragma once

// The game application: the one application object, derived from the shell.

#include <cstdint>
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

protected:
    CGameOptions options;
};
