#pragma once

// A shell with the game's window, menu and OpenGL device whose menu commands go to the ranking
// commands first, as the game's message handler sends them, with dialogs drawn over the window.

#include <cstdlib>
#include <memory>

#include "ranking/ui/ImGuiRankingUi.h"
#include "ranking/RankingCommands.h"
#include "shell/AppShell.h"

namespace rankingui {

class DialogShell : public CAppShell {
public:
    explicit DialogShell(RankingServices rankingServices)
        : CAppShell(MakePlatform()), services(std::move(rankingServices)) {
        // Not the game's title, so that tests looking for the game's window on a shared display
        // do not take this one.
        windowTitle = "Helixmere ranking dialogs";
    }

    gfx::Result Create() override {
        const gfx::Result r = CAppShell::Create();
        if (gfx::Failed(r)) return r;
        ui = std::make_unique<rankingui::ImGuiRankingUi>(Windows(), GetWindow(), &MessageBoxes());
        return Render();
    }

    // A dark blue picture for the dialogs to stand on.
    gfx::Result Render() override {
        gfx::Device* d = GetDevice();
        if (d == nullptr) return gfx::kOk;
        d->Clear(gfx::MakeArgb(0xFF, 0x10, 0x20, 0x48), 1.0f, 0);
        return gfx::kOk;
    }

    wnd::LResult HandleMessage(wnd::Window* w, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override {
        if (message == wnd::WM_COMMAND && ui &&
            HandleRankingCommand(wnd::LoWord(wParam), state, bestScore, *ui, services))
            return 0;
        return CAppShell::HandleMessage(w, message, wParam, lParam);
    }

    ScoreDialogState state;
    int32_t bestScore = 0;
    RankingServices services;
    std::unique_ptr<rankingui::ImGuiRankingUi> ui;

private:
    static wnd::Platform MakePlatform() {
        wnd::Platform platform = wnd::CreateSdlPlatform();
        // The software device's notice would wait for a person.
        platform.boxes = std::make_unique<wnd::RecordingMessageBoxes>();
        return platform;
    }
};

}  // namespace rankingui
