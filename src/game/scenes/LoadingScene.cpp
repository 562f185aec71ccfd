#include "game/scenes/LoadingScene.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/ScreenLayouts.h"
#include "game/scenes/UiKit.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/screens/Loading.h"

void LoadingScene::Build(bb::Engine& engine, bool chinese) {
    using P = UiKit::Palette;
    ScreenLayouts::EnsureUi(engine);
    const UiKit kit(engine, chinese);
    bb::GameObject* splash = engine.CreateObject("Loading");
    bb::RectTransform::Of(*splash);
    auto& canvas = splash->AddComponent<bb::Canvas>();
    canvas.SetScaleMode(bb::Canvas::ScaleMode::Expand);
    // The menu's own backdrop colour, so the start screen follows without a jump.
    kit.Stretch("Backdrop", splash)->AddComponent<bb::Image>().SetColor(LookPalette::kMenuSky);
    bb::GameObject* safe = kit.Stretch("Safe", splash);
    safe->AddComponent<bb::SafeArea>();

    kit.Image("Dice", safe, {-70, 210}, {190, 190}, P::white, "icon_dice");
    kit.Image("Dice2", safe, {90, 170}, {130, 130}, P::white * glm::vec4(1, 0.85f, 0.85f, 1), "icon_dice");
    kit.Label("LogoShadow", safe, {4, 25}, {680, 120}, kit.Say("BRAWLBOX", "骰子大乱斗"), 92, P::gold);
    kit.Label("Logo", safe, {0, 31}, {680, 120}, kit.Say("BRAWLBOX", "骰子大乱斗"), 92, P::ink);
    kit.Label("Tagline", safe, {0, -60}, {640, 50}, kit.Say("Roll, throw, push the wall!", "掷骰子，推倒墙！"), 32,
              P::ink * glm::vec4(1, 1, 1, 0.75f));

    auto& loading = splash->AddComponent<Loading>();
    loading.progress = &kit.Bar("Progress", safe, {0, -330}, {460, 36}, P::ink * glm::vec4(1, 1, 1, 0.3f), P::green,
                                "bar_back", "bar_fill");
    loading.progress->SetValueWithoutNotify(0.0f);
    kit.Label("Label", safe, {0, -385}, {460, 44}, kit.Say("Loading...", "加载中..."), 28, P::ink);
}
