/*
 * Checks widgets by the values they keep and by the geometry they put in the draw list. Tests
 * build a small tree with the fixture's helpers, change a widget, then either call BuildDrawList
 * or post pointer events and step a frame. The window is 720x1280, so a box at {0, 0} on a canvas
 * is centred on pixel (360, 640), and many expected numbers follow from that. A list can be
 * reused, because a build replaces its contents.
 */
#include "UiTestKit.h"

#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <limits>

using namespace bb;
using Kind = PointerEvent::Kind;

namespace {

// Area of a quad as the renderer draws it: triangles (0,1,2) and (0,2,3).
float QuadArea(const UiQuad& q) {
    // Half the cross product of two edges. Taking abs makes the result independent of winding, so
    // mirrored or y-down quads count the same.
    const auto tri = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        return 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    };
    // A quad with two neighbouring corners in one place adds just the triangle that is left, so
    // sweeps cut into triangles are summed correctly too.
    return tri(q.position[0], q.position[1], q.position[2]) + tri(q.position[0], q.position[2], q.position[3]);
}

// Sums the quads one by one, so an overlap would count twice and show up as too large an area. An
// empty list gives 0.
float TotalArea(const UiDrawList& list) {
    float area = 0;
    for (const auto& q : list.quads)
        area += QuadArea(q);
    return area;
}

} // namespace

TEST_F(UiTest, SliderValueStaysWithinZeroAndOne) {
    auto* canvas = NewCanvas("Canvas");
    auto* bar = Box("Bar", canvas, {0, 0}, {400, 40});
    auto& slider = bar->AddComponent<Slider>();
    // Anchors from 0 to 1 with no size delta stretch this over the whole bar, 400 wide.
    auto* fillArea = Element("FillArea", bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Both x anchors are 0 and the size delta is zero, so the fill starts with no width. The
    // widths measured below therefore come from the slider.
    auto* fill = Element("Fill", fillArea, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->AddComponent<Image>();
    slider.SetFillRect(fill->GetComponent<RectTransform>());
    // Follows the cases in order: 0.95, then 0 for -3, 1 for 1.5, nothing for inf (still 1), 0 for
    // -inf, nothing for NaN or 0 (still 0), and 1 at the end. Reordering the cases changes the
    // expected list.
    std::vector<float> told;
    slider.onValueChanged.AddListener([&](float v) { told.push_back(v); });

    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in, out;
    } cases[] = {{0.95f, 0.95f}, {-3.0f, 0.0f}, {1.5f, 1.0f},
                 {inf, 1.0f},    {-inf, 0.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {0.0f, 0.0f},   {1.0f, 1.0f}};
    for (const auto& c : cases) {
        slider.SetValue(c.in);
        // An exact compare also catches a NaN that slipped through, since NaN equals nothing. A
        // clamp built on plain comparisons would let it pass.
        EXPECT_EQ(slider.Value(), c.out) << c.in;
        // The fill covers that share of the bar.
        EXPECT_NEAR(ui.ScreenRect(*fill).size.x, 400.0f * c.out, 1e-3f) << c.in;
    }
    // Listeners hear changes only.
    EXPECT_EQ(told, (std::vector<float>{0.95f, 0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(UiTest, APointerMovesOnlyAnInteractableSlider) {
    auto* canvas = NewCanvas("Canvas");
    auto* bar = Box("Bar", canvas, {0, 0}, {400, 40});
    bar->AddComponent<Image>();
    auto& slider = bar->AddComponent<Slider>();
    // The bar spans x 160..560 on screen.
    Pointer(Kind::Down, {260, 640});
    // Events are only queued here and take effect in Frame(). The down at 260 stands for (260 -
    // 160) / 400 = 0.25, the drag to 460 for 0.75, and the later one wins.
    Pointer(Kind::Drag, {460, 640});
    Frame();
    EXPECT_NEAR(slider.Value(), 0.75f, 1e-5f);
    // The drag still reaches the slider off the bar, because drags follow the target of the down.
    // (900 - 160) / 400 = 1.85 is clamped to 1.
    Pointer(Kind::Drag, {900, 640}); // beyond the end
    Pointer(Kind::Up, {900, 640});
    Frame();
    EXPECT_EQ(slider.Value(), 1.0f);

    slider.SetInteractable(false);
    // Code may still set the value of a slider that ignores pointers. The touch below would give
    // 0.1 and then 0.85, so 0.3 shows that neither event got in.
    slider.SetValue(0.3f);
    Pointer(Kind::Down, {200, 640});
    Pointer(Kind::Drag, {500, 640});
    Pointer(Kind::Up, {500, 640});
    Frame();
    EXPECT_FLOAT_EQ(slider.Value(), 0.3f);
}

TEST_F(UiTest, FillAmountIsClampedAndShowsThatShare) {
    auto* canvas = NewCanvas("Canvas");
    auto& image = Panel("Fill", canvas, {0, 0}, {200, 100});
    image.SetType(Image::Type::Filled);

    // Out-of-range input is clamped to 0..1, and NaN becomes 0 as it does for the slider.
    const struct {
        float in, out;
    } clamps[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : clamps) {
        image.SetFillAmount(c.in);
        EXPECT_EQ(image.FillAmount(), c.out) << c.in;
    }

    struct Case {
        Image::FillMethod method;
        Image::FillOrigin origin;
        bool clockwise;
        float amount;
    };
    // Covers both directions of the straight fills, and sweeps from all four sides, including the
    // empty and the full one. Only the radial rows at 0.8 and 0.1 go without an area check.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, Image::FillOrigin::Left, true, 0.3f},
        {Image::FillMethod::Horizontal, Image::FillOrigin::Right, true, 0.3f},
        {Image::FillMethod::Vertical, Image::FillOrigin::Bottom, true, 0.6f},
        {Image::FillMethod::Vertical, Image::FillOrigin::Top, true, 0.6f},
        {Image::FillMethod::Radial360, Image::FillOrigin::Bottom, true, 0.25f},
        {Image::FillMethod::Radial360, Image::FillOrigin::Bottom, true, 0.8f},
        {Image::FillMethod::Radial360, Image::FillOrigin::Top, false, 0.5f},
        {Image::FillMethod::Radial360, Image::FillOrigin::Left, true, 0.1f},
        {Image::FillMethod::Radial360, Image::FillOrigin::Right, false, 1.0f},
        {Image::FillMethod::Radial360, Image::FillOrigin::Bottom, true, 0.0f},
    };
    UiDrawList list;
    for (const auto& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillClockwise(c.clockwise);
        image.SetFillAmount(c.amount);
        ui.BuildDrawList(list);
        // The enums are cast to int so that they can be printed.
        SCOPED_TRACE(testing::Message() << int(c.method) << " origin " << int(c.origin) << " amount " << c.amount);
        // On a rectangle that is not square a radial sweep covers its share of the area only at
        // whole quarter turns; every fill stays inside the rectangle.
        if (c.method != Image::FillMethod::Radial360 || c.amount == 0.0f || c.amount == 0.5f || c.amount == 1.0f ||
            c.amount == 0.25f) {
            // The full rectangle is 20000 square pixels, so 0.3 gives 6000 and a quarter sweep
            // 5000. The tolerance is one square pixel.
            EXPECT_NEAR(TotalArea(list), 200.0f * 100.0f * c.amount, 1.0f);
        }
        for (const auto& q : list.quads)
            for (const auto& p : q.position) {
                // 200x100 about (360, 640) spans x 260..460 and y 590..690. The small margin
                // allows for float rounding in the sweep's corners.
                EXPECT_GE(p.x, 260.0f - 1e-3f);
                EXPECT_LE(p.x, 460.0f + 1e-3f);
                EXPECT_GE(p.y, 590.0f - 1e-3f);
                EXPECT_LE(p.y, 690.0f + 1e-3f);
            }
    }

    // A horizontal fill from the left grows from the left edge; a bottom-origin vertical one from the bottom.
    image.SetFillMethod(Image::FillMethod::Horizontal);
    image.SetFillOrigin(Image::FillOrigin::Left);
    image.SetFillAmount(0.25f);
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 1u);
    // A quarter of 200 is 50, so the right edge is at 260 + 50 = 310. The uv stops at 0.25 as
    // well: the picture is cut off, not squeezed into the smaller quad.
    EXPECT_NEAR(list.quads[0].position[0].x, 260.0f, 1e-3f);
    EXPECT_NEAR(list.quads[0].position[1].x, 310.0f, 1e-3f);
    EXPECT_NEAR(list.quads[0].uv[1].x, 0.25f, 1e-5f);

    // Clockwise from the bottom, a quarter covers the lower-left quadrant (screen y grows down).
    image.SetFillMethod(Image::FillMethod::Radial360);
    image.SetFillOrigin(Image::FillOrigin::Bottom);
    image.SetFillClockwise(true);
    // The table above already checked the area of this same sweep; here its place is checked.
    image.SetFillAmount(0.25f);
    ui.BuildDrawList(list);
    for (const auto& q : list.quads)
        for (const auto& p : q.position) {
            // x up to the centre and y from the centre down is the lower-left quadrant.
            EXPECT_LE(p.x, 360.0f + 1e-3f);
            EXPECT_GE(p.y, 640.0f - 1e-3f);
        }
}

TEST_F(UiTest, GroupAlphaMultipliesDownTheTree) {
    auto* canvas = NewCanvas("Canvas");
    auto* outer = Box("Outer", canvas, {0, 0}, {600, 600});
    // Alphas are multiplied from the root down: inside Inner the factor is 0.5 * 0.5 = 0.25,
    // beside it only 0.5. The widget's own alpha comes on top, which makes Deep 0.8 * 0.25 = 0.2.
    outer->AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto* inner = Box("Inner", outer, {0, 0}, {400, 400});
    inner->AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& deep = Panel("Deep", inner, {0, 0}, {100, 100});
    deep.SetColor({1, 0, 0, 0.8f});
    auto& beside = Panel("Beside", outer, {200, 200}, {50, 50});
    auto* label = Box("Label", inner, {0, 0}, {200, 50});
    auto& text = label->AddComponent<Text>();
    text.SetText("Hi");
    text.SetColor({1, 1, 1, 1});

    UiDrawList list;
    ui.BuildDrawList(list);
    // Texts have a list of their own, so the label is not among the quads. Deep comes first
    // because Inner was created before Beside and its subtree is drawn as a whole.
    ASSERT_EQ(list.quads.size(), 2u);
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_FLOAT_EQ(list.quads[0].colour.a, 0.8f * 0.25f); // Deep: both groups
    EXPECT_FLOAT_EQ(list.quads[1].colour.a, 0.5f);         // Beside: outer only
    EXPECT_FLOAT_EQ(list.texts[0].colour.a, 0.25f);

    // A group faded out hides its subtree from the draw list; the rest stays.
    inner->GetComponent<CanvasGroup>()->SetAlpha(0.0f);
    ui.BuildDrawList(list);
    // What is left is Beside, which hangs under Outer and not under the faded group.
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_TRUE(list.texts.empty());
    (void)beside;
}

TEST_F(UiTest, DrawListFollowsSortingAndChildOrder) {
    // The canvas that must be drawn last is created first, so creation order alone cannot give the
    // expected result.
    auto* front = NewCanvas("Front", 2);
    Panel("F", front, {0, 0}, {10, 10}).SetColor({0, 0, 1, 1});
    auto* back = NewCanvas("Back", 0);
    auto* parent = Box("Parent", back, {0, 0}, {100, 100});
    parent->AddComponent<Image>().SetColor({1, 0, 0, 1});
    Panel("First", parent, {0, 0}, {10, 10}).SetColor({0, 1, 0, 1});
    auto* label = Box("Second", parent, {0, 0}, {100, 20});
    label->AddComponent<Text>().SetText("x");
    // More than 1 is drawn as 1 (a colour written as 255).
    Panel("Bright", back, {0, 0}, {10, 10}).SetColor({255, 255, 255, 0.5f});

    UiDrawList list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.layers.size(), 2u);
    EXPECT_EQ(list.layers[0].sortingOrder, 0);
    EXPECT_EQ(list.layers[1].sortingOrder, 2);
    std::vector<std::string> order;
    // Items hold the drawing order across both kinds; each one's index points into quads or texts
    // depending on its kind. Reading the two lists separately would lose how text and images
    // interleave.
    for (const auto& item : list.items) {
        if (item.kind == UiDrawItem::Kind::Text) {
            order.push_back("text " + list.texts[item.index].text);
            continue;
        }
        const glm::vec4 c = list.quads[item.index].colour;
        // Each image has a colour of its own, which serves as its name here. No group fades them,
        // so exact compares work. "bright" matches only if 255 was cut to 1 while the alpha stayed
        // 0.5.
        order.push_back(c == glm::vec4(1, 0, 0, 1)      ? "parent"
                        : c == glm::vec4(0, 1, 0, 1)    ? "first"
                        : c == glm::vec4(0, 0, 1, 1)    ? "front"
                        : c == glm::vec4(1, 1, 1, 0.5f) ? "bright"
                                                        : "?");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "first", "text x", "bright", "front"}));
    // The layer is an index into list.layers, not a sorting order: Front is layer 1 although it
    // sorts at 2.
    EXPECT_EQ(list.items.back().layer, 1);
}

TEST_F(UiTest, TextWrapsAndAlignsInsideItsRectangle) {
    auto* canvas = NewCanvas("Canvas");
    auto* box = Box("Label", canvas, {0, 0}, {100, 200}); // x 310..410 on screen
    auto& text = box->AddComponent<Text>();
    text.SetFontSize(20); // narrow characters are 10 wide headless, lines 24 tall
    text.SetText("hello big world");
    text.SetAlignment(TextAnchor::MiddleCenter);

    UiDrawList list;
    ui.BuildDrawList(list);
    // There is one entry for each line. "hello big" is 90 wide and fits in 100, while the full
    // text would need 150.
    ASSERT_EQ(list.texts.size(), 2u);
    EXPECT_EQ(list.texts[0].text, "hello big");
    EXPECT_EQ(list.texts[1].text, "world");
    EXPECT_FLOAT_EQ(list.texts[0].pixelSize, 20.0f);
    // Centred: "world" is 50 wide about x = 360; the two lines sit about y = 640.
    EXPECT_NEAR(list.texts[1].rect.min.x, 335.0f, 1e-3f);
    // Two lines are 48 tall, so they run from 640 - 24 = 616 to 640 + 24 = 664.
    EXPECT_NEAR(list.texts[0].rect.min.y, 616.0f, 1e-3f);
    EXPECT_NEAR(list.texts[1].rect.Max().y, 664.0f, 1e-3f);

    // Truncation drops the lines the rectangle cannot hold; overflow keeps them.
    box->GetComponent<RectTransform>()->SetSizeDelta({100, 30});
    ui.BuildDrawList(list);
    ASSERT_EQ(list.texts.size(), 1u);
    text.SetVerticalOverflow(Text::VerticalOverflow::Overflow);
    ui.BuildDrawList(list);
    EXPECT_EQ(list.texts.size(), 2u);
    // Without wrapping the text is a single line again, 150 wide in a box of 100.
    text.SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    ui.BuildDrawList(list);
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].text, "hello big world");

    // On a 1080x1920 window the same label draws 1.5 times as large.
    ui.SetScreenSize({1080, 1920});
    ui.BuildDrawList(list);
    EXPECT_FLOAT_EQ(list.texts[0].pixelSize, 30.0f);
}

TEST_F(UiTest, WorldCanvasesDrawInTheirPlaneAndTakeNoPointer) {
    auto* tower = engine.CreateObject("Tower");
    tower->transform().SetPosition({2, 3, -9});
    auto* canvasObject = engine.CreateObject("CoolDown", tower);
    auto& canvasRect = canvasObject->AddComponent<RectTransform>();
    // Built by hand because NewCanvas does not set a render mode. Sizes under a world canvas are
    // in world units, not pixels.
    canvasObject->AddComponent<Canvas>(Canvas::RenderMode::World);
    canvasRect.SetSizeDelta({2, 2});
    // Relative to the tower, which puts the canvas centre at (2, 4, -9).
    canvasObject->transform().SetLocalPosition({0, 1, 0});
    auto* ring = Element("Ring", canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& image = ring->AddComponent<Image>();
    image.SetType(Image::Type::Filled);
    image.SetFillAmount(0.5f);
    // Clicks go into the fixture's list, so a tap that did reach the ring would show up at the
    // end.
    ring->AddComponent<Button>().onClick.AddListener([this] { clicks.push_back("ring"); });

    UiDrawList list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.layers.size(), 1u);
    EXPECT_TRUE(list.layers[0].worldSpace);
    // The canvas's top-left corner, (-1, 1) in its plane, is (-1, -1) in draw space (y down).
    const glm::vec4 corner = list.layers[0].toWorld * glm::vec4(-1, -1, 0, 1);
    // toWorld turns y round again: from the centre (2, 4, -9) the corner is one unit left and one
    // up, at (1, 5, -9).
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 5.0f, 1e-5f);
    EXPECT_NEAR(corner.z, -9.0f, 1e-5f);
    // Half of the 2x2 canvas, in square world units.
    EXPECT_NEAR(TotalArea(list), 2.0f, 1e-4f);

    for (const auto& q : list.quads)
        for (const auto& p : q.position) {
            // Quads stay in the canvas's own plane, centred on 0 and one unit to either side; only
            // toWorld moves them to the tower.
            EXPECT_GE(p.x, -1.0f - 1e-5f);
            EXPECT_LE(p.x, 1.0f + 1e-5f);
        }
    TapAndStep({360, 640});
    EXPECT_TRUE(clicks.empty());
}
