#include "RenderFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace rendertest;

namespace {

// The widget tree as the game builds it, drawn through the renderer's UI source: a panel over the
// middle of the screen with a label, the label laid out with the renderer's font metrics.
TEST_F(RenderTest, UiSystemWidgetsDrawOverTheScene) {
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    auto& ui = engine->AddSystem<bb::UiSystem>(*engine, glm::vec2(kWidth, kHeight));
    ui.SetTextMeasurer(renderer->Measurer());
    renderer->SetUiSource([&ui](bb::UiDrawList& out, glm::ivec2 size) {
        ui.SetScreenSize(glm::vec2(size));
        ui.Layout();
        ui.BuildDrawList(out);
    });
    bb::GameObject* canvas = engine->CreateObject("Canvas");
    canvas->AddComponent<bb::RectTransform>();
    canvas->AddComponent<bb::Canvas>();
    bb::GameObject* panel = engine->CreateObject("Panel", canvas);
    panel->AddComponent<bb::RectTransform>().SetSizeDelta({400, 400}); // canvas units: 720 x 1280
    panel->AddComponent<bb::Image>().SetColor({1, 0, 0, 1});
    bb::GameObject* label = engine->CreateObject("Label", panel);
    label->AddComponent<bb::RectTransform>().SetSizeDelta({380, 120});
    auto& text = label->AddComponent<bb::Text>();
    text.SetText("继续 Go");
    text.SetFontSize(80);
    text.SetColor({1, 1, 1, 1});
    text.SetAlignment(bb::TextAnchor::MiddleCenter);
    engine->StepHeadless();

    const bb::PixelImage img = Draw();
    EXPECT_TRUE(img.WritePng(std::string(BRAWLBOX_TEST_OUTPUT_DIR) + "/ui.png"));
    // 400 canvas units at a quarter scale: a 100-pixel square in the middle.
    EXPECT_TRUE(Reddish(img.At(kWidth / 2 - 45, kHeight / 2 - 45)));
    EXPECT_EQ(img.At(kWidth / 2 - 55, kHeight / 2 - 55), glm::u8vec4(0, 0, 0, 255));
    auto white = [](glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    EXPECT_GT(CountPixels(img, {kWidth / 2 - 48, kHeight / 2 - 15, 96, 30}, white), 40);
    EXPECT_EQ(CountPixels(img, {0, 0, kWidth, kHeight / 2 - 20}, white), 0);
}

// A world-space canvas stands in the scene: what is in front of it hides it.
TEST_F(RenderTest, WorldSpaceUiLayersAreDrawnInTheSceneWithDepth) {
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    AddMesh("Blocker", bb::Primitives::Box({1, 4, 1}), bb::Material::Create({0, 0, 1, 1}, false), {0.8f, 0, 3});
    renderer->SetUiSource([](bb::UiDrawList& list, glm::ivec2) {
        bb::UiDrawLayer layer;
        layer.worldSpace = true;
        // Canvas units are hundredths of a world unit, y down, the plane at z = 5.
        layer.toWorld = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5)), glm::vec3(0.01f, -0.01f, 1));
        list.layers.push_back(layer);
        bb::UiQuad q;
        q.position = {glm::vec2(-100, -100), glm::vec2(100, -100), glm::vec2(100, 100), glm::vec2(-100, 100)};
        q.colour = {1, 0, 0, 1};
        list.quads.push_back(q);
        list.items.push_back({bb::UiDrawItem::Kind::Quad, 0, 0});
    });
    const bb::PixelImage img = Draw();
    const bb::Camera& cam = *engine->FindComponent<bb::Camera>();
    auto at = [&](glm::vec3 p) {
        const glm::vec3 s = cam.WorldToScreenPoint(p, glm::vec2(kWidth, kHeight));
        return img.At(int(s.x), int(s.y));
    };
    EXPECT_TRUE(Reddish(at({-0.7f, 0.5f, 5})));
    EXPECT_EQ(at({0.8f, 0.5f, 3}), glm::u8vec4(0, 0, 255, 255));
}

} // namespace
