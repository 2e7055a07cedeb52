// The device-object cycle of the game application: states, camera and light after every device
// creation or reset; volatile resources before a reset; content when the device goes.

#include "game/GameApp.h"
#include "game/StageTimeline.h"
#include "platform/graphics/DeviceRecords.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Player.h"
#include "text/BitmapFont.h"

gfx::Result CGameApp::RestoreState() {
    // The two font calls are undone separately: ReleaseVolatile drops the buffers, ReleaseContent
    // the glyphs.
    if (font) {
        font->InitGlyphs(device.get());
        font->RestoreBuffers();
    }

    device->SetRenderState(gfx::RenderState::DitherEnable, 0);
    device->SetRenderState(gfx::RenderState::SpecularEnable, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetRenderState(gfx::RenderState::Ambient, 0x444444);
    // Scaled world matrices stretch the normals too; without renormalizing, lit brightness would
    // change with a model's scale.
    device->SetRenderState(gfx::RenderState::NormalizeNormals, 1);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::BlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);

    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TaTexture);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::TaDiffuse);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TopModulate);
    device->SetTextureStageState(0, gfx::TextureStageState::MinFilter, gfx::TexFilterLinear);
    device->SetTextureStageState(0, gfx::TextureStageState::MagFilter, gfx::TexFilterLinear);

    gfx::MatrixIdentity(&identity);

    // The title view; the play view is set when a game starts and is not restored after a reset.
    SetTitleCamera();

    gfx::Matrix projection;
    // Both sides are cast first because integer division would cut 800 / 600 to 1 instead of
    // 1.333. The back buffer height must not be zero.
    const float aspect = static_cast<float>(backBufferDesc.width) / static_cast<float>(backBufferDesc.height);
    // The angle is pi/4, or 45 degrees from top to bottom. From the title camera's height of 30,
    // about 2 * 30 * tan(22.5°) = 24.9 units fit vertically at y = 0. Anything nearer than 1 or
    // farther than 100 is clipped.
    gfx::MatrixPerspectiveFovLH(&projection, 0.7853982f, aspect, 1.0f, 100.0f);
    device->SetTransform(gfx::TransformType::Projection, projection);

    gfx::Material material;
    FillMaterial(&material, 1, 1, 1, 1);
    device->SetMaterial(material);
    gfx::Light light;
    FillLight(&light, gfx::LightType::Directional, 0, -1, 0);
    device->SetLight(0, light);
    // Storing a light is not enough: its slot must be enabled here and lighting switched on below
    // before it has any effect.
    device->LightEnable(0, true);
    device->SetRenderState(gfx::RenderState::Lighting, 1);
    return gfx::kOk;
}

gfx::Result CGameApp::ReleaseVolatile() {
    if (font) font->InvalidateBuffers();
    starField.ReleaseVolatile();
    if (CPlayer* player = Player()) {
        // The qualified name bypasses virtual dispatch and runs the CSceneFrame version, so the
        // next line's call is a separate step.
        player->CSceneFrame::ReleaseVolatile();
        player->ReleaseVolatile();
        player->ReleaseEffectsVolatile();
    }
    if (stage) stage->ReleaseFormationsVolatile();
    return gfx::kOk;
}

// Only device content goes; the font, player and stage objects themselves stay until Shutdown. The
// pointers are tested because Shutdown resets them, while the star field is a plain member and
// needs no test.
gfx::Result CGameApp::ReleaseContent() {
    if (font) font->DeleteGlyphs();
    starField.ReleaseContent();
    if (CPlayer* player = Player()) player->ReleaseContent();
    if (stage) {
        stage->ReleaseFormationsContent();
        stage->ReleaseFormationFrames();
    }
    return gfx::kOk;
}
