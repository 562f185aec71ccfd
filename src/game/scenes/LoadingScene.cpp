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

    // The start screen's title art, a little larger: the first thing the player sees.
    kit.TitleArt("Logo", safe, {0, 250}, 660);
    kit.Label("Tagline", safe, {0, 110}, {640, 50}, kit.Say("Roll, throw, push the wall!", "掷骰子，推倒墙！"), 32,
              P::ink * glm::vec4(1, 1, 1, 0.8f));

    auto& loading = splash->AddComponent<Loading>();
    // A tip card while the game loads: how to play, a line at a time.
    bb::Image& card = kit.Image("Tip", safe, {0, -120}, {600, 190}, P::white, "panel");
    card.SetRaycastTarget(false);
    bb::Image& badge = kit.Image("Badge", &card.gameObject(), {0, 95}, {150, 52}, P::ink, "pill");
    badge.SetRaycastTarget(false);
    kit.Label("Word", &badge.gameObject(), {0, 1}, {140, 46}, kit.Say("TIP", "小提示"), 28, P::gold);
    loading.tip = &kit.Label("Text", &card.gameObject(), {0, -12}, {540, 130}, "", 30, P::ink);
    if (kit.Chinese())
        loading.tips = {"骰子落在道具上：x2 让士兵翻倍！", "把墙一直推到底就能获胜。", "赢得奖杯，解锁新皮肤。",
                        "在开始界面升级你的军队。"};
    else
        loading.tips = {"Land the die on a pad: x2 doubles your soldiers!", "Push the wall all the way to win.",
                        "Win trophies to unlock new skins.", "Upgrade your army on the start screen."};

    loading.progress = &kit.Bar("Progress", safe, {0, -330}, {460, 36}, P::ink * glm::vec4(1, 1, 1, 0.3f), P::green,
                                "bar_back", "bar_fill");
    loading.rider = &kit.Image("Rider", safe, {-230, -330}, {64, 64}, P::white, "icon_dice").gameObject();
    loading.riderTrack = 460;
    loading.riderY = -330;
    loading.label = &kit.Label("Label", safe, {0, -385}, {460, 44}, "", 28, P::ink);
    loading.labelText = kit.Say("Loading...", "加载中...");
    loading.Show(); // the first frame shows 0 % and the first tip
}
