/*
 * Lays out the result panel from top to bottom and hands each widget that changes at run time to
 * the UIGameOver component through its fields. Texts start empty or at zero, because the outcome
 * is not known when the scene is built. The pairing screen has to be built first, since its bar is
 * passed in here. The coin is built apart from the panel, without a parent, each time its template
 * is instantiated.
 */
#include "game/scenes/ResultLayout.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/LadderLayout.h"
#include "game/scenes/UiKit.h"
#include "game/screens/UIGameOver.h"

namespace {
using P = UiKit::Palette;
}

// `pairingBar` is null when the scene has no pairing panel. It is only stored here and stays under
// its own parent.
UIGameOver& ResultLayout::Build(const UiKit& kit, bb::GameObject* panel, bb::GameObject* pairingBar) {
    auto& screen = panel->AddComponent<UIGameOver>();
    // The board behind the result dimmed far enough that its crowd and the match's labels no
    // longer compete with the panel; it takes the touches.
    kit.Stretch("Shade", panel)->AddComponent<bb::Image>().SetColor(P::ink * glm::vec4(0.55f, 0.55f, 0.55f, 0.86f));

    screen.gWin = &kit.Image("Win", panel, {0, 430}, {620, 210}, P::white, "Brawlbox/Image/8").gameObject();
    screen.gLose = &kit.Image("Lose", panel, {0, 430}, {620, 210}, P::white, "Brawlbox/Image/29").gameObject();
    // Both banners occupy the same place, so only one may be active; the win banner is the one
    // left on.
    screen.gLose->SetActive(false);
    screen.uiSlider = pairingBar;

    // The trophy change, whole, between the bar's trophy counts and the ladder.
    bb::Image& change =
        kit.Image("TrophyChange", panel, {0, 176}, {250, 92}, P::ink * glm::vec4(1, 1, 1, 0.9f), "pill");
    change.SetRaycastTarget(false);
    kit.Image("Icon", &change.gameObject(), {-70, 0}, {60, 60}, P::white, "icon_trophy").SetRaycastTarget(false);
    screen._TrophyChangeText =
        &kit.Label("Value", &change.gameObject(), {30, 0}, {140, 84}, "", 60, P::gold, bb::TextAnchor::MiddleLeft);

    // An empty node at the ladder's own position, created before it and so drawn beneath it.
    screen._TrophyPoint = kit.Node("TrophyPoint", panel, {0, 34}, {10, 10});
    screen.uiTrophy = LadderLayout::Build(kit, "Ladder", panel, {0, 34});

    bb::GameObject* reward = kit.Node("Reward", panel, {0, -104}, {420, 70});
    kit.Image("Coin", reward, {-150, 0}, {58, 58}, P::white, "icon_coin");
    screen._RewardText =
        &kit.Label("Text", reward, {36, 0}, {320, 64}, "0 won!", 46, P::gold, bb::TextAnchor::MiddleLeft);

    screen.BtnContinueX3 = &kit.Button("ContinueX3", panel, {0, -236}, {460, 124}, "Brawlbox/Image/46");
    screen.BtnContinue = &kit.Button("Continue", panel, {-58, -380}, {320, 100}, "Brawlbox/Image/49");
    screen.BtnFx = &kit.Button("Share", panel, {196, -380}, {100, 100}, "btn_share");
    screen._ShareNote = &kit.Label("ShareNote", panel, {0, -476}, {700, 64}, "", 22, P::white);
    screen._ShareNote->SetRaycastTarget(false);
    screen._ShareNote->gameObject().SetActive(false);

    // Created last, since later children draw over earlier ones: coins arriving here would
    // otherwise pass under the banner or buttons.
    bb::Image& gold = kit.Image("Gold", panel, {-215, 588}, {240, 68}, P::ink * glm::vec4(1, 1, 1, 0.75f), "pill");
    kit.Label("Value", &gold.gameObject(), {26, 0}, {170, 60}, "0", 32, P::white, bb::TextAnchor::MiddleLeft);
    kit.Image("Icon", &gold.gameObject(), {-88, 0}, {56, 56}, P::white, "icon_coin");
    screen._GoldObj = UiKit::Pin(&gold.gameObject(), UiKit::kTopLeft);
    return screen;
}

bb::GameObject* ResultLayout::Coin(const UiKit& kit) {
    bb::Image& coin = kit.Image("EffectGold", nullptr, {0, 0}, {56, 56}, P::white, "coin");
    // A coin in flight crosses the buttons and must not catch their presses.
    coin.SetRaycastTarget(false);
    return &coin.gameObject();
}
