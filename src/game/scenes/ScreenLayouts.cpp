#include "game/scenes/ScreenLayouts.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameManager.h"
#include "game/scenes/PairingLayout.h"
#include "game/scenes/ResultLayout.h"
#include "game/scenes/SettingLayout.h"
#include "game/scenes/ShopLayout.h"
#include "game/scenes/StartScreenLayout.h"
#include "game/scenes/UiKit.h"
#include "game/screens/AdOverlay.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIReady.h"
#include "game/units/HelpPlayer.h"

namespace {
// A screen canvas whose reference layout always fits in the window, in any shape.
bb::Canvas& ScreenCanvas(bb::GameObject& object, int sortingOrder) {
    bb::RectTransform::Of(object);
    auto& canvas = object.AddComponent<bb::Canvas>();
    canvas.SetScaleMode(bb::Canvas::ScaleMode::Expand);
    canvas.SetSortingOrder(sortingOrder);
    return canvas;
}
} // namespace

void ScreenLayouts::BuildAdOverlay(const UiKit& kit, GameManager& game) {
    using P = UiKit::Palette;
    bb::GameObject* root = kit.engine().CreateObject("AdOverlay");
    ScreenCanvas(*root, kAdSortingOrder);
    auto& overlay = root->AddComponent<AdOverlay>();
    overlay.chinese = kit.Chinese();
    // The start screen's layout keeps its bottom free for the banner by itself; the board shrinks.
    overlay.cameras[0] = game.cameraGame;

    // The banner and the cover's controls keep clear of notches and system bars; the cover's
    // backdrop hides the whole window.
    bb::GameObject* safe = kit.Stretch("Safe", root);
    safe->AddComponent<bb::SafeArea>();
    bb::GameObject* banner =
        kit.Anchored("Banner", safe, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, AdOverlay::kBannerHeight});
    banner->AddComponent<bb::Image>().SetColor(P::ink);
    kit.Image("Badge", banner, {-300, 0}, {90, 56}, P::gold, "pill");
    kit.Label("Ad", banner, {-300, 0}, {90, 56}, kit.Say("AD", "广告"), 30, P::ink);
    kit.Image("Dice", banner, {-190, 0}, {96, 96}, P::white, "icon_dice");
    kit.Label("Copy", banner, {90, 14}, {420, 56}, kit.Say("Roll, throw, win!", "掷骰子，赢大奖！"), 36, P::white);
    kit.Label("Small", banner, {90, -34}, {420, 36}, kit.Say("sponsored", "赞助内容"), 24,
              P::white * glm::vec4(1, 1, 1, 0.6f));
    overlay.banner = banner;

    bb::GameObject* cover = kit.Stretch("Cover", root);
    cover->AddComponent<bb::Image>().SetColor({0.05f, 0.06f, 0.1f, 0.96f});
    bb::GameObject* coverRoot = cover;
    cover = kit.Stretch("Safe", coverRoot);
    cover->AddComponent<bb::SafeArea>();
    overlay.title = &kit.Label("Title", cover, {0, 470}, {600, 70}, "", 44, P::gold);
    bb::GameObject* screen = &kit.Image("Screen", cover, {0, 60}, {620, 620}, P::sky, "card").gameObject();
    kit.Image("Dice", screen, {0, 60}, {300, 300}, P::white, "icon_dice");
    kit.Image("Play", screen, {0, -190}, {140, 140}, P::white, "icon_video");
    overlay.countdown = &kit.Label("Countdown", cover, {0, -330}, {640, 70}, "", 44, P::white);
    overlay.hint = &kit.Label("Hint", cover, {0, -400}, {640, 44}, "", 28, P::white * glm::vec4(1, 1, 1, 0.7f));
    overlay.closeButton = &kit.Button("Close", cover, {300, 580}, {84, 84}, "btn_close");
    overlay.cover = coverRoot;
}

void ScreenLayouts::EnsureUi(bb::Engine& engine) {
    if (!engine.GetSystem<bb::UiSystem>()) engine.AddSystem<bb::UiSystem>(engine);
}

void ScreenLayouts::Build(bb::Engine& engine, GameManager& game, UIManager& menus) {
    EnsureUi(engine);
    const UiKit kit(engine, game.isChinese);
    bb::GameObject& canvas = menus.gameObject();
    ScreenCanvas(canvas, kSortingOrder);
    // Each panel covers the window's safe area; their widgets are laid out against its edges.
    for (const UIManager::Panel& panel : UIManager::Panels())
        if (bb::GameObject* object = menus.*panel.field) object->AddComponent<bb::SafeArea>();

    // Panels draw in child order; the shop and the settings, the overlays of the start screen, come
    // after it.
    if (menus.menuStar) StartScreenLayout::Build(kit, menus.menuStar);
    UIReady* ready = menus.menuReady ? &PairingLayout::Build(kit, menus.menuReady) : nullptr;
    if (menus.menuResult) ResultLayout::Build(kit, menus.menuResult, ready ? ready->_SliderTransform : nullptr);
    if (menus.menuShop) ShopLayout::Build(kit, menus.menuShop, game);
    if (menus.menuSetting) SettingLayout::Build(kit, menus.menuSetting);

    BuildAdOverlay(kit, game);

    const bool chinese = game.isChinese;
    engine.templates().Register(UIGameOver::kCoinTemplate,
                                [chinese](bb::Engine& e) { return ResultLayout::Coin(UiKit(e, chinese)); });
    engine.templates().Register(StartScreenLayout::kAboutTemplate,
                                [chinese](bb::Engine& e) { return SettingLayout::About(UiKit(e, chinese)); });

    engine.CreateObject("HelpPlayer")->AddComponent<HelpPlayer>();
    // The see-through look of the aid's die and of the soldiers a tutorial pays out; the die tints it.
    if (!game._HelpMaterial) {
        game._HelpMaterial = bb::Material::Create(glm::vec4(1.0f, 1.0f, 1.0f, 0.4f));
        game._HelpMaterial->SetName("Help");
        game._HelpMaterial->SetBlend(bb::Material::Blend::Alpha);
    }
}
