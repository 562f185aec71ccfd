#include "UiTestKit.h"

#include <functional>

using namespace bb;
using Kind = PointerEvent::Kind;

namespace {
const glm::vec2 kCentre{360, 640};
}

// Two canvases: "Low" (order 0) with a full-screen button A; "High" (order 1) with a panel holding
// button B and, drawn after it over the same spot, button C. Each case changes one thing and
// taps the centre.
TEST_F(UiTest, TheTopmostTargetTakesThePointer) {
    struct Case {
        const char* name;
        std::function<void(UiTest&)> change;
        const char* clicked;
    };
    const Case cases[] = {
        {"later child on top", [](UiTest&) {}, "C"},
        {"raycast target off", [](UiTest& t) { t.engine.Find("C")->GetComponent<Image>()->SetRaycastTarget(false); },
         "B"},
        {"inactive object", [](UiTest& t) { t.engine.Find("C")->SetActive(false); }, "B"},
        {"group passes pointers",
         [](UiTest& t) { t.engine.Find("Panel")->AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }, "A"},
        {"lower sorting order", [](UiTest& t) { t.engine.Find("High")->GetComponent<Canvas>()->SetSortingOrder(-1); },
         "A"},
        {"canvas hidden", [](UiTest& t) { t.engine.Find("High")->SetActive(false); }, "A"},
        {"higher order created first",
         [](UiTest& t) {
             // A canvas made after "High" but sorted above it wins although it comes later.
             auto* top = t.NewCanvas("Top", 5);
             t.NewButton("D", top, {0, 0}, {50, 50});
         },
         "D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine& e = engine;
        for (auto* root : std::vector<GameObject*>(e.Roots()))
            e.Destroy(root);
        auto* low = NewCanvas("Low", 0);
        NewButton("A", low, {0, 0}, {720, 1280});
        auto* high = NewCanvas("High", 1);
        auto* panel = Box("Panel", high, {0, 0}, {400, 400});
        NewButton("B", panel, {0, 0}, {200, 200});
        NewButton("C", panel, {20, 0}, {200, 200});
        c.change(*this);
        clicks.clear();
        TapAndStep(kCentre);
        EXPECT_EQ(clicks, std::vector<std::string>{c.clicked});
    }
}

TEST_F(UiTest, AClickNeedsDownAndUpOnTheSameInteractableButton) {
    struct Case {
        const char* name;
        std::function<void(UiTest&)> afterDown; // between the down and the up
        glm::vec2 down, up;
        std::vector<std::string> clicked;
    };
    const glm::vec2 onB{200, 640}, onC{520, 640}, nowhere{360, 100};
    const Case cases[] = {
        {"down and up on B", nullptr, onB, onB, {"B"}},
        {"up on another button", nullptr, onB, onC, {}},
        {"down on another button", nullptr, onC, onB, {}},
        {"up off every button", nullptr, onB, nowhere, {}},
        {"made non-interactable while pressed",
         [](UiTest& t) { t.engine.Find("B")->GetComponent<Button>()->SetInteractable(false); },
         onB,
         onB,
         {}},
        {"group turns interaction off",
         [](UiTest& t) { t.engine.Find("Canvas")->AddComponent<CanvasGroup>().SetInteractable(false); },
         onB,
         onB,
         {}},
        {"hidden while pressed", [](UiTest& t) { t.engine.Find("B")->SetActive(false); }, onB, onB, {}},
        {"dragged out and back",
         [](UiTest& t) {
             t.Pointer(Kind::Drag, {520, 640});
         },
         onB,
         onB,
         {"B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto* root : std::vector<GameObject*>(engine.Roots()))
            engine.Destroy(root);
        auto* canvas = NewCanvas("Canvas");
        NewButton("B", canvas, {-160, 0}, {200, 200});
        NewButton("C", canvas, {160, 0}, {200, 200});
        clicks.clear();
        Pointer(Kind::Down, c.down);
        Frame();
        if (c.afterDown) c.afterDown(*this);
        Pointer(Kind::Up, c.up);
        Frame();
        EXPECT_EQ(clicks, c.clicked);
    }

    // A button that is not interactable at the down does not click even if it is by the up.
    auto& b = *engine.Find("B")->GetComponent<Button>();
    engine.Find("B")->SetActive(true);
    b.SetInteractable(false);
    clicks.clear();
    Pointer(Kind::Down, onB);
    Frame();
    b.SetInteractable(true);
    Pointer(Kind::Up, onB);
    Frame();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiTest, DragsAndTheUpGoToTheDownTarget) {
    std::vector<std::string> log;
    auto* canvas = NewCanvas("Canvas");
    auto* left = Box("Left", canvas, {-200, 0}, {200, 200});
    left->AddComponent<Image>();
    left->AddComponent<PointerRecorder>("left", log);
    auto* right = Box("Right", canvas, {200, 0}, {200, 200});
    right->AddComponent<Image>();
    right->AddComponent<PointerRecorder>("right", log);
    // The text of a control passes its events up to the control.
    auto* label = Box("Label", left, {0, 0}, {100, 40});
    label->AddComponent<Image>();

    Pointer(Kind::Down, {160, 640});
    Pointer(Kind::Drag, {560, 640});
    Pointer(Kind::Up, {560, 640});
    // A second finger at the same time is routed on its own.
    Pointer(Kind::Down, {560, 640}, 1);
    Pointer(Kind::Up, {560, 640}, 1);
    Frame();
    const std::vector<std::string> expected = {"left down 160,640",  "left drag 560,640", "left up 560,640",
                                               "right down 560,640", "right up 560,640",  "right click 560,640"};
    EXPECT_EQ(log, expected);
}

TEST_F(UiTest, WhatNoWidgetTakesGoesToTheWorld) {
    std::vector<std::string> log;
    auto* world = engine.CreateObject("Touch");
    ui.SetWorldHandler(&world->AddComponent<PointerRecorder>("world", log));
    auto* canvas = NewCanvas("Canvas");
    Panel("Panel", canvas, {0, 400}, {720, 200}); // a strip across the top, no handler

    // Off the strip: the world gets the whole touch, also drags over the strip.
    Pointer(Kind::Down, {360, 1000});
    Pointer(Kind::Drag, {360, 200});
    Pointer(Kind::Up, {360, 200});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"world down 360,1000", "world drag 360,200", "world up 360,200"}));

    // On the strip: the panel stops it, so the board never sees the touch.
    log.clear();
    Pointer(Kind::Down, {360, 240});
    Pointer(Kind::Drag, {360, 1000});
    Pointer(Kind::Up, {360, 1000});
    Frame();
    EXPECT_TRUE(log.empty());

    // Drags and ups without a down are nobody's.
    Pointer(Kind::Drag, {10, 10});
    Pointer(Kind::Up, {10, 10});
    Frame();
    EXPECT_TRUE(log.empty());

    // A hidden or removed world handler gets nothing and leaves nothing dangling.
    world->SetActive(false);
    TapAndStep({360, 1000});
    EXPECT_TRUE(log.empty());
    world->SetActive(true);
    Pointer(Kind::Down, {360, 1000});
    Frame();
    engine.Destroy(world); // in the middle of its touch
    EXPECT_EQ(ui.WorldHandler(), nullptr);
    Pointer(Kind::Drag, {360, 900});
    Pointer(Kind::Up, {360, 900});
    TapAndStep({360, 1000});
    EXPECT_EQ(log, std::vector<std::string>{"world down 360,1000"});
}

TEST_F(UiTest, HandlersMayRemoveWhatTheyArePressing) {
    std::vector<std::string> log;
    auto* canvas = NewCanvas("Canvas");
    auto& close = NewButton("Close", canvas, {0, 0}, {200, 200});
    // A click that tears its own panel down, as a screen's close or a reload does.
    close.onClick.AddListener([this, canvas] { engine.Destroy(canvas); });
    TapAndStep(kCentre);
    EXPECT_EQ(clicks, std::vector<std::string>{"Close"});
    EXPECT_EQ(engine.Find("Close"), nullptr);

    // A down target removed before its up: the up finds nobody.
    auto* again = NewCanvas("Again");
    auto* box = Box("Box", again, {0, 0}, {200, 200});
    box->AddComponent<Image>();
    box->AddComponent<PointerRecorder>("box", log);
    Pointer(Kind::Down, kCentre);
    Frame();
    engine.Destroy(box);
    Pointer(Kind::Drag, kCentre);
    Pointer(Kind::Up, kCentre);
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"box down 360,640"});
}

TEST_F(UiTest, AButtonShowsItsPressedAndDisabledTint) {
    auto* canvas = NewCanvas("Canvas");
    auto& button = NewButton("B", canvas, {0, 0}, {200, 200});
    auto& image = *button.gameObject().GetComponent<Image>();
    const auto colours = button.GetColors();
    Pointer(Kind::Down, kCentre);
    Frame();
    EXPECT_EQ(image.Tint(), colours.pressed);
    Pointer(Kind::Up, kCentre);
    Frame();
    EXPECT_EQ(image.Tint(), colours.normal);
    button.SetInteractable(false);
    EXPECT_EQ(image.Tint(), colours.disabled);

    UiDrawList list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_EQ(list.quads[0].colour, colours.disabled);
}
