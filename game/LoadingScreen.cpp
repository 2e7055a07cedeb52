// The loading picture, shown for one frame while the scene is built.

#include "game/GameApp.h"
#include "game/SceneQuads.h"
#include "platform/graphics/MathUtil.h"

void CGameApp::ShowLoadingScreen() {
    device->Clear(gfx::MakeArgb(0, 0, 0, 0), 1.0f, 0);
    if (gfx::Failed(device->BeginScene())) return;
    SetPictureStates();
    static constexpr Quad kLoading = LoadingQuad();
    CEffectSprite picture;
    picture.Create(device.get(), kLoading.data());
    gfx::MatrixTranslation(&picture.transform, -14, 0, -10.5f);
    picture.Draw(device.get(), textures.loading.get());
    device->EndScene();
    device->Present();
}
