#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace bb {
class Button;
class GameObject;
class Text;
} // namespace bb

// The settings panel over the start screen: sound and vibration switches (the data store's
// bIsSound and bIsVibrator, kept from one launch to the next), More games and Feedback.
class UISetting : public bb::Component {
public:
    static constexpr const char* kSoundSpriteZh = "Brawlbox/Image/34_zh";
    static constexpr const char* kShockSpriteZh = "Brawlbox/Image/105_zh";
    static constexpr const char* kOnSpriteZh = "Brawlbox/ScenesUI/UI/switch_on_zh";

    // Visible exactly while its switch is on.
    bb::GameObject* _soundObj = nullptr;
    // Struck across the speaker while the sound is off.
    bb::GameObject* _mutedObj = nullptr;
    bb::GameObject* _shockObj = nullptr;
    bb::Button* _SoundButton = nullptr;
    bb::Button* _ShockButton = nullptr;
    bb::Button* _MoreGameButton = nullptr;
    bb::Button* _AppraiseButton = nullptr;
    bb::Button* _CloseButton = nullptr;
    // A desktop has no store to open: More games and Feedback answer here for a few seconds.
    bb::Text* _Note = nullptr;
    static constexpr double kNoteSeconds = 4.0;

    void SoundClick();
    void ShockClick();
    void MoreGameClick();
    void FeedBackClick();
    void CloseClick();

    void OnCreate() override;
    void OnShow() override;
    void OnFirstActive() override;

private:
    void ShowNote(const std::string& text);
    uint64_t noteTimer_ = 0;
};
