/*
 * Builds two widget trees, the settings panel and the about card, and stores the widgets their
 * screen components need in those components' fields. Build fills the panel it is given and
 * returns the component, while About makes a root without a parent and returns that root. Neither
 * adds a click listener.
 */
#include "game/scenes/SettingLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/UiKit.h"
#include "game/screens/AboutCo.h"
#include "game/screens/UISetting.h"

namespace {
using P = UiKit::Palette;

// A switch button; its child 0 is the "on" mark.
bb::Button& Switch(const UiKit& kit, const char* name, bb::GameObject* parent, float y, const char* sprite,
                   bb::GameObject*& mark) {
    // The mark goes out through the reference, so one call fills both fields of a switch. It takes
    // no raycasts, which leaves taps on it to the button.
    bb::Button& button = kit.Button(name, parent, {0, y}, {440, 124}, sprite);
    bb::Image& on = kit.Image("On", &button.gameObject(), {122, 6}, {116, 64}, P::white, "switch_on");
    on.SetRaycastTarget(false);
    mark = &on.gameObject();
    return button;
}
} // namespace

UISetting& SettingLayout::Build(const UiKit& kit, bb::GameObject* panel) {
    auto& setting = panel->AddComponent<UISetting>();
    kit.Stretch("Shade", panel)->AddComponent<bb::Image>().SetColor(P::shade);
    // The Chinese panel hides the two extra buttons (see UISetting), so its card is shorter.
    const bool extras = !kit.Chinese();
    // Half the card's height less 60, so the title keeps its distance from the upper edge: 720 / 2
    // - 60 = 300 and 500 / 2 - 60 = 190. The switches hang from the same value.
    const float top = extras ? 300 : 190;
    bb::GameObject* card =
        &kit.Image("Card", panel, {0, extras ? 30.0f : 60.0f}, {580, extras ? 720.0f : 500.0f}, P::cream, "panel")
             .gameObject();
    kit.Label("Title", card, {0, top}, {400, 70}, kit.Say("SETTINGS", "设置"), 50, P::ink);
    setting._CloseButton = &kit.Button("Close", card, {242, top}, {80, 80}, "btn_close");
    setting._SoundButton = &Switch(kit, "Sound", card, top - 150, "Brawlbox/Image/34", setting._soundObj);
    // Added after Switch has made its mark, so the mark remains child 0 of the button.
    bb::Image& muted = kit.Image("Muted", &setting._SoundButton->gameObject(), {-150, 8}, {92, 12}, P::red);
    muted.SetRaycastTarget(false);
    muted.gameObject().transform().SetLocalEulerAngles({0, 0, 40});
    setting._mutedObj = &muted.gameObject();
    setting._ShockButton = &Switch(kit, "Vibration", card, top - 300, "Brawlbox/Image/105", setting._shockObj);
    setting._MoreGameButton =
        &kit.TextButton("MoreGames", card, {0, -150}, {440, 100}, kit.Say("MORE GAMES", "更多游戏"), 38, "btn_sky");
    setting._AppraiseButton =
        &kit.TextButton("Feedback", card, {0, -270}, {440, 100}, kit.Say("FEEDBACK", "反馈"), 38, "btn_orange");
    // A child of the panel, 12 units below the card: the tall card ends at 30 - 360 = -330 and the
    // note begins at -372 + 30 = -342.
    setting._Note = &kit.Label("Note", panel, {0, extras ? -372.0f : -232.0f}, {660, 60}, "", 26, P::white);
    setting._Note->SetRaycastTarget(false);
    setting._Note->gameObject().SetActive(false);
    return setting;
}

bb::GameObject* SettingLayout::About(const UiKit& kit) {
    // The screen dimmed behind a card in its middle. Only the card takes taps: the hidden tap area
    // stays reachable beside it.
    bb::GameObject* root = kit.Stretch("About", nullptr);
    root->AddComponent<bb::Image>().SetColor(P::shade);
    root->GetComponent<bb::Image>()->SetRaycastTarget(false);
    bb::Image& card = kit.Image("AboutPanel", root, {0, 0}, {520, 380}, P::cream, "panel");
    bb::GameObject* panel = &card.gameObject();
    panel->AddComponent<bb::Button>();
    auto& about = panel->AddComponent<AboutCo>();
    // The component sits on the card, so it is given the root, which holds the shade as well.
    about._root = root;
    kit.Image("Dice", panel, {0, 110}, {100, 100}, P::white, "icon_dice").SetRaycastTarget(false);
    kit.Label("Name", panel, {0, 20}, {460, 70}, kit.Say("BRAWLBOX", "骰子大乱斗"), 48, P::ink);
    about._verText = &kit.Label("Version", panel, {0, -50}, {460, 50}, "", 34, P::ink);
    // Ink at four fifths still reads 4.5:1 on the cream card.
    kit.Label("Close", panel, {0, -130}, {460, 40}, kit.Say("tap to close", "点击关闭"), 28,
              P::ink * glm::vec4(1, 1, 1, 0.8f));
    return root;
}
