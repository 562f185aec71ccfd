/*
 * Opens real but hidden windows and checks their size and GL context, the pumping of SDL's event
 * queue, platform text entry, and a renderer drawing through the window's context. The fixture
 * first tries to open a window and skips the test where that fails, so a later failure to open one
 * counts as an error. Events are pushed to SDL's own queue and take effect when the window is
 * pumped.
 */
#include "engine/platform/Window.h"
#include "engine/core/Engine.h"
#include "engine/core/PointerEvent.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Opens a window with the given options, forcing it hidden. On failure it records a test failure
// and returns null, so callers must check the result before using it.
std::unique_ptr<bb::Window> OpenHidden(bb::WindowOptions o = {}) {
    o.hidden = true;
    try {
        return std::make_unique<bb::Window>(o);
    } catch (const bb::WindowError& e) {
        ADD_FAILURE() << e.what(); // the fixture already skipped machines with no context at all
        return nullptr;
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            bb::WindowOptions o;
            o.hidden = true;
            // The probe closes again at the end of this block, before the test opens its own
            // window.
            bb::Window probe(o);
        } catch (const bb::WindowError& e) {
            GTEST_SKIP() << "no GL context can be created here: " << e.what();
        }
    }
};

TEST_F(WindowTest, OpensPortraitWithAGl33Context) {
    auto w = OpenHidden();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Size(), glm::ivec2(540, 960));
    // High-DPI screens give more pixels than window units, never fewer.
    EXPECT_GE(w->DrawableSize().x, 540);
    EXPECT_GE(w->DrawableSize().y, 960);
    EXPECT_FALSE(w->VideoDriver().empty());
    const std::string gl = w->GlDescription();
    EXPECT_TRUE(gl.find("OpenGL") != std::string::npos || gl.find("ES") != std::string::npos) << gl;
    EXPECT_TRUE(w->Context()->Alive());
}

TEST_F(WindowTest, PumpsQueuedEventsIntoThePointerAndStopsOnQuit) {
    auto w = OpenHidden();
    ASSERT_TRUE(w);
    bb::PointerInput pointer;
    std::vector<bb::PointerEvent::Kind> seen;
    pointer.Subscribe([&](const bb::PointerEvent& e) { seen.push_back(e.kind); });
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 10;
    SDL_PushEvent(&e);
    // SDL copies an event when it is pushed, so the same struct can be changed and pushed again.
    // Button and position stay as they were.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    EXPECT_TRUE(w->PumpEvents(&pointer));
    EXPECT_EQ(seen, (std::vector<bb::PointerEvent::Kind>{bb::PointerEvent::Kind::Down, bb::PointerEvent::Kind::Up}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(w->PumpEvents(&pointer));
    EXPECT_TRUE(w->QuitRequested());
}

TEST_F(WindowTest, TheFocusedFieldTurnsPlatformTextEntryOnAndOff) {
    auto w = OpenHidden();
    ASSERT_TRUE(w);
    bb::TextInput text;
    // Starting or stopping the field does not reach SDL by itself; the next pump brings platform
    // text entry in line with it, so a pump comes before each check.
    w->PumpEvents(nullptr, &text);
    EXPECT_FALSE(SDL_IsTextInputActive());
    text.Start();
    w->PumpEvents(nullptr, &text);
    EXPECT_TRUE(SDL_IsTextInputActive());
    text.Stop();
    w->PumpEvents(nullptr, &text);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Tearing the window down first must not leave the renderer calling into a dead context.
TEST_F(WindowTest, ARendererOutlivingItsWindowDrawsNothingAndEndsQuietly) {
    auto w = OpenHidden();
    ASSERT_TRUE(w);
    bb::Engine engine;
    engine.CreateObject("Camera")->AddComponent<bb::Camera>();
    auto& renderer = engine.AddSystem<bb::Renderer>(engine, w->Context());
    // Kept past the window on purpose: the context object must still be there to answer that it is
    // no longer alive.
    auto context = w->Context();
    engine.StepHeadless(); // draws inside the frame
    EXPECT_EQ(renderer.LastStats().cameras, 1);
    w.reset();
    EXPECT_FALSE(context->Alive());
    engine.StepHeadless();
    EXPECT_TRUE(renderer.ReadPixels().Empty());
}

TEST_F(WindowTest, TheRendererDrawsEachEngineFrameAtTheDrawableSize) {
    bb::WindowOptions o;
    o.width = 120;
    o.height = 200;
    auto w = OpenHidden(o);
    ASSERT_TRUE(w);
    bb::Engine engine;
    engine.CreateObject("Camera")->AddComponent<bb::Camera>().SetBackgroundColor({1, 0, 0, 1});
    auto& renderer = engine.AddSystem<bb::Renderer>(engine, w->Context());
    engine.StepHeadless();
    const bb::PixelImage img = renderer.ReadPixels();
    EXPECT_EQ(img.Size(), w->DrawableSize());
    EXPECT_EQ(img.At(0, 0), glm::u8vec4(255, 0, 0, 255));
    renderer.SetRenderEachFrame(false);
    engine.FindComponent<bb::Camera>()->SetBackgroundColor({0, 1, 0, 1});
    engine.StepHeadless();
    // With drawing on each frame turned off, the step leaves the old picture in place: still red,
    // though the camera is now green.
    EXPECT_EQ(renderer.ReadPixels().At(0, 0), glm::u8vec4(255, 0, 0, 255));
}

} // namespace
