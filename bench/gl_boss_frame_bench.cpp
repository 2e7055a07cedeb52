// What the OpenGL device costs for the busiest frames of the stage: the full-stage replay
// (tests/replay/full_stage.keys, invincible) is played on the OpenGL device offscreen, and the
// time spent inside the device's calls during frames 6,000-7,199 (the boss fight), up to a
// finished picture, is taken per frame. Earlier frames run the game's rules and keep the
// device's state and resources, but their clears, draws and presents are not sent on.
//
// Mesa's software rasteriser draws on the calling thread, as the game configures it, unless
// LP_NUM_THREADS is set: `LP_NUM_THREADS=4 bench_gl_boss_frame_bench` measures it with threads.
// Run from the repository root (the game reads data/ under the working directory).
//
// Prints: frame_ms (median over the frames), its 10th and 90th percentiles and maximum, and the
// most draws a frame made.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bench/BenchSupport.h"
#include "game/GameApp.h"
#include "platform/graphics/GlDevice.h"
#include "platform/window/GlGraphics.h"
#include "game/ScriptedRun.h"
#include "platform/window/KeyScript.h"

namespace {

constexpr int64_t kFirstFrame = 6000, kEndFrame = 7200;
constexpr int64_t kWarmFrames = 20;  // drawn frames that build most of the driver's shaders

// For slow profilers: HELIXMERE_BENCH_GL_FROM=F starts the drawn frames at F (6,000 to 7,199)
// and HELIXMERE_BENCH_GL_FRAMES=N draws only N of them.
int64_t Setting(const char* name, int64_t otherwise, int64_t low, int64_t high) {
    const char* text = std::getenv(name);
    const long long value = text ? std::atoll(text) : 0;
    return value >= low && value <= high ? value : otherwise;
}

using Clock = std::chrono::steady_clock;

class TimedDevice;
gfx::Result SteadyPresent(TimedDevice& device);

// Forwards every call to the OpenGL device and drops the picture's calls (clears, draws and
// presents) while `drawing` is false. The time inside those calls is added up: state calls only
// keep the state for them (neither version of the device sends GL anything there), and the
// present waits for the finished picture.
class TimedDevice final : public gfx::Device {
public:
    explicit TimedDevice(std::unique_ptr<gfx::Device> inner) : inner_(std::move(inner)) {
        gl_ = dynamic_cast<gfx::GlDevice*>(inner_.get());
    }

    bool drawing = false;
    double seconds = 0;  // inside the device since the last reset
    int draws = 0;

    template <typename F>
    gfx::Result Timed(F&& call) {
        const auto start = Clock::now();
        const gfx::Result r = call();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        return r;
    }

    gfx::Result Clear(gfx::Color c, float z, uint32_t s) override {
        return drawing ? Timed([&] { return inner_->Clear(c, z, s); }) : gfx::kOk;
    }
    gfx::Result BeginScene() override { return inner_->BeginScene(); }
    gfx::Result EndScene() override { return inner_->EndScene(); }
    gfx::Result Present() override {
        if (!drawing) return gfx::kOk;
        return Timed([&] { return steady ? SteadyPresent(*this) : FinishedPresent(); });
    }
    // Presents and waits for the finished picture.
    gfx::Result FinishedPresent() {
        const gfx::Result r = inner_->Present();
        if (gl_) gl_->Finish();
        return r;
    }
    // Whether this frame is past the first drawn ones, which build most of the driver's shaders:
    // its present goes through SteadyPresent, for a profiler to count alone.
    bool steady = false;
    gfx::Result TestCooperativeLevel() override { return inner_->TestCooperativeLevel(); }
    gfx::Result Reset() override { return inner_->Reset(); }
    gfx::Result GetDeviceCaps(gfx::Caps* caps) const override { return inner_->GetDeviceCaps(caps); }
    gfx::Result GetBackBufferDesc(gfx::SurfaceDesc* d) const override { return inner_->GetBackBufferDesc(d); }
    gfx::Result SetRenderState(gfx::RenderState s, uint32_t v) override { return inner_->SetRenderState(s, v); }
    gfx::Result GetRenderState(gfx::RenderState s, uint32_t* v) const override { return inner_->GetRenderState(s, v); }
    gfx::Result SetTextureStageState(uint32_t stage, gfx::TextureStageState s, uint32_t v) override {
        return inner_->SetTextureStageState(stage, s, v);
    }
    gfx::Result GetTextureStageState(uint32_t stage, gfx::TextureStageState s, uint32_t* v) const override {
        return inner_->GetTextureStageState(stage, s, v);
    }
    gfx::Result SetTransform(gfx::TransformType t, const gfx::Matrix& m) override { return inner_->SetTransform(t, m); }
    gfx::Result GetTransform(gfx::TransformType t, gfx::Matrix* m) const override { return inner_->GetTransform(t, m); }
    gfx::Result SetLight(uint32_t i, const gfx::Light& l) override { return inner_->SetLight(i, l); }
    gfx::Result LightEnable(uint32_t i, bool e) override { return inner_->LightEnable(i, e); }
    gfx::Result SetMaterial(const gfx::Material& m) override { return inner_->SetMaterial(m); }
    gfx::Result GetMaterial(gfx::Material* m) const override { return inner_->GetMaterial(m); }
    gfx::Result SetTexture(uint32_t stage, gfx::Texture* t) override { return inner_->SetTexture(stage, t); }
    gfx::Result BeginStateBlock() override { return inner_->BeginStateBlock(); }
    gfx::Result EndStateBlock(uint32_t* h) override { return inner_->EndStateBlock(h); }
    gfx::Result ApplyStateBlock(uint32_t h) override { return inner_->ApplyStateBlock(h); }
    gfx::Result CaptureStateBlock(uint32_t h) override { return inner_->CaptureStateBlock(h); }
    gfx::Result DeleteStateBlock(uint32_t h) override { return inner_->DeleteStateBlock(h); }
    gfx::Result CreateTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, gfx::Format f, gfx::Pool p,
                              std::shared_ptr<gfx::Texture>* t) override {
        return inner_->CreateTexture(w, h, levels, usage, f, p, t);
    }
    gfx::Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, gfx::Pool p,
                                   std::shared_ptr<gfx::VertexBuffer>* b) override {
        return inner_->CreateVertexBuffer(length, usage, fvf, p, b);
    }
    gfx::Result CreateIndexBuffer(uint32_t length, uint32_t usage, gfx::Format f, gfx::Pool p,
                                  std::shared_ptr<gfx::IndexBuffer>* b) override {
        return inner_->CreateIndexBuffer(length, usage, f, p, b);
    }
    gfx::Result CreateVertexShader(const uint32_t* declaration, std::string_view source, uint32_t* handle,
                                   uint32_t usage) override {
        return inner_->CreateVertexShader(declaration, source, handle, usage);
    }
    gfx::Result DeleteVertexShader(uint32_t h) override { return inner_->DeleteVertexShader(h); }
    gfx::Result SetVertexShader(uint32_t v) override { return inner_->SetVertexShader(v); }
    gfx::Result SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) override {
        return inner_->SetVertexShaderConstant(reg, data, count);
    }
    gfx::Result SetStreamSource(uint32_t s, gfx::VertexBuffer* b, uint32_t stride) override {
        return inner_->SetStreamSource(s, b, stride);
    }
    gfx::Result SetIndices(gfx::IndexBuffer* b, uint32_t base) override { return inner_->SetIndices(b, base); }
    gfx::Result DrawPrimitive(gfx::PrimitiveType t, uint32_t start, uint32_t count) override {
        if (!drawing) return gfx::kOk;
        ++draws;
        return Timed([&] { return inner_->DrawPrimitive(t, start, count); });
    }
    gfx::Result DrawIndexedPrimitive(gfx::PrimitiveType t, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                     uint32_t count) override {
        if (!drawing) return gfx::kOk;
        ++draws;
        return Timed([&] { return inner_->DrawIndexedPrimitive(t, minIndex, numVertices, startIndex, count); });
    }

    // Draws the OpenGL device sent to GL so far (merged draws count once).
    uint64_t GlDrawCount() const { return gl_ ? gl_->GlDrawCount() : 0; }
    // Draws the OpenGL device left out, as lying wholly outside the view.
    uint64_t DroppedDrawCount() const { return gl_ ? gl_->DroppedDrawCount() : 0; }

private:
    std::unique_ptr<gfx::Device> inner_;
    gfx::GlDevice* gl_ = nullptr;
};

// The present of a frame past the first ones drawn, kept apart for profilers
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*SteadyPresent*').
[[gnu::noinline]] gfx::Result SteadyPresent(TimedDevice& device) { return device.FinishedPresent(); }

// The OpenGL graphics interface with its devices wrapped in TimedDevice.
class TimedGraphics final : public wnd::GraphicsInterface {
public:
    explicit TimedGraphics(TimedDevice** made) : inner_(wnd::CreateGlGraphicsInterface()), made_(made) {
        if (!inner_) throw std::runtime_error("no OpenGL (SDL video does not start)");
    }
    const gfx::AdapterEnumeration& Adapters() const override { return inner_->Adapters(); }
    gfx::Result CreateDevice(uint32_t ordinal, gfx::DeviceType type, wnd::Window* focus, uint32_t flags,
                             const wnd::PresentParameters& parameters, std::unique_ptr<gfx::Device>* device) override {
        std::unique_ptr<gfx::Device> inner;
        const gfx::Result r = inner_->CreateDevice(ordinal, type, focus, flags, parameters, &inner);
        if (gfx::Failed(r)) return r;
        auto timed = std::make_unique<TimedDevice>(std::move(inner));
        *made_ = timed.get();
        *device = std::move(timed);
        return r;
    }

private:
    std::unique_ptr<wnd::GraphicsInterface> inner_;
    TimedDevice** made_;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

void BM_GlBossFrame(benchmark::State& state) {
    if (!benchsupport::EnterDataRoot()) {
        state.SkipWithError("no data/ directory: run from the repository root");
        return;
    }
    setenv("LP_NUM_THREADS", "0", 0);  // as the game configures Mesa, unless given
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    wnd::KeyScript script;
    std::string error;
    if (!benchsupport::ReadReplayKeys(&script, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }

    std::vector<double> frameMs;
    int mostDraws = 0;
    uint64_t mostGlDraws = 0;
    uint64_t droppedDraws = 0;
    for (auto _ : state) {
        uint64_t glDrawsBefore = 0;
        TimedDevice* device = nullptr;
        CScriptedRun run([&device] { return std::make_unique<TimedGraphics>(&device); },
                         benchsupport::BenchGameOptions());
        run.script = &script;
        const int64_t firstFrame = Setting("HELIXMERE_BENCH_GL_FROM", kFirstFrame, kFirstFrame, kEndFrame - 1);
        const int64_t endFrame =
            firstFrame + Setting("HELIXMERE_BENCH_GL_FRAMES", kEndFrame - firstFrame, 1, kEndFrame - firstFrame);
        run.frames = endFrame;
        run.beforeFrame = [&](int64_t frame) {
            if (device == nullptr) return;
            device->drawing = frame >= firstFrame && frame < endFrame;
            device->steady = frame >= firstFrame + kWarmFrames;
            device->seconds = 0;
            device->draws = 0;
        };
        if (gfx::Failed(run.Create()) || device == nullptr) {
            state.SkipWithError("the game does not start on the OpenGL device");
            return;
        }
        run.afterFrame = [&](int64_t) {
            if (!device->drawing) return;
            frameMs.push_back(device->seconds * 1e3);
            mostDraws = std::max(mostDraws, device->draws);
            const uint64_t sent = device->GlDrawCount();
            mostGlDraws = std::max(mostGlDraws, sent - glDrawsBefore);
            glDrawsBefore = sent;
        };
        run.Play();
        droppedDraws += device->DroppedDrawCount();
    }
    state.counters["frame_ms"] = Percentile(frameMs, 0.5);
    state.counters["frame_ms_p10"] = Percentile(frameMs, 0.1);
    state.counters["frame_ms_p90"] = Percentile(frameMs, 0.9);
    state.counters["frame_ms_max"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["most_draws"] = mostDraws;
    state.counters["most_gl_draws"] = static_cast<double>(mostGlDraws);
    state.counters["frames"] = static_cast<double>(frameMs.size());
    state.counters["dropped_draws_per_frame"] =
        frameMs.empty() ? 0 : static_cast<double>(droppedDraws) / static_cast<double>(frameMs.size());
}
BENCHMARK(BM_GlBossFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
