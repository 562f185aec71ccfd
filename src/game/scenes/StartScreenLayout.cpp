#include "game/scenes/StartScreenLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/LadderLayout.h"
#include "game/scenes/UiKit.h"
#include "game/screens/TouchCo.h"
#include "game/screens/UIGameStart.h"

namespace {
using P = UiKit::Palette;

// The upgrade cards and the play buttons sit low, leaving the band above them to the line-up.
constexpr float kCardsY = -272;
constexpr float kButtonsY = -426;

// A rounded counter at the top: icon and number.
bb::Text& Counter(const UiKit& kit, const char* name, bb::GameObject* parent, glm::vec2 at, const char* icon) {
    bb::GameObject* pill =
        &kit.Image(name, parent, at, {240, 68}, P::ink * glm::vec4(1, 1, 1, 0.75f), "pill").gameObject();
    kit.Image("Icon", pill, {-88, 0}, {56, 56}, P::white, icon);
    return kit.Label("Value", pill, {26, 0}, {170, 60}, "0", 32, P::white, bb::TextAnchor::MiddleLeft);
}

// Children 0 level label, 1 video offer, 2 price block (its child 0 the price); then decoration.
bb::Button& Upgrade(const UiKit& kit, const char* name, bb::GameObject* parent, float x, const char* title,
                    const char* icon) {
    bb::Button& button = kit.Button(name, parent, {x, kCardsY}, {212, 176}, "btn_orange");
    bb::GameObject* b = &button.gameObject();
    // Ink on the orange card, gold on a near-opaque dark pill: both past 4.5:1.
    kit.Label("Level", b, {0, -18}, {190, 34}, kit.Say("LVL 0", "等级 0"), 26, P::ink);
    bb::GameObject* video = &kit.Image("Video", b, {0, -58}, {176, 44}, P::white, "pill_video").gameObject();
    kit.Image("Play", video, {-50, 0}, {34, 34}, P::white, "icon_video");
    UiKit::Rimmed(kit.Label("Free", video, {16, 0}, {110, 40}, kit.Say("FREE", "免费"), 26, P::white));
    bb::GameObject* price =
        &kit.Image("Price", b, {0, -58}, {176, 44}, P::ink * glm::vec4(1, 1, 1, 0.95f), "pill").gameObject();
    kit.Label("Amount", price, {16, 0}, {116, 40}, "0", 26, P::gold);
    kit.Image("Coin", price, {-58, 0}, {34, 34}, P::white, "icon_coin");
    kit.Image("Icon", b, {0, 26}, {60, 60}, P::white, icon);
    kit.Label("Title", b, {0, 70}, {200, 32}, title, 24, P::ink);
    return button;
}
} // namespace

UIGameStart& StartScreenLayout::Build(const UiKit& kit, bb::GameObject* panel) {
    auto& screen = panel->AddComponent<UIGameStart>();

    // The top bar keeps to the window's top corners, the play buttons to its bottom, whatever its
    // shape; the rest stays in the middle.
    screen.goleText = &Counter(kit, "Gold", panel, {-215, 588}, "icon_coin");
    UiKit::Pin(screen.goleText->gameObject().Parent(), UiKit::kTopLeft);
    screen.trophyText = &Counter(kit, "Trophies", panel, {50, 588}, "icon_trophy");
    UiKit::Pin(screen.trophyText->gameObject().Parent(), UiKit::kTop);
    bb::Button& settings = kit.Button("Settings", panel, {300, 588}, {84, 84}, "btn_gear");
    UiKit::Pin(&settings.gameObject(), UiKit::kTopRight);
    settings.onClick.AddListener([&screen] { screen.SetSettingClick(); });

    // The title art: the name in gold with a thick ink outline, between two tumbling dice.
    kit.TitleArt("Logo", panel, {0, 482}, UiKit::kTitleArtSize.x);
    // Nine quick taps on the logo open the about panel.
    bb::GameObject* secret = kit.Node("AboutTap", panel, {0, 478}, {420, 96});
    secret->AddComponent<bb::Image>();
    secret->AddComponent<bb::Button>();
    secret->AddComponent<TouchCo>()._aboutPrefab = kAboutTemplate;

    screen._TrophyTrans = LadderLayout::Build(kit, "Ladder", panel, {0, 318});

    screen.myIcon = &kit.Image("MyIcon", panel, {-258, 174}, {76, 76}, P::white, "icon_soldier");
    bb::Image& field = kit.Image("Name", panel, {44, 174}, {480, 72}, P::white, "field");
    auto& input = field.gameObject().AddComponent<bb::InputField>();
    auto& shown = kit.Label("Text", &field.gameObject(), {0, 0}, {448, 60}, "", 30, P::ink, bb::TextAnchor::MiddleLeft);
    auto& hint = kit.Label("Placeholder", &field.gameObject(), {0, 0}, {448, 60},
                           kit.Say("Tap to enter your name", "点击输入名字"), 26, P::ink * glm::vec4(1, 1, 1, 0.7f),
                           bb::TextAnchor::MiddleLeft);
    input.SetTextComponent(&shown);
    input.SetPlaceholder(&hint);
    input.SetCharacterLimit(kNameLimit);
    screen._inputName = &input;
    // The title block stays under the top bar; the line-up is seen in the middle below it.
    for (const char* node : {"Logo", "AboutTap", "Ladder", "MyIcon", "Name"})
        if (bb::GameObject* o = panel->FindChild(node)) UiKit::Pin(o, UiKit::kTop);

    screen._ButtonEnemyNum = &Upgrade(kit, "EnemyNum", panel, -230, kit.Say("ARMY", "兵力"), "icon_army");
    screen._ButtonEnemyPower = &Upgrade(kit, "EnemyPower", panel, 0, kit.Say("POWER", "力量"), "icon_power");
    bb::Button& big = kit.Button("BigEnemy", panel, {230, kCardsY}, {212, 176}, "btn_purple");
    kit.Image("Icon", &big.gameObject(), {0, 26}, {64, 64}, P::white, "icon_big");
    UiKit::Rimmed(kit.Label("Title", &big.gameObject(), {0, 70}, {200, 32}, kit.Say("GIANTS", "巨人"), 26, P::white));
    bb::GameObject* offer =
        &kit.Image("Video", &big.gameObject(), {0, -40}, {176, 44}, P::white, "pill_video").gameObject();
    kit.Image("Play", offer, {-50, 0}, {34, 34}, P::white, "icon_video");
    UiKit::Rimmed(kit.Label("Free", offer, {16, 0}, {110, 40}, kit.Say("FREE", "免费"), 26, P::white));
    // White on a dark strip: on the purple card alone it fell short of 4.5:1.
    kit.Image("HintBack", &big.gameObject(), {0, -74}, {160, 30}, P::ink * glm::vec4(1, 1, 1, 0.8f), "pill")
        .SetRaycastTarget(false);
    kit.Label("Hint", &big.gameObject(), {0, -74}, {200, 28}, kit.Say("next match", "下一局"), 22, P::white);
    screen._ButtonBigEnemy = &big;
    for (bb::Button* b : {screen._ButtonEnemyNum, screen._ButtonEnemyPower, &big})
        UiKit::Pin(&b->gameObject(), UiKit::kBottom);

    screen._ButtonShop =
        &kit.TextButton("Shop", panel, {-222, kButtonsY}, {224, 112}, kit.Say("SHOP", "商店"), 40, "btn_sky");
    bb::Button& start =
        kit.TextButton("Start", panel, {112, kButtonsY}, {400, 124}, kit.Say("START", "开始"), 56, "btn_green");
    start.onClick.AddListener([&screen] { screen.StarClick(); });
    UiKit::Pin(&screen._ButtonShop->gameObject(), UiKit::kBottom);
    UiKit::Pin(&start.gameObject(), UiKit::kBottom);

    // The next skin the trophies unlock, in the strip under the play buttons (an ad banner, when
    // one shows, lies over it there; the shop button stays above). A tap opens the shop.
    bb::Button& next = kit.Button("NextSkin", panel, {0, -566}, {660, 116}, "pill", P::ink * glm::vec4(1, 1, 1, 0.86f));
    bb::GameObject* n = &next.gameObject();
    kit.Image("Frame", n, {-262, 0}, {112, 98}, P::cream, "card").SetRaycastTarget(false);
    kit.Node("Portrait", n, {-262, 0}, {104, 90})->AddComponent<bb::RawImage>().SetRaycastTarget(false);
    kit.Label("Title", n, {10, 26}, {420, 40}, kit.Say("NEXT SKIN", "下一个皮肤"), 28, P::gold,
              bb::TextAnchor::MiddleLeft);
    bb::Slider& bar = kit.Bar("Progress", n, {80, -20}, {360, 30}, P::white * glm::vec4(1, 1, 1, 0.25f), P::gold,
                              "bar_back", "bar_fill");
    bar.SetInteractable(false);
    kit.Label("Count", &bar.gameObject(), {0, 0}, {340, 30}, "0 / 0", 24, P::white);
    kit.Image("Trophy", n, {292, -20}, {44, 44}, P::white, "icon_trophy").SetRaycastTarget(false);
    next.onClick.AddListener([&screen] { screen.ShopClick(); });
    screen._NextSkin = n;
    UiKit::Pin(n, UiKit::kBottom);
    return screen;
}
