#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scheduler.h"
#include "game/units/HelpPrompt.h"

#include <glm/glm.hpp>
#include <string>

namespace bb {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Slider;
class Text;
} // namespace bb

// The pairing screen, up for the whole match: the pairing sequence that releases the pause 3 s
// after the panel is shown, the balance bar that follows the wall, and the tutorial prompts.
//
// Layout (children by index): _SliderTransform 0 = the slider (its child 0 the background image,
// its child 1 the fill area whose child 0 is the fill image), 1 and 2 = the trophy change blocks
// the result screen uses, 3 and 4 = the trophy labels moved in at the end of pairing. myName and
// thenName: 0 = the name plate (its child 0 the name text), 1 = the trophy label (its child 0 the
// trophy text); the plate's child 1 the camp's portrait frame (its child 0 the picture, 1 the "?"). myImage and
// thenImage: 0 = lead marker, 1 = defeat marker. _HelpLayer: 0 = hand, 1 = waiting panel, 2 = mask (its child 4 the
// instruction text, its child 5 the close button).
class UIReady : public bb::Component {
public:
    using EnumHelpState = HelpPrompt::EnumHelpState;

    static UIReady* Instance;
    static constexpr const char* kHandDown = "Brawlbox/Image/im_hand";
    static constexpr const char* kHandUp = "Brawlbox/Image/im_hand_up";
    static constexpr const char* kStarParameter = "isStar";

    int mLoadingIndex = 0;
    bb::Slider* _slider = nullptr;
    bb::Image* myLoading = nullptr;
    bb::Image* thenLoading = nullptr;
    bb::GameObject* myName = nullptr;
    bb::GameObject* thenName = nullptr;
    bb::Image* myImage = nullptr;
    bb::Image* thenImage = nullptr;
    bb::GameObject* _SliderTransform = nullptr;
    bb::GameObject* _HelpLayer = nullptr;
    bb::Image* _HelpHand = nullptr;
    bb::GameObject* _HelpWaiting = nullptr;
    bb::CanvasGroup* _HelpMask = nullptr;
    bb::Button* _HelpCloseButton = nullptr;
    // The hand's world position once laid out: its rest position.
    glm::vec3 _HelpHandDefaultVec{0.0f};
    bb::Text* _HelpText = nullptr;
    // Under "VS": "finding an opponent" while the names roll, "found" when the last one stays.
    bb::Text* status = nullptr;

    // One pairing tick of the repeating timer: seven opponent picks, the bar's entrance, the release.
    void Pairing();
    // One tutorial prompt step; ignored outside a tutorial match. _moveLong is read by TouchMove only.
    void SetHelpState(EnumHelpState _HelpState, float _moveLong);
    // A random opponent name from the name table in the scene's language.
    static std::string GetChinessName();
    // The instruction for a tutorial stage, or null for a stage that has none.
    static const char* HelpText(int helpId, bool chinese);

    void OnCreate() override;
    void OnFirstActive() override;
    void OnFixedStep() override;
    void OnDestroyed() override;

private:
    void StartPairing();
    void UpdateBar();
    void CloseClick();
    void CloseFaded();
    void ShowPortrait(bb::GameObject* name, int skin);
    void ShowStatus(int pick);

    bb::Scheduler::Id pairingTimer_ = 0;
};
