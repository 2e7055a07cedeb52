/*
 * Drives the application shell without a screen and records what it does, in order. The fixture
 * gives the application a platform of test parts, and a factory in that platform builds the
 * graphics object when the shell asks for it. Its devices, the clock and the application's own
 * steps append to one list of strings, so a test can compare their order across objects. Settings
 * made on the fixture are read when the factory runs, so they must be in place by then. The
 * platform owns its parts; the fixture keeps raw pointers that are good only while the owner
 * lives.
 */
#pragma once

// A shell on headless parts: a manual clock, the headless window system, recording message
// boxes and recording devices. Everything that matters for the frame order goes into one event
// log: the application's steps, the device's cooperative-level check, reset and present, and
// the timer's reads of the performance counter.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/RecordingDevice.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/RecordingGraphics.h"
#include "shell/AppShell.h"

namespace shelltest {

using EventLog = std::vector<std::string>;

// The clock of the shell: milliseconds for pacing, the counter for the timer (logged).
class LoggingClock final : public wnd::Clock {
public:
    // Both arguments are kept as references, so the manual clock and the log must outlive this
    // object.
    LoggingClock(wnd::ManualClock& inner, EventLog& log) : inner_(inner), log_(log) {}
    // Stays out of the log, so the number of pacing reads does not change the event list a test
    // expects.
    uint64_t Milliseconds() override { return inner_.Milliseconds(); }
    bool QueryPerformanceFrequency(int64_t* f) override { return inner_.QueryPerformanceFrequency(f); }
    int64_t QueryPerformanceCounter() override {
        log_.push_back("timer");
        return inner_.QueryPerformanceCounter();
    }

private:
    wnd::ManualClock& inner_;
    EventLog& log_;
};

// A recording device whose frame-level calls are also logged, with the frame counter at the call.
class LoggingDevice final : public gfx::Device {
public:
    // The frame counter comes as a callback and not as a number, because its value is needed anew
    // at each Present.
    LoggingDevice(const gfx::RecordingDeviceOptions& options, EventLog& log, std::function<int()> frameCounter)
        : inner(options), log_(log), frameCounter_(std::move(frameCounter)) {}

    // Public, so a test can reach the recording device behind the logged calls.
    gfx::RecordingDevice inner;

    gfx::Result TestCooperativeLevel() override {
        // Here and in the next two methods the entry is written before the call is passed on, so a
        // call that fails still shows up in its place.
        log_.push_back("TestCooperativeLevel");
        return inner.TestCooperativeLevel();
    }
    gfx::Result Reset() override {
        log_.push_back("Reset");
        return inner.Reset();
    }
    gfx::Result Present() override {
        // The counter is read before the inner device presents. With the counter at 7 on entry the
        // log gets "Present fc=7", whatever changes it afterwards.
        log_.push_back("Present fc=" + std::to_string(frameCounter_()));
        return inner.Present();
    }

    using R = gfx::Result;
    // From here on the calls go to the inner device with the same arguments and results and leave
    // no entry, so the log shows the order of frame steps and not the contents of a frame.
    R Clear(gfx::Color c, float z, uint32_t s) override { return inner.Clear(c, z, s); }
    R BeginScene() override { return inner.BeginScene(); }
    R EndScene() override { return inner.EndScene(); }
    R GetDeviceCaps(gfx::Caps* caps) const override { return inner.GetDeviceCaps(caps); }
    R GetBackBufferDesc(gfx::SurfaceDesc* d) const override { return inner.GetBackBufferDesc(d); }
    R SetRenderState(gfx::RenderState s, uint32_t v) override { return inner.SetRenderState(s, v); }
    R GetRenderState(gfx::RenderState s, uint32_t* v) const override { return inner.GetRenderState(s, v); }
    R SetTextureStageState(uint32_t st, gfx::TextureStageState s, uint32_t v) override {
        return inner.SetTextureStageState(st, s, v);
    }
    R GetTextureStageState(uint32_t st, gfx::TextureStageState s, uint32_t* v) const override {
        return inner.GetTextureStageState(st, s, v);
    }
    R SetTransform(gfx::TransformType t, const gfx::Matrix& m) override { return inner.SetTransform(t, m); }
    R GetTransform(gfx::TransformType t, gfx::Matrix* m) const override { return inner.GetTransform(t, m); }
    R SetLight(uint32_t i, const gfx::Light& l) override { return inner.SetLight(i, l); }
    R LightEnable(uint32_t i, bool e) override { return inner.LightEnable(i, e); }
    R SetMaterial(const gfx::Material& m) override { return inner.SetMaterial(m); }
    R GetMaterial(gfx::Material* m) const override { return inner.GetMaterial(m); }
    R SetTexture(uint32_t st, gfx::Texture* t) override { return inner.SetTexture(st, t); }
    R BeginStateBlock() override { return inner.BeginStateBlock(); }
    R EndStateBlock(uint32_t* h) override { return inner.EndStateBlock(h); }
    R ApplyStateBlock(uint32_t h) override { return inner.ApplyStateBlock(h); }
    R CaptureStateBlock(uint32_t h) override { return inner.CaptureStateBlock(h); }
    R DeleteStateBlock(uint32_t h) override { return inner.DeleteStateBlock(h); }
    R CreateTexture(uint32_t w, uint32_t h, uint32_t l, uint32_t u, gfx::Format f, gfx::Pool p,
                    std::shared_ptr<gfx::Texture>* t) override {
        return inner.CreateTexture(w, h, l, u, f, p, t);
    }
    R CreateVertexBuffer(uint32_t l, uint32_t u, uint32_t fvf, gfx::Pool p,
                         std::shared_ptr<gfx::VertexBuffer>* b) override {
        return inner.CreateVertexBuffer(l, u, fvf, p, b);
    }
    R CreateIndexBuffer(uint32_t l, uint32_t u, gfx::Format f, gfx::Pool p,
                        std::shared_ptr<gfx::IndexBuffer>* b) override {
        return inner.CreateIndexBuffer(l, u, f, p, b);
    }
    R CreateVertexShader(const uint32_t* d, std::string_view s, uint32_t* h, uint32_t u) override {
        return inner.CreateVertexShader(d, s, h, u);
    }
    R DeleteVertexShader(uint32_t h) override { return inner.DeleteVertexShader(h); }
    R SetVertexShader(uint32_t v) override { return inner.SetVertexShader(v); }
    R SetVertexShaderConstant(uint32_t r, const void* d, uint32_t c) override {
        return inner.SetVertexShaderConstant(r, d, c);
    }
    R SetStreamSource(uint32_t s, gfx::VertexBuffer* b, uint32_t st) override {
        return inner.SetStreamSource(s, b, st);
    }
    R SetIndices(gfx::IndexBuffer* b, uint32_t base) override { return inner.SetIndices(b, base); }
    R DrawPrimitive(gfx::PrimitiveType t, uint32_t s, uint32_t c) override { return inner.DrawPrimitive(t, s, c); }
    R DrawIndexedPrimitive(gfx::PrimitiveType t, uint32_t mi, uint32_t nv, uint32_t si, uint32_t pc) override {
        return inner.DrawIndexedPrimitive(t, mi, nv, si, pc);
    }

private:
    EventLog& log_;
    std::function<int()> frameCounter_;
};

// Makes logging devices; per device type a creation result.
class TestGraphics final : public wnd::GraphicsInterface {
public:
    TestGraphics(EventLog& log, std::function<int()> frameCounter)
        : log_(log), frameCounter_(std::move(frameCounter)) {}

    const gfx::AdapterEnumeration& Adapters() const override { return adapters; }
    // The attempt is logged before its result is chosen. If halResult is a failure and the caller
    // then tries the reference device, the log holds "CreateDevice HAL" followed by "CreateDevice
    // REF". A type other than DeviceHal counts as REF and gets refResult.
    gfx::Result CreateDevice(uint32_t, gfx::DeviceType type, wnd::Window*, uint32_t, const wnd::PresentParameters& pp,
                             std::unique_ptr<gfx::Device>* device) override {
        log_.push_back(type == gfx::DeviceHal ? "CreateDevice HAL" : "CreateDevice REF");
        // Stored before the result is looked at, so a test can check the parameters of a refused
        // attempt too.
        lastParameters = pp;
        const gfx::Result r = type == gfx::DeviceHal ? halResult : refResult;
        // A refusal leaves both the caller's pointer and last as they were.
        if (gfx::Failed(r)) return r;
        gfx::RecordingDeviceOptions options;
        // The recording device gets the back buffer size that the shell asked for.
        options.backBufferWidth = pp.backBufferWidth;
        options.backBufferHeight = pp.backBufferHeight;
        auto made = std::make_unique<LoggingDevice>(options, log_, frameCounter_);
        // Taken before the move below, which hands the ownership to the caller.
        last = made.get();
        *device = std::move(made);
        return gfx::kOk;
    }

    wnd::FixedAdapterEnumeration adapters;
    gfx::Result halResult = gfx::kOk;
    gfx::Result refResult = gfx::kOk;
    LoggingDevice* last = nullptr;
    wnd::PresentParameters lastParameters;

private:
    EventLog& log_;
    std::function<int()> frameCounter_;
};

// The application: every overridable step is logged (with the frame counter where it matters)
// and can be made to fail.
class TestApp final : public CAppShell {
public:
    // The title is set in the constructor because Create makes the window with it.
    explicit TestApp(wnd::Platform platform, EventLog& log) : CAppShell(std::move(platform)), log_(log) {
        windowTitle = "Helixmere";
    }

    gfx::Result RestoreState() override { return Step("RestoreState", restoreResult); }
    gfx::Result LoadContent() override { return Step("LoadContent", loadResult); }
    gfx::Result Tick() override {
        // An empty std::function would throw when called, hence the test. Whatever it logs comes
        // before this tick's own entry, and the counter in that entry is read after it has run.
        if (duringTick) duringTick();
        return Step("Tick fc=" + std::to_string(frameCounter), tickResult);
    }
    gfx::Result Render() override { return Step("Render fc=" + std::to_string(frameCounter), renderResult); }
    // The three clean-up steps have no result to set; they answer kOk.
    gfx::Result ReleaseVolatile() override { return Step("ReleaseVolatile", gfx::kOk); }
    gfx::Result ReleaseContent() override { return Step("ReleaseContent", gfx::kOk); }
    gfx::Result Shutdown() override { return Step("Shutdown", gfx::kOk); }

    // Queries the shell's own timer, not a separate one, so a test sees the same timer state as
    // the frame loop.
    double Timer(int command) { return timer.Query(command); }
    const wnd::PresentParameters& Parameters() const { return presentParameters; }

    // Read at each call, so a test can change a result between frames and make a later step fail.
    gfx::Result restoreResult = gfx::kOk;
    gfx::Result loadResult = gfx::kOk;
    gfx::Result tickResult = gfx::kOk;
    gfx::Result renderResult = gfx::kOk;
    // Runs inside Tick, before it answers (a loop of the tick's own, say).
    std::function<void()> duringTick;

private:
    // Logs first and then answers, so a step made to fail is still in the log. The caller has
    // already built the text, which fixes the frame counter at the moment of the call.
    gfx::Result Step(const std::string& what, gfx::Result result) {
        log_.push_back(what);
        return result;
    }
    EventLog& log_;
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        wnd::Platform platform;
        // The window system and the shell's clock below share one manual clock, so both see the
        // same time.
        auto windowSystem = std::make_unique<wnd::HeadlessWindowSystem>(&clock);
        // The raw pointer must be taken while the unique_ptr still holds the object; after the
        // move into the platform it is null.
        windows = windowSystem.get();
        auto messageBoxes = std::make_unique<wnd::RecordingMessageBoxes>();
        boxes = messageBoxes.get();
        platform.windows = std::move(windowSystem);
        platform.boxes = std::move(messageBoxes);
        platform.clock = std::make_unique<LoggingClock>(clock, log);
        // Runs only when the shell asks for graphics, not here. That is why a test can still
        // change noGraphics, the adapters and the results after the fixture is constructed.
        platform.createGraphics = [this]() -> std::unique_ptr<wnd::GraphicsInterface> {
            if (noGraphics) return nullptr;
            // The inner callback looks up app when it is called. At this point of the constructor
            // app is still null, so its value must not be captured instead.
            auto g = std::make_unique<TestGraphics>(log, [this] { return app->FrameCounter(); });
            g->adapters = adapters;
            g->halResult = halResult;
            g->refResult = refResult;
            graphics = g.get();
            return g;
        };
        app = std::make_unique<TestApp>(std::move(platform), log);
    }

    // Creates the application and forgets the log of start-up.
    void CreateAndClearLog() {
        // A failed ASSERT returns from this helper only: the log is then kept, and the calling
        // test goes on.
        ASSERT_EQ(app->Create(), gfx::kOk);
        log.clear();
    }

    // Runs the loop until `frames` frames were presented (then closes the window), or until the
    // loop ends by itself. Returns Run's result.
    int32_t RunFrames(int frames) {
        int presented = 0;
        // The close is posted, not sent, so the loop takes it from the queue after the observer
        // has returned. The test for equality posts it once: with frames = 3 the third call posts
        // and a fourth would not. With frames = 0 it is not posted, and the loop has to end by
        // itself.
        app->SetFrameObserver([this, frames, &presented] {
            if (++presented == frames) windows->PostMessage(app->GetWindow(), wnd::WM_CLOSE, 0, 0);
        });
        const int32_t result = app->Run();
        // The observer refers to the local counter, so it must be removed before this function
        // returns.
        app->SetFrameObserver(nullptr);
        return result;
    }

    // The device made last; valid until the device is released (the window closes).
    LoggingDevice& Device() { return *graphics->last; }

    // The log and the clock are declared before app, so they are destroyed after it and the
    // references held by its parts stay valid.
    EventLog log;
    wnd::ManualClock clock;
    wnd::HeadlessWindowSystem* windows = nullptr;
    wnd::RecordingMessageBoxes* boxes = nullptr;
    // Null until the factory has made a graphics object.
    TestGraphics* graphics = nullptr;
    std::unique_ptr<TestApp> app;

    // Set before Create.
    bool noGraphics = false;
    wnd::FixedAdapterEnumeration adapters;
    // Copied into the graphics object when it is made; a later change here does not reach that
    // object.
    gfx::Result halResult = gfx::kOk;
    gfx::Result refResult = gfx::kOk;
};

}  // namespace shelltest
