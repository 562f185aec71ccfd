#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/data/ReqData.h"

#include <cstdint>
#include <filesystem>

namespace bb {
class Button;
class GameObject;
class Text;
class Transform;
} // namespace bb

// The result screen: lays out a win or a loss, counts the trophies over to or away from the
// player, pays the gold by a flight of coins (Continue) or three times as much after a rewarded
// video (Continue x3), and reloads the scene when the last coin has arrived.
//
// The result is saved when it comes in (gold, trophies, the match counted), and the tripling when
// its reward comes: closing the game on this screen loses nothing. The count and the coins then
// only show what is already saved. The reload waits while a Continue x3 video may still reward.
//
// Layout (children by index) of the pairing screen's bar it takes over as uiSlider: 1 / 2 = the
// player's / opponent's change block, whose child 2 is the change text; 3 / 4 = the player's /
// opponent's trophy label, whose child 0 is the count text. _GoldObj's child 0 is the gold text.
class UIGameOver : public bb::Component {
public:
    static UIGameOver* Instance;
    static constexpr const char* kCoinTemplate = "Brawlbox/Prefab/EffectGold";
    static constexpr int kCoins = 10;
    // How long the result takes to come in before the trophy count starts.
    static constexpr float kEntranceSeconds = 0.5f;

    bb::GameObject* gWin = nullptr;
    bb::GameObject* gLose = nullptr;
    bb::GameObject* uiSlider = nullptr;
    bb::GameObject* uiTrophy = nullptr;
    bb::GameObject* _TrophyPoint = nullptr;
    bb::GameObject* _GoldObj = nullptr;
    bb::Text* _RewardText = nullptr;
    bb::Text* _GoldText = nullptr;
    // The match's trophy change, large and whole under the banner ("+7", "-7").
    bb::Text* _TrophyChangeText = nullptr;
    bb::Button* BtnContinue = nullptr;
    bb::Button* BtnContinueX3 = nullptr;
    bb::Button* BtnFx = nullptr;
    // Says where Share put the picture; hidden until then.
    bb::Text* _ShareNote = nullptr;
    static constexpr double kNoteSeconds = 5.0;
    // Gold still to be paid by the coins in flight; all flights pay from it.
    int32_t mGoldReward = 0;
    // Gold each coin pays: a tenth of mGoldReward, set by ToLayer and again by the tripling; at
    // least 1 while gold is owed.
    int32_t mGoldRewardVar = 0;
    // Trophies still to move, signed: + toward the player.
    float mTrophyReward = 0;
    // +1 counting toward the player, -1 away, 0 not counting.
    int32_t mPan = 0;
    float _latsTime = 0;

    // Lays out the win or the loss by the menu switcher's current menu, then brings the result in;
    // the trophy count starts when it has come in.
    void ToLayer();
    // Starts the trophy count and counts the match in Level. Runs once per result; later calls do
    // nothing.
    void SetTrophyAction();
    void ContinueClick();
    void ContinueX3Click();
    void FxClick();
    // Ten coins from _starTra's world position into the gold counter.
    void EffectGold(bb::Transform* _starTra);
    bb::Routine delay_get();

    // The share a coin pays of `reward`.
    static int32_t Share(int32_t reward);
    int CoinsInFlight() const { return coinsInFlight_; }
    // Whether SetTrophyAction has run for this result.
    bool TrophyActionStarted() const { return trophyStarted_; }
    // The picture the last Share wrote, if it wrote one.
    const std::filesystem::path& LastShare() const { return lastShare_; }
    // Whether the last coin has asked for the reload.
    bool Reloading() const { return reloading_; }
    // The gold this result pays in all: the base reward, three times it after the video.
    int32_t GoldPaid() const { return paidGold_; }
    // The record as it stands once this result is paid; what is saved while the screen is up.
    const ReqData& Result() const { return result_; }

    void OnCreate() override;
    void OnFixedStep() override;
    void OnDestroyed() override;

private:
    // One tenth of a trophy; ends the count, with a save, once the change is used up.
    void CountStep();
    void CoinArrived(bb::GameObject* coin);
    void PlayEntrance();
    void SaveResult();
    void ShowRewardLine();
    // Reloads unless a reward may still come or coins still fly.
    void ReloadWhenDone();
    void Reload();

    int coinsInFlight_ = 0;
    bool trophyStarted_ = false;
    bool reloading_ = false;
    ReqData result_;
    int32_t baseGold_ = 0;
    int32_t paidGold_ = 0;
    // The Continue x3 video has rewarded; the tripling follows two steps later.
    bool rewardComing_ = false;
    // Every coin has landed; the reload waits for the video.
    bool paidOut_ = false;
    bool tripleAsked_ = false;
    std::filesystem::path lastShare_;
    uint64_t noteTimer_ = 0;
};
