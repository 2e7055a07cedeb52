/*
 * Builds and tears down the game object, vets a graphics device, and holds the two cameras, the
 * picture states and the ranking menu hook. The constructor makes the font, stage and sound system
 * without touching the device; whatever needs one is left to the later overrides. The sound system
 * is also published through GameContext() as a raw pointer, which the destructor withdraws.
 * Shutdown frees the font and the stage but keeps the sound object.
 */
#include "game/GameApp.h"

#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "platform/graphics/MathUtil.h"
#include "ranking/ui/ImGuiRankingUi.h"
#include "scene/Player.h"
#include "scene/Random.h"
#include "sound/SoundSystem.h"
#include "text/BitmapFont.h"

namespace {

// Behaviour flags that ask for hardware or mixed vertex processing, and the vertex-processing
// capability those need.
constexpr uint32_t kHardwareVertexProcessing = 0x40;
constexpr uint32_t kMixedVertexProcessing = 0x80;
constexpr uint32_t kVertexCapsDirectionalLights = 0x08;

}  // namespace

CGameApp::CGameApp() : CGameApp(wnd::CreateSdlPlatform()) {}

CGameApp::CGameApp(wnd::Platform platform, CGameOptions gameOptions)
    : CAppShell(std::move(platform)), options(std::move(gameOptions)) {
    windowTitle = "Helixmere";
    useDepthBuffer = true;
    font = std::make_unique<CBitmapFont>("Arial", 12, CBitmapFont::kBold);
    stage = std::make_unique<CStageTimeline>();
    sound = std::make_unique<CSoundSystem>();
    // The window does not exist yet: the sound system is handed an empty handle.
    sound->window = GetWindow();
    // With sound off, the object still exists and is published below; only these two calls are
    // skipped.
    if (options.sound) {
        sound->Initialize();
        sound->LoadSounds();
    }
    GameContext().sound = sound.get();
    frameCounter = 0;
    gfx::MatrixIdentity(&identity);
    BestScore() = 0;
    scoreDialog = ScoreDialogState{};
    SharedRandom().SetClockSeed(options.seed);
}

CGameApp::~CGameApp() {
    // Cleared only while it still points at this game's sound system, so a pointer published by
    // another game object survives.
    if (GameContext().sound == sound.get()) GameContext().sound = nullptr;
}

// Null when the stage holds no player and after Shutdown has dropped the stage, so callers must
// test the result.
CPlayer* CGameApp::Player() const { return stage ? stage->player.get() : nullptr; }

gfx::Result CGameApp::AcceptDevice(const gfx::Caps& caps, uint32_t behaviour, gfx::Format) {
    // Behaviour 0x40 with caps 0x10 fails because bit 0x08 is missing; behaviour 0x20 passes
    // whatever the caps are.
    const bool hardwareVertices = (behaviour & (kHardwareVertexProcessing | kMixedVertexProcessing)) != 0;
    if (hardwareVertices && (caps.vertexProcessingCaps & kVertexCapsDirectionalLights) == 0) return gfx::kFail;
    return gfx::kOk;
}

gfx::Result CGameApp::PrepareScene() { return gfx::kOk; }

gfx::Result CGameApp::Shutdown() {
    // The object is not reset here: GameContext().sound would dangle, and the destructor's
    // comparison would no longer match it.
    if (sound) {
        sound->UnloadSounds();
        sound->CloseEngine();
        sound->Uninitialize();
    }
    if (stage) {
        stage->device = nullptr;
        stage->player.reset();
    }
    font.reset();
    stage.reset();
    starField.sprites.clear();
    return gfx::kOk;
}

void CGameApp::SetTitleCamera() {
    // The view runs straight down the y axis, so up has to be z; a y up vector would be parallel
    // to it and give no valid matrix.
    const gfx::Vector3 eye{0, 30, 0}, at{0, 0, 0}, up{0, 0, 1};
    gfx::Matrix view;
    gfx::MatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(gfx::TransformType::View, view);
}

void CGameApp::SetPlayCamera() {
    const gfx::Vector3 eye{0, 30, -6.5f}, at{0, 0, -1.5f}, up{0, 0.8f, 0.2f};
    gfx::Matrix view;
    gfx::MatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(gfx::TransformType::View, view);
}

void CGameApp::SetPictureStates() {
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::BlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    // Replaces the dim 0x444444 set by RestoreState; Render calls this every frame, before
    // anything is drawn.
    device->SetRenderState(gfx::RenderState::Ambient, 0xFFFFFFFF);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TaTexture);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::TaDiffuse);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TopModulate);
}

wnd::LResult CGameApp::HandleMessage(wnd::Window* window, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    if (message == wnd::WM_COMMAND) {
        rankingui::ImGuiRankingUi ui(Windows(), GetWindow(), &MessageBoxes());
        // A command that is not taken here falls through to the shell, like every other message.
        if (HandleRankingCommand(wnd::LoWord(wParam), scoreDialog, BestScore(), ui, rankingServices)) return 0;
    }
    return CAppShell::HandleMessage(window, message, wParam, lParam);
}
