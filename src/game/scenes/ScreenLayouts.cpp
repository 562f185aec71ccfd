#include "game/scenes/ScreenLayouts.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameManager.h"
#include "game/scenes/PairingLayout.h"
#include "game/scenes/ResultLayout.h"
#include "game/scenes/SettingLayout.h"
#include "game/scenes/ShopLayout.h"
#include "game/scenes/StartScreenLayout.h"
#include "game/scenes/UiKit.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIReady.h"
#include "game/screens/UIManager.h"
#include "game/units/HelpPlayer.h"

namespace {
void Fill(bb::GameObject* panel) {
    auto& rect = bb::RectTransform::Of(*panel);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
}
} // namespace

void ScreenLayouts::EnsureUi(bb::Engine& engine) {
    if (!engine.GetSystem<bb::UiSystem>()) engine.AddSystem<bb::UiSystem>(engine);
}

void ScreenLayouts::Build(bb::Engine& engine, GameManager& game, UIManager& menus) {
    EnsureUi(engine);
    const UiKit kit(engine, game.isChinese);
    bb::GameObject& canvas = menus.gameObject();
    bb::RectTransform::Of(canvas);
    canvas.AddComponent<bb::Canvas>().SetSortingOrder(kSortingOrder);
    for (bb::GameObject* panel : {menus.menuStar, menus.menuShop, menus.menuResult, menus.menuSetting, menus.menuReady})
        if (panel) Fill(panel);

    // Panels draw in child order; the shop and the settings, the overlays of the start screen, come
    // after it.
    if (menus.menuStar) StartScreenLayout::Build(kit, menus.menuStar);
    UIReady* ready = menus.menuReady ? &PairingLayout::Build(kit, menus.menuReady) : nullptr;
    if (menus.menuResult) ResultLayout::Build(kit, menus.menuResult, ready ? ready->_SliderTransform : nullptr);
    if (menus.menuShop) ShopLayout::Build(kit, menus.menuShop, game);
    if (menus.menuSetting) SettingLayout::Build(kit, menus.menuSetting);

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
