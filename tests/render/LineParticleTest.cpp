/*
 * Renders lines and particle bursts offscreen and checks the result by sampling or counting
 * pixels. Each test places a camera, sets up one component and draws; black backgrounds let simple
 * channel thresholds tell the drawn shape apart. The line tests cover colour blending, disabling
 * and local space, and the burst test steps the engine to compare a playing burst with a finished
 * one.
 */
#include "RenderFixture.h"

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleBurst.h"

using namespace rendertest;

namespace {

// The aim arc: 13 points across the view, red at the start and blue at the end.
TEST_F(RenderTest, LineDrawsFromStartColourToEndColour) {
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    bb::GameObject* o = engine->CreateObject("Arc");
    auto& line = o->AddComponent<bb::LineRenderer>();
    line.SetPositionCount(13);
    for (int i = 0; i < 13; ++i) {
        const float t = i / 12.0f;
        // The ends sit at y = -0.5 and the middle point (t = 0.5) at x = 0, y = 1.
        line.SetPosition(i, {-1.5f + 3.0f * t, 1.5f * std::sin(t * 3.14159f) - 0.5f, 6});
    }
    line.SetWidth(0.3f, 0.3f);
    line.SetColors({1, 0, 0, 1}, {0, 0, 1, 1});
    const bb::PixelImage img = Draw();
    const bb::Camera& cam = *engine->FindComponent<bb::Camera>();
    auto at = [&](glm::vec3 p) {
        const glm::vec3 s = cam.WorldToScreenPoint(p, glm::vec2(kWidth, kHeight));
        EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x < kWidth && s.y < kHeight);
        // EXPECT_TRUE does not stop the test, so the clamp keeps the read inside the image even
        // after a failure.
        return img.At(std::clamp(int(s.x), 0, kWidth - 1), std::clamp(int(s.y), 0, kHeight - 1));
    };
    // Sampled slightly inward, because a pixel right at the line's end could fall on the
    // background.
    const glm::u8vec4 start = at(line.GetPosition(0) + glm::vec3(0.05f, 0, 0));
    const glm::u8vec4 end = at(line.GetPosition(12) - glm::vec3(0.05f, 0, 0));
    const glm::u8vec4 middle = at(line.GetPosition(6));
    EXPECT_GT(start.r, 200);
    EXPECT_LT(start.b, 60);
    EXPECT_GT(end.b, 200);
    EXPECT_LT(end.r, 60);
    // Point 6 of 0 to 12 is halfway, so red and blue should each be near half of 255.
    EXPECT_NEAR(middle.r, 128, 25);
    EXPECT_NEAR(middle.b, 128, 25);
    // Nothing below the arc's ends.
    EXPECT_EQ(at({0, -2, 6}), glm::u8vec4(0, 0, 0, 255));

    line.SetEnabled(false);
    EXPECT_EQ(CountPixels(Draw(), {0, 0, kWidth, kHeight}, [](glm::u8vec4 p) { return p.r > 0 || p.b > 0; }), 0);
    line.SetEnabled(true);
    // A single point has no segment to draw.
    line.SetPositionCount(1);
    EXPECT_EQ(CountPixels(Draw(), {0, 0, kWidth, kHeight}, [](glm::u8vec4 p) { return p.r > 0 || p.b > 0; }), 0);
}

TEST_F(RenderTest, LocalSpaceLinesFollowTheirObject) {
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    bb::GameObject* o = engine->CreateObject("Line");
    auto& line = o->AddComponent<bb::LineRenderer>();
    line.SetUseWorldSpace(false);
    // With the object at x = -1.5 the line spans -2 to -1, wholly in the left half; read as world
    // positions it would straddle the middle.
    line.SetPositions({{-0.5f, 0, 0}, {0.5f, 0, 0}});
    line.SetWidth(0.5f, 0.5f);
    line.SetColors({0, 1, 0, 1}, {0, 1, 0, 1});
    o->transform().SetPosition({-1.5f, 0, 6});
    auto green = [](glm::u8vec4 p) { return p.g > 200; };
    const bb::PixelImage img = Draw();
    EXPECT_GT(CountPixels(img, {0, 0, kWidth / 2, kHeight}, green), 50);
    EXPECT_EQ(CountPixels(img, {kWidth / 2, 0, kWidth / 2, kHeight}, green), 0);
}

TEST_F(RenderTest, ParticleBurstDrawsWhilePlayingAndIsGoneAfter) {
    AddCamera({0, 0, -8}, {0, 0, 1}, {0, 0, 0, 1});
    bb::GameObject* o = engine->CreateObject("Burst");
    bb::ParticleBurst::Settings s;
    s.count = 40;
    s.spreadDegrees = 180;
    s.gravity = 0;
    s.startColor = {1, 0.8f, 0.2f, 1};
    // Equal start and end colours keep the brightness threshold valid at any age of the particles.
    s.endColor = {1, 0.8f, 0.2f, 1};
    s.lifetime = 1.0f;
    s.lifetimeJitter = 0;
    o->AddComponent<bb::ParticleBurst>(s);
    auto lit = [](glm::u8vec4 p) { return p.r > 60; };
    engine->StepHeadless();
    for (int i = 0; i < 5; ++i)
        engine->StepHeadless();
    EXPECT_GT(CountPixels(Draw(), {0, 0, kWidth, kHeight}, lit), 100);
    // Without jitter all particles share the one second lifetime, so these steps must carry the
    // burst past its end.
    for (int i = 0; i < 50; ++i)
        engine->StepHeadless();
    EXPECT_EQ(CountPixels(Draw(), {0, 0, kWidth, kHeight}, lit), 0);
}

} // namespace
