#include "UiTestKit.h"

#include <functional>

using namespace bb;

namespace {

void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.Max().x, max.x, 1e-3f);
    EXPECT_NEAR(r.Max().y, max.y, 1e-3f);
}

} // namespace

// One layout of a 720x1280 design, laid on windows of other sizes. Expected rectangles are in
// window pixels (origin top-left): the design scaled by the window/reference ratio.
TEST_F(UiTest, AnchoredRectanglesScaleWithTheWindow) {
    auto* canvas = NewCanvas("Canvas");
    auto* topLeft = Element("TopLeft", canvas, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50});
    auto* stretch = Element("Stretch", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    auto* centre = Element("Centre", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {200, 80});
    auto* corner = Element("Corner", canvas, {1, 0}, {1, 0}, {1, 0}, {-16, 16}, {64, 64});
    // A child laid against its parent's corner, not the canvas.
    auto* inCentre = Element("InCentre", centre, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {20, 20});

    struct Case {
        glm::vec2 window;
        float scale;
        glm::vec2 offset; // where the 720x1280 design starts when the window's shape differs
    };
    const Case cases[] = {
        {{720, 1280}, 1.0f, {0, 0}},
        {{540, 960}, 0.75f, {0, 0}},
        {{1080, 1920}, 1.5f, {0, 0}},
    };
    for (const auto& c : cases) {
        ui.SetScreenSize(c.window);
        const std::string at = std::to_string(int(c.window.x)) + "x" + std::to_string(int(c.window.y));
        const float s = c.scale;
        EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), s) << at;
        ExpectRect(ui.ScreenRect(*topLeft), glm::vec2(20, 30) * s, glm::vec2(120, 80) * s, "top-left " + at);
        ExpectRect(ui.ScreenRect(*stretch), glm::vec2(10, 10) * s, glm::vec2(710, 1270) * s, "stretch " + at);
        ExpectRect(ui.ScreenRect(*centre), glm::vec2(260, 800) * s, glm::vec2(460, 880) * s, "centre " + at);
        ExpectRect(ui.ScreenRect(*corner), glm::vec2(640, 1200) * s, glm::vec2(704, 1264) * s, "corner " + at);
        ExpectRect(ui.ScreenRect(*inCentre), glm::vec2(430, 810) * s, glm::vec2(450, 830) * s, "child " + at);
    }
}

TEST_F(UiTest, AWindowOfAnotherShapeKeepsEdgesOnTheEdges) {
    // Landscape 1920x1080 with the half-way match: scale sqrt(1920/720 * 1080/1280) = 1.5, so the
    // canvas is 1280x720 units; anchored edges follow the window, the centre stays centred.
    auto* canvas = NewCanvas("Canvas");
    auto* topLeft = Element("TopLeft", canvas, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50});
    auto* stretch = Element("Stretch", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    auto* centre = Element("Centre", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {200, 80});
    ui.SetScreenSize({1920, 1080});
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 1.5f);
    ExpectRect(ui.ScreenRect(*topLeft), {30, 45}, {180, 120}, "top-left");
    ExpectRect(ui.ScreenRect(*stretch), {15, 15}, {1905, 1065}, "stretch");
    ExpectRect(ui.ScreenRect(*centre), {810, 780}, {1110, 900}, "centre");

    // Matching the width only: 1920/720 = 2.667 pixels per unit.
    canvas->GetComponent<Canvas>()->SetMatchWidthOrHeight(0.0f);
    ui.Layout();
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(), 1920.0f / 720.0f, 1e-5f);
    ExpectRect(ui.ScreenRect(*stretch), glm::vec2(10) * (1920.0f / 720.0f),
               glm::vec2(1920, 1080) - glm::vec2(10) * (1920.0f / 720.0f), "stretch, width match");
}

TEST_F(UiTest, OutsideMovesOfTheTransformBecomeTheAnchoredPosition) {
    auto* canvas = NewCanvas("Canvas");
    auto* corner = Element("Corner", canvas, {1, 0}, {1, 0}, {1, 0}, {-16, 16}, {64, 64});
    auto& rect = *corner->GetComponent<RectTransform>();

    // A tween moves the local position; the element keeps that offset from its anchor when the
    // window changes afterwards.
    glm::vec3 local = corner->transform().LocalPosition();
    corner->transform().SetLocalPosition(local + glm::vec3(0, 50, 0));
    EXPECT_NEAR(rect.AnchoredPosition().y, 66.0f, 1e-4f);
    ui.SetScreenSize({540, 960});
    ExpectRect(ui.ScreenRect(*corner), glm::vec2(640, 1150) * 0.75f, glm::vec2(704, 1214) * 0.75f, "after move");

    // Repeated layout passes leave an unmoved element exactly where it is.
    local = corner->transform().LocalPosition();
    for (int i = 0; i < 50; ++i)
        Frame();
    EXPECT_EQ(corner->transform().LocalPosition(), local);
}

TEST_F(UiTest, ReparentingKeepsTheScreenRectangleAndRereadsTheAnchors) {
    auto* canvas = NewCanvas("Canvas");
    auto* left = Element("Left", canvas, {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* right = Element("Right", canvas, {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* label = Element("Label", left, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {80, 40});
    const UiRect before = ui.ScreenRect(*label);
    label->SetParent(right, true);
    ui.Layout();
    ExpectRect(ui.ScreenRect(*label), before.min, before.Max(), "kept on screen");
    // Now laid against the right half: its anchored position is measured from there.
    EXPECT_NEAR(label->GetComponent<RectTransform>()->AnchoredPosition().x, 10.0f - 360.0f, 1e-3f);

    // Setting the local position to zero puts the pivot on the new parent's pivot, whatever the anchors.
    label->transform().SetLocalPosition({0, 0, 0});
    ui.Layout();
    ExpectRect(ui.ScreenRect(*label), {540, 640}, {620, 680}, "pivot on parent pivot");
}

TEST_F(UiTest, ChangingAnchorsKeepsTheAnchoredPositionAndSize) {
    // As a script expects: anchors (0,1) -> (0.5,0.5) move the rectangle to the centre.
    auto* canvas = NewCanvas("Canvas");
    auto* e = Element("E", canvas, {0, 1}, {0, 1}, {0.5f, 0.5f}, {100, -100}, {40, 40});
    ExpectRect(ui.ScreenRect(*e), {80, 80}, {120, 120}, "top-left anchored");
    e->GetComponent<RectTransform>()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    ExpectRect(ui.ScreenRect(*e), {440, 720}, {480, 760}, "centre anchored");

    // A parent that grows carries children anchored to its edges.
    auto* panel = Element("Panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    auto* edge = Element("Edge", panel, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10});
    panel->GetComponent<RectTransform>()->SetSizeDelta({400, 200});
    Frame();
    ExpectRect(ui.ScreenRect(*edge), {550, 635}, {560, 645}, "edge follows the grown parent");
}

// Layout walks only the trees below rectangles that changed. Each case settles a tree, changes it
// in one way the walk must notice, and checks where a rectangle below the change ends up after the
// next frame (window pixels, origin top-left).
TEST_F(UiTest, EveryKindOfChangeIsLaidOutInTheNextFrame) {
    struct Case {
        const char* what;
        // Builds under the canvas, steps so nothing is pending, changes; returns the object to look at.
        std::function<GameObject*(GameObject* canvas)> run;
        glm::vec2 min, max;
    };
    const std::vector<Case> cases = {
        {"a grandchild stretched over a child of a grown parent",
         [this](GameObject* canvas) {
             auto* panel = Box("Panel", canvas, {0, 0}, {200, 200});
             auto* inner = Element("Inner", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
             auto* leaf = Element("Leaf", inner, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10});
             Frame();
             panel->GetComponent<RectTransform>()->SetSizeDelta({400, 200});
             return leaf;
         },
         {550, 635},
         {560, 645}},
        {"a child re-parented in one frame, its new parent grown in a later one",
         [this](GameObject* canvas) {
             auto* left = Element("Left", canvas, {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
             auto* right = Element("Right", canvas, {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
             auto* label = Element("Label", left, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {80, 40});
             Frame();
             label->SetParent(right, true);
             Frame();
             // The right half's left edge moves 100 px left: the label keeps its offset from it.
             right->GetComponent<RectTransform>()->SetSizeDelta({200, 0});
             return label;
         },
         {-90, 10},
         {-10, 50}},
        {"a parent that gains a rectangle after its child",
         [this](GameObject* canvas) {
             auto* holder = engine.CreateObject("Holder", canvas);
             auto* corner = Element("Corner", holder, {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
             Frame();
             RectTransform::Of(*holder); // 100 x 100 about the canvas centre: the corner is 50 px out
             return corner;
         },
         {405, 585},
         {415, 595}},
        {"a canvas whose reference resolution changes its size in units",
         [this](GameObject* canvas) {
             auto* edge = Element("Edge", canvas, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10});
             Frame();
             canvas->GetComponent<Canvas>()->SetReferenceResolution({360, 640});
             return edge;
         },
         {700, 630},
         {720, 650}},
        {"a hidden panel: it is laid out too, for whoever reads its places",
         [this](GameObject* canvas) {
             auto* panel = Box("Panel", canvas, {0, 0}, {200, 200});
             auto* edge = Element("Edge", panel, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10});
             panel->SetActive(false);
             Frame();
             panel->GetComponent<RectTransform>()->SetSizeDelta({400, 200});
             return edge;
         },
         {550, 635},
         {560, 645}},
        {"more changed trees in one frame than the walk lists one by one",
         [this](GameObject* canvas) {
             std::vector<GameObject*> panels, edges;
             for (int i = 0; i < 150; ++i) {
                 panels.push_back(Box("Panel", canvas, {0, 0}, {200, 200}));
                 edges.push_back(Element("Edge", panels.back(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10}));
             }
             Frame();
             for (auto* p : panels)
                 p->GetComponent<RectTransform>()->SetSizeDelta({400, 200});
             // The first panel changed, so the last one's child is the one a short list would miss.
             return edges.back();
         },
         {550, 635},
         {560, 645}},
        {"a changed tree removed before the frame, next to one that stays",
         [this](GameObject* canvas) {
             auto* gone = Box("Gone", canvas, {0, 0}, {200, 200});
             auto* panel = Box("Panel", canvas, {0, 0}, {200, 200});
             auto* edge = Element("Edge", panel, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10});
             Frame();
             gone->GetComponent<RectTransform>()->SetSizeDelta({300, 300});
             panel->GetComponent<RectTransform>()->SetSizeDelta({400, 200});
             engine.Destroy(gone);
             return edge;
         },
         {550, 635},
         {560, 645}},
    };
    for (const auto& c : cases) {
        auto* canvas = NewCanvas(c.what);
        GameObject* watched = c.run(canvas);
        Frame();
        ExpectRect(ui.ScreenRect(*watched), c.min, c.max, c.what);
        engine.Destroy(canvas);
    }
}

TEST_F(UiTest, AMoveBetweenWalksIsKeptAndLaidOutFromLater) {
    // A tween's move of the local position is not laid back over by the next frames.
    auto* canvas = NewCanvas("Canvas");
    auto* panel = Element("Panel", canvas, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {200, 200});
    Frame();
    const glm::vec3 moved = panel->transform().LocalPosition() - glm::vec3(30, 0, 0);
    panel->transform().SetLocalPosition(moved);
    Frame();
    EXPECT_EQ(panel->transform().LocalPosition(), moved);
    // Halving the scale: the panel keeps its 30 units from the right edge, now 15 px.
    canvas->GetComponent<Canvas>()->SetReferenceResolution({1440, 2560});
    Frame();
    ExpectRect(ui.ScreenRect(*panel), {605, 590}, {705, 690}, "30 units left of the right edge at half scale");
}

// An expanding canvas keeps the whole reference inside windows of any shape, and a safe-area node
// keeps what it holds off the insets.
TEST_F(UiTest, AnExpandingCanvasFitsTheReferenceAndASafeAreaAvoidsTheInsets) {
    auto* canvas = NewCanvas("Canvas");
    canvas->GetComponent<Canvas>()->SetScaleMode(Canvas::ScaleMode::Expand);
    auto* safe = Element("Safe", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    safe->AddComponent<SafeArea>();
    auto* top = Element("Top", safe, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {720, 100});
    auto* centre = Box("Centre", canvas, {0, 0}, {720, 1280});
    struct Case {
        glm::vec2 window;
        glm::vec4 insets; // left, bottom, right, top
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, {0, 0, 0, 0}, 0.75f},
        {{1280, 720}, {0, 0, 0, 0}, 0.5625f},
        {{1440, 3200}, {0, 60, 0, 120}, 2.0f},
        {{1920, 1080}, {80, 0, 80, 0}, 0.84375f},
    };
    for (const auto& c : cases) {
        ui.SetScreenSize(c.window);
        ui.SetSafeInsets(c.insets);
        const std::string at = std::to_string(int(c.window.x)) + "x" + std::to_string(int(c.window.y));
        EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), c.scale) << at;
        const UiRect design = ui.ScreenRect(*centre);
        EXPECT_GE(design.min.x, -1e-3f) << at;
        EXPECT_GE(design.min.y, -1e-3f) << at;
        EXPECT_LE(design.Max().x, c.window.x + 1e-3f) << at;
        EXPECT_LE(design.Max().y, c.window.y + 1e-3f) << at;
        ExpectRect(ui.ScreenRect(*safe), {c.insets.x, c.insets.w}, c.window - glm::vec2(c.insets.z, c.insets.y),
                   "safe " + at);
        const UiRect bar = ui.ScreenRect(*top);
        EXPECT_NEAR(bar.min.y, c.insets.w, 1e-3f) << "the bar hangs from the safe top at " << at;
    }
}
