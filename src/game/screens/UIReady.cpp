/*
 * Runs the screen between the start menu and the fight: a staged search for an opponent, the
 * balance bar during the match and the touch tutorial. StartPairing paints both sides and starts a
 * repeating timer; each Pairing tick advances mLoadingIndex, which alone decides what happens,
 * until the last stage lifts the match's pause. From then on UpdateBar follows CenterWall on each
 * fixed step. Tutorial states arrive through HelpPrompt into SetHelpState and act only while
 * GameManager's mHelp is above zero, which CloseFaded ends.
 */
#include "game/screens/UIReady.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/screens/Contrast.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/ScreenSprites.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UIShop.h"
#include "game/services/AudioManager.h"

#include <algorithm>

using namespace screenkit;

UIReady* UIReady::Instance = nullptr;

namespace {
// Passes a null node on as null, so a missing child in a lookup chain ends as a null pointer that
// the users below test for.
template <class T> T* Get(bb::GameObject* node) {
    return node ? node->GetComponent<T>() : nullptr;
}

void Tint(bb::GameObject* node, const glm::vec4& colour) {
    if (auto* image = Get<bb::Image>(node)) image->SetColor(colour);
}
} // namespace

// An id outside 1 to 3 gives null, and SetHelpState then keeps the text already in place.
const char* UIReady::HelpText(int helpId, bool chinese) {
    switch (helpId) {
    case 1:
        return chinese ? "请掷骰子" : "Please roll the dice";
    case 2:
        return chinese ? "瞄准敌人" : "Aim at the enemy";
    case 3:
        return chinese ? "借助道具" : "Use buff";
    default:
        return nullptr;
    }
}

// Parts are found by child index, so reordering the children in the layout breaks these lookups
// without any error. Pointers are kept here because later code shows, hides and recolours the
// parts without searching again.
void UIReady::OnCreate() {
    Instance = this;
    HelpPrompt::Listen([this](EnumHelpState state, float value) { SetHelpState(state, value); });
    bb::GameObject* hand = ChildOf(_HelpLayer, 0);
    _HelpHand = Get<bb::Image>(hand);
    Show(hand, false);
    _HelpWaiting = ChildOf(_HelpLayer, 1);
    Show(_HelpWaiting, false);
    bb::GameObject* mask = ChildOf(_HelpLayer, 2);
    _HelpMask = Get<bb::CanvasGroup>(mask);
    Show(mask, false);
    _HelpText = Get<bb::Text>(ChildOf(mask, 4));
    bb::GameObject* close = ChildOf(mask, 5);
    _HelpCloseButton = Get<bb::Button>(close);
    if (_HelpCloseButton) _HelpCloseButton->onClick.AddListener([this] { CloseClick(); });
    Show(close, false);
    bb::GameObject* slider = ChildOf(_SliderTransform, 0);
    _slider = Get<bb::Slider>(slider);
    // The two sides of the bar are images at different depths: the player's is the first child of
    // the slider's child 1, the opponent's is the slider's child 0.
    myLoading = Get<bb::Image>(ChildOf(ChildOf(slider, 1), 0));
    thenLoading = Get<bb::Image>(ChildOf(slider, 0));
    Show(_SliderTransform, false);
}

void UIReady::OnDestroyed() {
    if (Instance != this) return;
    Instance = nullptr;
    // The listener captures this, so it must not outlive the screen. The check above keeps an
    // older screen from removing the listener of a newer one.
    HelpPrompt::Listen(nullptr);
}

void UIReady::OnFirstActive() {
    // The rest position is a laid-out world position, known once the panel is up on the screen.
    if (auto* ui = engine().GetSystem<bb::UiSystem>()) ui->Layout();
    // TouchMove measures from this position, so it must be read after the layout has run.
    if (_HelpHand) _HelpHandDefaultVec = _HelpHand->transform().Position();
    StartPairing();
}

void UIReady::StartPairing() {
    GameManager* game = GameManager::Instance;
    // Without a GameManager both camps fall back to white.
    const glm::vec4 mine = game ? game->GetPlayerColor(true) : glm::vec4(1.0f);
    const glm::vec4 theirs = game ? game->GetPlayerColor(false) : glm::vec4(1.0f);
    Tint(ChildOf(myName, 0), mine);
    if (myImage) myImage->SetColor(mine);
    if (myLoading) myLoading->SetColor(mine);
    Tint(ChildOf(thenName, 0), theirs);
    // White names on dark plates, ink on light ones (a yellow or mint camp).
    for (auto [name, plate] : {std::pair{myName, mine}, std::pair{thenName, theirs}})
        if (auto* text = Get<bb::Text>(ChildOf(ChildOf(name, 0), 0))) {
            const glm::vec4 colour = Contrast::TextOn(plate, Contrast::kDarkText);
            text->SetColor(colour);
            // The plate's gloss lightens it: a white name gets an ink rim to stand on.
            text->SetOutline(Contrast::kDarkText, colour == glm::vec4(1.0f) ? 0.08f : 0.0f);
        }
    if (thenImage) thenImage->SetColor(theirs);
    if (thenLoading) thenLoading->SetColor(theirs);
    if (game) ShowPortrait(myName, game->P_My.mEnemyID);
    // No opponent has been picked yet, so -1 asks for the question mark.
    ShowPortrait(thenName, -1);
    ShowStatus(0);

    const ReqData& record = OnceData::Instance()._SaveData;
    SetText(ChildOf(ChildOf(myName, 0), 0), ScreenText::PlayerName(record.myPlayerName.value_or("")));
    SetText(ChildOf(ChildOf(myName, 1), 0), ScreenText::Number(record.mTrophy));

    // Child 1 of each side's image is the mark UpdateBar shows when the bar reaches an end.
    // UpdateBar does not hide it again, so it has to start hidden.
    if (myImage) Show(ChildOf(&myImage->gameObject(), 1), false);
    if (thenImage) Show(ChildOf(&thenImage->gameObject(), 1), false);
    if (_slider) _slider->SetInteractable(false);
    // The handle is kept so that Pairing can stop the repetition at its last stage.
    pairingTimer_ = engine().scheduler().Repeat(&gameObject(), 1.0, 0.2, [this] { Pairing(); });
}

// Each row holds the same entry in both languages, and the current language picks the column. With
// no names loaded or no current engine it returns an empty string.
std::string UIReady::GetChinessName() {
    const auto& names = OnceData::Instance()._NameInfo;
    bb::Engine* engine = bb::Engine::Current();
    if (names.empty() || !engine) return "";
    const int i = engine->random().RangeExclusive(0, static_cast<int>(names.size()));
    const bool chinese = GameManager::Instance ? GameManager::Instance->isChinese : true;
    return chinese ? names[i].chinese : names[i].english;
}

// Ticks 1 to 7 shuffle candidates, 8 starts the animation, 9 and 10 only let time pass, and 11
// starts the match. mLoadingIndex is not reset here, so the sequence plays once per screen.
void UIReady::Pairing() {
    const int n = ++mLoadingIndex;
    GameManager* game = GameManager::Instance;
    if (n >= 1 && n <= 7) {
        SetText(ChildOf(ChildOf(thenName, 0), 0), GetChinessName());
        const int t = static_cast<int>(OnceData::Instance()._SaveData.mTrophy);
        // The opponent's total is drawn near the player's, with the upper bound excluded: 20
        // trophies give 15 to 26, and 2 trophies give 0 to 8 because the lower bound stops at
        // zero.
        const int drawn = engine().random().RangeExclusive(std::max(0, t - 5), t + 7);
        // Every tick overwrites the previous draw, so the value from tick 7 is the one the match
        // keeps.
        if (game) game->P_Then.mTrophy = static_cast<float>(drawn);
        SetText(ChildOf(ChildOf(thenName, 1), 0), ScreenText::Number(static_cast<float>(drawn)));
        // The opponent's portrait turns through the skins with the names and stops on its own.
        const int skins = static_cast<int>(OnceData::Instance()._shopDate.size());
        const int skin = game ? game->P_Then.mEnemyID : 0;
        // With 8 skins and an own skin of 2, tick 1 shows 7 and tick 2 shows 12 % 8 = 4. Tick 7
        // shows the real skin 2, so the portrait agrees with the opponent actually fought. With
        // one skin or none there is nothing to turn through, and the remainder by zero is avoided.
        ShowPortrait(thenName, n == 7 || skins <= 1 ? skin : (skin + 5 * n) % skins);
        ShowStatus(n);
    } else if (n == 8) {
        if (auto* animator = gameObject().GetComponent<bb::Animator>()) animator->SetBool(kStarParameter, true);
    } else if (n == 11) {
        // Both trophy labels leave their name plates for the bar. Afterwards child 1 of a plate is
        // no longer its label, so the code that fills the labels by that path must not run again.
        bb::GameObject* myLabel = ChildOf(myName, 1);
        bb::GameObject* thenLabel = ChildOf(thenName, 1);
        if (myLabel) myLabel->SetParent(_SliderTransform, true);
        if (thenLabel) thenLabel->SetParent(_SliderTransform, true);
        if (game) game->isPause = false;
        engine().scheduler().Cancel(pairingTimer_);
        // Arms the tutorial: the next touch finds the waiting node active and opens the help text.
        // With mHelp at zero or less the call does nothing.
        SetHelpState(EnumHelpState::Waiting, 0);
    }
}

void UIReady::ShowPortrait(bb::GameObject* name, int skin) {
    bb::GameObject* face = ChildOf(ChildOf(name, 0), 1);
    auto* picture = Get<bb::RawImage>(ChildOf(face, 0));
    if (!picture) return;
    // Before the first pick, and for a skin without a rendered portrait, a "?" in the frame.
    const bool shown = skin >= 0 && ScreenSprites::SetTexture(*picture, UIShop::kPortraitPath + std::to_string(skin));
    picture->gameObject().SetActive(shown);
    Show(ChildOf(face, 1), !shown);
}

void UIReady::ShowStatus(int pick) {
    if (!status) return;
    const bool chinese = GameManager::Instance ? GameManager::Instance->isChinese : true;
    if (pick < 7) {
        // The dots cycle with the tick: picks 0, 1 and 2 print one, two and three dots, and pick 3
        // starts again at one.
        status->SetText(std::string(chinese ? "正在寻找对手" : "Finding an opponent") + std::string(pick % 3 + 1, '.'));
        status->SetColor(glm::vec4(1.0f));
        return;
    }
    status->SetText(chinese ? "找到对手!" : "Opponent found!");
    status->SetColor({1.0f, 0.824f, 0.247f, 1.0f}); // the palette's gold
    // "VS" punches in as the opponent is settled.
    bb::GameObject* versus = status->gameObject().Parent();
    // The scale is set on the parent of the status text, so the text grows and settles together
    // with it.
    versus->transform().SetLocalScale(glm::vec3(1.35f));
    bb::Tween::Scale(versus, 1.0f, 0.3f).SetEase(bb::Ease::OutBack);
}

void UIReady::OnFixedStep() {
    UpdateBar();
}

void UIReady::UpdateBar() {
    // Maps the wall's -1 to 1 onto the slider's 0 to 1: 0.4 becomes 0.7, and a missing wall gives
    // the middle, 0.5.
    const float x = (CenterWall::Instance ? CenterWall::Instance->GetLongProp() : 0.0f) * 0.5f + 0.5f;
    if (_slider) _slider->SetValue(x);
    bb::GameObject* mine = myImage ? &myImage->gameObject() : nullptr;
    bb::GameObject* theirs = thenImage ? &thenImage->gameObject() : nullptr;
    // Exact comparison works for an untouched wall, since 0 * 0.5 + 0.5 is exactly 0.5. An even
    // bar shows neither side's leading mark.
    if (x == 0.5f) {
        Show(ChildOf(mine, 0), false);
        Show(ChildOf(theirs, 0), false);
    } else {
        Show(ChildOf(mine, 0), x > 0.5f);
        Show(ChildOf(theirs, 0), x < 0.5f);
    }
    // The mark goes to the losing side: a full bar marks the opponent, an empty one the player.
    if (x >= 1.0f) Show(ChildOf(theirs, 1), true);
    if (x <= 0.0f) Show(ChildOf(mine, 1), true);
}

void UIReady::SetHelpState(EnumHelpState _HelpState, float _moveLong) {
    GameManager* game = GameManager::Instance;
    // Once mHelp has dropped to zero every prompt is ignored, so callers need not know whether the
    // tutorial is still running.
    if (!game || game->mHelp <= 0 || static_cast<int>(_HelpState) > 5) return;
    bb::GameObject* hand = _HelpHand ? &_HelpHand->gameObject() : nullptr;
    switch (_HelpState) {
    case EnumHelpState::Waiting:
        Show(_HelpWaiting, true);
        break;
    case EnumHelpState::TochDown: {
        if (_HelpHand) ScreenSprites::Set(*_HelpHand, kHandDown);
        Show(hand, true);
        // The waiting node serves as a one-time flag: the first touch after Waiting opens the mask
        // and clears it, and later touches only change the hand.
        if (!_HelpWaiting || !_HelpWaiting->ActiveSelf()) break;
        if (const char* text = HelpText(game->GetHelpID(), game->isChinese); text && _HelpText)
            _HelpText->SetText(text);
        Show(_HelpWaiting, false);
        if (_HelpMask) {
            _HelpMask->gameObject().SetActive(true);
            bb::Tween::Fade(*_HelpMask, 1.0f, 0.5f);
        }
        break;
    }
    case EnumHelpState::TouchMove:
        // The offset is taken from the rest position, not the current one, so _moveLong must be
        // the whole distance dragged so far. Positive values move the hand down.
        if (hand) hand->transform().SetPosition(_HelpHandDefaultVec - glm::vec3(0, _moveLong, 0));
        break;
    case EnumHelpState::TouchUp:
        if (_HelpHand) ScreenSprites::Set(*_HelpHand, kHandUp);
        break;
    case EnumHelpState::HideHead:
        Show(hand, false);
        break;
    case EnumHelpState::OverOnce: {
        // Ids 1, 2 and 3 give 2, 12 and 22, whose last digit passes the test below. An id of 0
        // gives -8, which fails it and also silences later prompts.
        game->mHelp = game->GetHelpID() * 10 - 8;
        // A close button that is already up is left alone, so its fade does not start over.
        if (game->mHelp % 10 < 2 || !_HelpCloseButton || _HelpCloseButton->gameObject().ActiveSelf()) break;
        _HelpCloseButton->gameObject().SetActive(true);
        if (auto* image = _HelpCloseButton->gameObject().GetComponent<bb::Image>()) {
            // Components above 1 are kept as set and drawn as full intensity.
            image->SetColor({255.0f, 255.0f, 255.0f, 0.0f});
            bb::Tween::Fade(*image, 1.0f, 0.5f);
        }
        break;
    }
    }
}

void UIReady::CloseClick() {
    PlayButton();
    // Disabled before the fade begins, so a second tap during that half second cannot start
    // another one.
    if (_HelpCloseButton) _HelpCloseButton->SetInteractable(false);
    if (!_HelpMask) {
        CloseFaded();
        return;
    }
    bb::Tween::Fade(*_HelpMask, 0.0f, 0.5f).OnComplete([this] { CloseFaded(); });
}

void UIReady::CloseFaded() {
    GameManager* game = GameManager::Instance;
    if (game && game->mHelp > 0) {
        // The check on mHelp makes this happen once, and the value is cleared before SetMaterial
        // so that the dice are refreshed with the tutorial already over.
        game->mHelp = 0;
        if (game->P_My._Dice) game->P_My._Dice->SetMaterial();
    }
    Show(_HelpLayer, false);
}
