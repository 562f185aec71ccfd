/*
 * Drives the settings panel. The buttons are wired once on creation, the switch marks are set from
 * the data store whenever the panel is shown, and a click on a switch writes the flipped value to
 * the store and then sets the marks from what the store holds. The sound and vibration state
 * therefore lives in the store alone, and the panel keeps no copy that could drift from it. More
 * games and Feedback share one line of text, which a timer hides again.
 */
#include "game/screens/UISetting.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/ScreenSprites.h"
#include "game/screens/ScreenText.h"
#include "game/services/AudioManager.h"

using namespace screenkit;

namespace {
// A button left out of the layout is skipped, so the panel works without it.
void Bind(bb::Button* button, std::function<void()> fn) {
    if (button) button->onClick.AddListener(std::move(fn));
}
} // namespace

void UISetting::OnCreate() {
    Bind(_SoundButton, [this] { SoundClick(); });
    Bind(_ShockButton, [this] { ShockClick(); });
    Bind(_MoreGameButton, [this] { MoreGameClick(); });
    Bind(_AppraiseButton, [this] { FeedBackClick(); });
    Bind(_CloseButton, [this] { CloseClick(); });
}

void UISetting::OnFirstActive() {
    // The sprites laid out in the scene stay as they are unless the scene is Chinese, and also
    // when there is no GameManager.
    if (!GameManager::Instance || !GameManager::Instance->isChinese) return;
    if (_MoreGameButton) Show(&_MoreGameButton->gameObject(), false);
    if (_AppraiseButton) Show(&_AppraiseButton->gameObject(), false);
    auto swap = [](bb::Button* button, const char* path) {
        if (auto* image = button ? button->gameObject().GetComponent<bb::Image>() : nullptr)
            ScreenSprites::Set(*image, path);
    };
    swap(_SoundButton, kSoundSpriteZh);
    swap(_ShockButton, kShockSpriteZh);
    for (bb::GameObject* mark : {_soundObj, _shockObj})
        if (auto* image = mark ? mark->GetComponent<bb::Image>() : nullptr) ScreenSprites::Set(*image, kOnSpriteZh);
}

void UISetting::OnShow() {
    const OnceData& data = OnceData::Instance();
    Show(_soundObj, data.bIsSound);
    Show(_mutedObj, !data.bIsSound);
    Show(_shockObj, data.bIsVibrator);
}

void UISetting::SoundClick() {
    // Before the switch: the click is heard when sound goes off, not when it comes back on.
    PlayButton();
    OnceData& data = OnceData::Instance();
    data.SetSound(!data.bIsSound);
    Show(_soundObj, data.bIsSound);
    Show(_mutedObj, !data.bIsSound);
}

void UISetting::ShockClick() {
    PlayButton();
    OnceData& data = OnceData::Instance();
    data.SetVibrator(!data.bIsVibrator);
    Show(_shockObj, data.bIsVibrator);
}

void UISetting::MoreGameClick() {
    PlayButton();
    ShowNote(ScreenText::Say("No other games yet: Brawlbox is the only one", "暂无更多游戏"));
}

void UISetting::FeedBackClick() {
    PlayButton();
    ShowNote(ScreenText::Say("Thank you! Tell us what you think where you got the game",
                             "谢谢！请在下载本游戏的地方留下意见"));
}

void UISetting::ShowNote(const std::string& text) {
    if (!_Note) return;
    _Note->SetText(text);
    bb::GameObject* note = &_Note->gameObject();
    note->SetActive(true);
    // Restarts the countdown. Without the cancel, a second click 3 s after the first would lose
    // its text 1 s later, when the first timer ran out, instead of after the full 4 s.
    engine().scheduler().Cancel(noteTimer_);
    noteTimer_ = engine().scheduler().After(note, kNoteSeconds, [note] { note->SetActive(false); });
}

void UISetting::CloseClick() {
    PlayButton();
    gameObject().SetActive(false);
}
