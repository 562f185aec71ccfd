#include "game/scenes/PairingLayout.h"

#include "engine/ui/RectTransform.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/UiKit.h"
#include "game/screens/PairingEntrance.h"
#include "game/screens/Pulse.h"
#include "game/screens/Spotlight.h"
#include "game/screens/TutorialFocus.h"
#include "game/screens/UIReady.h"

namespace {
using P = UiKit::Palette;

// Pointers pass through: the match's touch input lies beneath this screen.
template <class T> T& PassThrough(T& graphic) {
    graphic.SetRaycastTarget(false);
    return graphic;
}

struct NameBlock {
    bb::GameObject* root;
    bb::CanvasGroup* plate;
    bb::GameObject* label;
};

// Child 0 the plate (its child 0 the name, child 1 the camp's portrait frame: its child 0 the
// picture, child 1 a "?" while there is none), child 1 the trophy label (its child 0 the count).
NameBlock Names(const UiKit& kit, const char* name, bb::GameObject* parent, float y, const char* defaultName) {
    bb::GameObject* root = kit.Node(name, parent, {0, y}, {460, 160});
    bb::Image& plate = PassThrough(kit.Image("Plate", root, {0, 24}, {460, 96}, P::white, "plate"));
    PassThrough(kit.Label("Name", &plate.gameObject(), {50, 2}, {330, 80}, defaultName, 40, P::white));
    // The skin each camp wears, so the player sees whom they face, not only a name.
    bb::GameObject* face =
        &PassThrough(kit.Image("Portrait", &plate.gameObject(), {-200, 4}, {128, 128}, P::white, "panel")).gameObject();
    PassThrough(kit.Node("Picture", face, {0, 0}, {108, 108})->AddComponent<bb::RawImage>());
    // Before the first pick the frame asks who it will be.
    PassThrough(kit.Label("Unknown", face, {0, 2}, {108, 108}, "?", 72, P::ink));
    auto& group = plate.gameObject().AddComponent<bb::CanvasGroup>();
    bb::Image& label =
        PassThrough(kit.Image("Trophies", root, {0, -54}, {176, 52}, P::ink * glm::vec4(1, 1, 1, 0.8f), "pill"));
    PassThrough(kit.Label("Count", &label.gameObject(), {18, 0}, {120, 48}, "0", 30, P::white));
    PassThrough(kit.Image("Icon", &label.gameObject(), {-58, 0}, {38, 38}, P::white, "icon_trophy"));
    return {root, &group, &label.gameObject()};
}

// Child 0 the portrait (lead and defeat markers), 1 a ring, 2 the trophy change text.
bb::Image& ChangeBlock(const UiKit& kit, const char* name, bb::GameObject* bar, float x) {
    bb::GameObject* block = kit.Node(name, bar, {x, 0}, {96, 96});
    bb::Image& portrait = PassThrough(kit.Image("Portrait", block, {0, 0}, {84, 84}, P::white, "portrait"));
    bb::GameObject* lead =
        &PassThrough(kit.Image("Lead", &portrait.gameObject(), {0, 50}, {56, 40}, P::white, "icon_crown")).gameObject();
    lead->SetActive(false);
    bb::GameObject* defeat =
        &PassThrough(kit.Image("Defeat", &portrait.gameObject(), {0, 0}, {76, 76}, P::white, "icon_defeat"))
             .gameObject();
    defeat->SetActive(false);
    PassThrough(kit.Image("Ring", block, {0, 0}, {96, 96}, P::white, "ring"));
    // Over the portrait, rimmed: above it, the result's banner covered the change as it rose.
    bb::Text& change = UiKit::Rimmed(kit.Label("Change", block, {0, 0}, {160, 48}, "", 38, P::gold));
    change.gameObject().SetActive(false);
    return portrait;
}
} // namespace

UIReady& PairingLayout::Build(const UiKit& kit, bb::GameObject* panel) {
    panel->AddComponent<bb::Animator>(PairingEntrance::Controller());
    auto& screen = panel->AddComponent<UIReady>();
    auto& entrance = panel->AddComponent<PairingEntrance>();

    // The board dims while the opponent is found: the plates are what to look at.
    bb::GameObject* backdrop = kit.Stretch("Backdrop", panel);
    PassThrough(backdrop->AddComponent<bb::Image>()).SetColor(P::shade);
    auto& dimGroup = backdrop->AddComponent<bb::CanvasGroup>();
    const NameBlock theirs = Names(kit, "ThenName", panel, 250, "???");
    bb::GameObject* versus = kit.Node("Versus", panel, {0, 0}, {240, 160});
    // Gold on a dark badge: on the lawn alone it all but vanished.
    PassThrough(kit.Image("Badge", versus, {0, 0}, {210, 150}, P::ink * glm::vec4(1, 1, 1, 0.85f), "pill"));
    PassThrough(kit.Label("VS", versus, {0, 0}, {240, 160}, "VS", 110, P::gold));
    // Under the badge: "finding" while the names roll, "found" when the last one stays.
    screen.status = &PassThrough(UiKit::Rimmed(kit.Label(
        "Status", versus, {0, -112}, {560, 50}, kit.Say("Finding an opponent", "正在寻找对手"), 32, P::white)));
    auto& versusGroup = versus->AddComponent<bb::CanvasGroup>();
    const NameBlock mine = Names(kit, "MyName", panel, -250, kit.Say("Player", "玩家"));
    screen.thenName = theirs.root;
    screen.myName = mine.root;

    // The match's HUD: it keeps to the window's top in every shape.
    bb::GameObject* bar = UiKit::Pin(kit.Node("Bar", panel, kBarPosition, {700, 110}), UiKit::kTop);
    bar->AddComponent<bb::CanvasGroup>();
    kit.Bar("Balance", bar, {0, 0}, {400, 34}, P::red, P::sky, "bar_back", "bar_fill");
    screen.myImage = &ChangeBlock(kit, "MyChange", bar, -kLabelX);
    screen.thenImage = &ChangeBlock(kit, "ThenChange", bar, kLabelX);
    screen._SliderTransform = bar;

    entrance.bar = bar;
    const glm::vec2 pinned = bb::RectTransform::Of(*bar).AnchoredPosition();
    entrance.barFrom = pinned + glm::vec2(0, 160);
    entrance.barTo = pinned;
    entrance.fadeOut = {mine.plate, theirs.plate, &versusGroup, &dimGroup};
    // The labels end below the bar's ends; at the release they move into the bar where they stand.
    entrance.glides = {{mine.label, {-kLabelX, kLabelY - kBarPosition.y}},
                       {theirs.label, {kLabelX, kLabelY - kBarPosition.y}}};

    bb::GameObject* help = kit.Stretch("Help", panel);
    PassThrough(kit.Image("Hand", help, {70, -40}, {128, 160}, P::white, UIReady::kHandDown));
    bb::Image& waiting = PassThrough(kit.Image("Waiting", help, {0, 170}, {560, 110}, P::shade, "panel"));
    PassThrough(kit.Label("Text", &waiting.gameObject(), {0, 0}, {520, 90},
                          kit.Say("Watch the demo throw...", "先看示范投掷..."), 34, P::white));
    // The mask dims the whole screen but for holes over what the lesson is about and over the
    // hand; its words move onto the dimmed part, clear of both (TutorialFocus).
    bb::GameObject* m = kit.Stretch("Mask", help);
    auto& mask = m->AddComponent<Spotlight>();
    mask.SetColor(P::shade);
    auto& group = m->AddComponent<bb::CanvasGroup>();
    group.SetAlpha(0.0f);
    PassThrough(kit.Image("Badge", m, {-230, 112}, {60, 60}, P::white, "icon_dice"));
    PassThrough(
        UiKit::Rimmed(kit.Label("Title", m, {0, 112}, {380, 50}, kit.Say("TUTORIAL", "新手教学"), 34, P::gold)));
    PassThrough(kit.Image("Line", m, {0, 80}, {520, 4}, P::gold * glm::vec4(1, 1, 1, 0.6f)));
    PassThrough(kit.Label("Hint", m, {0, -156}, {600, 36}, kit.Say("Follow the hand", "跟着手势来"), 24, P::white));
    PassThrough(kit.Label("Instruction", m, {0, 30}, {640, 80}, "", 52, P::white));
    // The player's cue to take over from the demonstration: the close button beats under its call.
    bb::Button& close = kit.Button("Close", m, {0, -64}, {260, 84}, "btn_ok");
    PassThrough(
        kit.Label("YourTurn", &close.gameObject(), {34, 4}, {176, 60}, kit.Say("Your turn!", "轮到你了!"), 30, P::ink));
    close.gameObject().AddComponent<Pulse>();
    auto& focus = m->AddComponent<TutorialFocus>();
    focus.mask = &mask;
    focus.hand = help->Child(0);
    for (int i = 0; i < m->ChildCount(); ++i)
        focus.block.push_back(m->Child(i));
    screen._HelpLayer = help;
    return screen;
}
