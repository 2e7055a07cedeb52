#include "game/GameApp.h"

CGameApp::CGameApp() : CGameApp(wnd::CreateSdlPlatform()) {}

CGameApp::CGameApp(wnd::Platform platform, CGameOptions gameOptions)
    : CAppShell(std::move(platform)), options(std::move(gameOptions)) {
    windowTitle = "Helixmere";
    useDepthBuffer = true;
    frameCounter = 0;
}

gfx::Result CGameApp::Tick() { return gfx::kOk; }

gfx::Result CGameApp::Render() {
    device->Clear(gfx::MakeArgb(0, 0, 0, 0), 1.0f, 0);
    if (gfx::Succeeded(device->BeginScene())) device->EndScene();
    return gfx::kOk;
}

void CGameApp::WriteTrace(CTraceWriter& writer, const CTraceOptions&) const {
    writer.Field("fc", frameCounter);
}
