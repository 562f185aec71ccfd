#include "game/screens/UIGameOver.h"
#include "game/data/Saturating.h"

#include "engine/core/Engine.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/screens/ResultShare.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/ScreenSprites.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UIGameStart.h"
#include "game/screens/UIManager.h"
#include "game/services/AdManager.h"
#include "game/services/AudioManager.h"
#include "game/services/StatScenes.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace screenkit;

UIGameOver* UIGameOver::Instance = nullptr;

namespace {
void CentreAnchors(bb::GameObject* node) {
    if (node) bb::RectTransform::Of(*node).SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
}

// A change text floats up and grows, whole for most of the way so it can be read, and fades out
// over its last 0.7 s.
void Float(bb::Text& text) {
    bb::GameObject* o = &text.gameObject();
    bb::Tween::MoveY(o, o->transform().Position().y + 50.0f, 2.2f);
    bb::Tween::Scale(o, 1.4f, 2.2f);
    bb::Tween::Fade(text, 0.0f, 0.7f).SetDelay(1.5f);
}
} // namespace

void UIGameOver::OnCreate() {
    Instance = this;
    _GoldText = TextOf(ChildOf(_GoldObj, 0));
    if (BtnContinue) BtnContinue->onClick.AddListener([this] { ContinueClick(); });
    if (BtnContinueX3) BtnContinueX3->onClick.AddListener([this] { ContinueX3Click(); });
    if (BtnFx) BtnFx->onClick.AddListener([this] { FxClick(); });
    if (GameManager::Instance && GameManager::Instance->isChinese) {
        auto swap = [](bb::GameObject* node, const char* path) {
            if (auto* image = node ? node->GetComponent<bb::Image>() : nullptr) ScreenSprites::Set(*image, path);
        };
        swap(BtnContinue ? &BtnContinue->gameObject() : nullptr, "Brawlbox/Image/49_zh");
        swap(BtnContinueX3 ? &BtnContinueX3->gameObject() : nullptr, "Brawlbox/Image/46_zh");
        swap(gWin, "Brawlbox/Image/8_zh");
        swap(gLose, "Brawlbox/Image/29_zh");
    }
}

void UIGameOver::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void UIGameOver::ToLayer() {
    OnceData& data = OnceData::Instance();
    ReqData& record = data._SaveData;
    GameManager* game = GameManager::Instance;
    mPan = 0;
    if (_GoldText) _GoldText->SetText(std::to_string(record.mGold));

    Show(uiSlider, true);
    CentreAnchors(uiSlider);
    CentreAnchors(uiTrophy);
    if (uiTrophy) {
        uiTrophy->SetParent(_TrophyPoint, true);
        uiTrophy->transform().SetLocalPosition(glm::vec3(0.0f));
        // Drawn now too: a result that moves no trophies has no counting step to draw it.
        if (UIGameStart::Instance) UIGameStart::Instance->SetTrophyData(uiTrophy);
    }

    const auto menu = UIManager::Instance ? UIManager::Instance->mMenuIndex : UIManager::EnumMenu::Empty;
    const std::string level = "Level" + std::to_string(record.Level);
    const int stage = UIGameStart::Instance ? UIGameStart::Instance->GetTrophyLv() : 0;
    const std::string trophyLevel = "TrophyLevel" + std::to_string(stage);
    if (menu == UIManager::EnumMenu::Win) {
        AdManager::Instance()->ShowLuEnd();
        StatScenes::event_lv(StatScenes::LV_COMPLET, level, "");
        StatScenes::event_lv(StatScenes::LV_COMPLET, trophyLevel, "");
        if (uiSlider) uiSlider->SetParent(gWin, true);
        Show(gWin, true);
        Show(gLose, false);
        mGoldReward = 30;
        mTrophyReward = 7;
        if (game && game->P_Then.mTrophy < 7) mTrophyReward = game->P_Then.mTrophy;
    }
    if (menu == UIManager::EnumMenu::Failed) {
        AdManager::Instance()->ShowLuEnd();
        StatScenes::event_lv(StatScenes::LV_FAILED, level, "失败");
        StatScenes::event_lv(StatScenes::LV_FAILED, trophyLevel, "失败");
        if (uiSlider) uiSlider->SetParent(gLose, true);
        Show(gWin, false);
        Show(gLose, true);
        mGoldReward = 10;
        mTrophyReward = -7;
        if (record.mTrophy < 7) mTrophyReward = -static_cast<float>(record.mTrophy);
    }

    record.mPowerWave -= 1;
    if (record.mPowerWave <= 0) record.mPowerWave = 0;
    mGoldRewardVar = Share(mGoldReward);
    baseGold_ = paidGold_ = mGoldReward;
    // What the player has won is kept now; the count and the coins show it arriving.
    result_ = record;
    result_.mGold = SaturatingAdd(result_.mGold, mGoldReward);
    result_.mTrophy += mTrophyReward;
    result_.Level = SaturatingAdd(result_.Level, 1);
    SaveResult();
    ShowRewardLine();
    if (_TrophyChangeText) {
        _TrophyChangeText->SetText(mTrophyReward > 0 ? "+" + ScreenText::Number(mTrophyReward)
                                                     : ScreenText::Number(mTrophyReward));
        // Gold for a gain, a light red for a loss: both read 4.5:1 on the dark pill.
        _TrophyChangeText->SetColor(mTrophyReward < 0 ? glm::vec4(1.0f, 0.55f, 0.55f, 1.0f)
                                                      : glm::vec4(1.0f, 0.824f, 0.247f, 1.0f));
    }
    if (uiSlider) uiSlider->transform().SetLocalPosition({0.0f, -170.0f, 0.0f});
    PlayEntrance();
}

void UIGameOver::SaveResult() {
    OnceData::Instance().SaveRecord(result_);
}

void UIGameOver::ShowRewardLine() {
    if (_RewardText) _RewardText->SetText(ScreenText::GoldWon(paidGold_));
}

void UIGameOver::PlayEntrance() {
    // The banner grows in from behind the bar; the count follows once it stands.
    bb::GameObject* banner = gWin && gWin->ActiveSelf() ? gWin : gLose;
    if (!banner) {
        SetTrophyAction();
        return;
    }
    banner->transform().SetLocalScale(glm::vec3(0.6f));
    bb::Tween::Scale(banner, 1.0f, kEntranceSeconds).SetEase(bb::Ease::OutBack).OnComplete([this] {
        SetTrophyAction();
    });
}

void UIGameOver::SetTrophyAction() {
    if (trophyStarted_) return;
    trophyStarted_ = true;
    if (mTrophyReward < 0) mPan = -1;
    if (mTrophyReward > 0) mPan = 1;
    _latsTime = static_cast<float>(engine().Time());

    bb::Text* mine = TextOf(ChildOf(ChildOf(uiSlider, 1), 2));
    bb::Text* theirs = TextOf(ChildOf(ChildOf(uiSlider, 2), 2));
    const std::string magnitude = ScreenText::Number(std::fabs(mTrophyReward));
    if (mine) {
        mine->gameObject().SetActive(true);
        mine->SetText(mPan > 0 ? "+" + ScreenText::Number(mTrophyReward) : ScreenText::Number(mTrophyReward));
        Float(*mine);
    }
    if (theirs) {
        theirs->gameObject().SetActive(true);
        theirs->SetText(mPan > 0 ? "-" + magnitude : "+" + magnitude);
        Float(*theirs);
    }
    OnceData::Instance()._SaveData.Level = SaturatingAdd(OnceData::Instance()._SaveData.Level, 1);
}

void UIGameOver::OnFixedStep() {
    ReloadWhenDone();
    if (mPan == 0) return;
    const float now = static_cast<float>(engine().Time());
    if (now - _latsTime <= 0.01f) return;
    _latsTime = now;
    CountStep();
}

void UIGameOver::CountStep() {
    OnceData& data = OnceData::Instance();
    ReqData& record = data._SaveData;
    GameManager* game = GameManager::Instance;
    const float d = static_cast<float>(mPan) * 0.1f;
    record.mTrophy += d;
    if (game) game->P_Then.mTrophy -= d;
    mTrophyReward -= d;
    if (UIGameStart::Instance && uiTrophy) UIGameStart::Instance->SetTrophyData(uiTrophy);
    if (bb::Text* t = TextOf(ChildOf(ChildOf(uiSlider, 3), 0))) t->SetText(ScreenText::Rounded(record.mTrophy));
    if (bb::Text* t = TextOf(ChildOf(ChildOf(uiSlider, 4), 0)); t && game)
        t->SetText(ScreenText::Rounded(game->P_Then.mTrophy));
    if ((mTrophyReward <= 0 && mPan > 0) || (mTrophyReward >= 0 && mPan < 0)) {
        // The count has caught up with what was saved when the result came in.
        SaveResult();
        mPan = 0;
    }
}

void UIGameOver::ContinueClick() {
    PlayButton();
    if (BtnContinue) BtnContinue->SetInteractable(false);
    EffectGold(BtnContinue ? &BtnContinue->transform() : nullptr);
}

void UIGameOver::ContinueX3Click() {
    PlayButton();
    tripleAsked_ = true;
    bb::Engine* world = &engine();
    const int scene = world->scenes().LoadCount();
    AdManager::Instance()->showVideo([this, world, scene] {
        // The stored action outlives this scene; a reward after a reload has no result to triple.
        if (world->scenes().LoadCount() != scene) return;
        rewardComing_ = true;
        world->StartRoutine(&gameObject(), delay_get());
    });
}

bb::Routine UIGameOver::delay_get() {
    co_await bb::NextFixedStep{};
    co_await bb::NextFixedStep{};
    rewardComing_ = false;
    if (reloading_ || !BtnContinueX3 || !BtnContinueX3->Interactable()) co_return;
    // Three times the result in all, whatever Continue has already paid of it.
    const int32_t extra = 2 * baseGold_;
    paidGold_ += extra;
    result_.mGold = SaturatingAdd(result_.mGold, extra);
    SaveResult();
    ShowRewardLine();
    mGoldReward += extra;
    mGoldRewardVar = Share(mGoldReward);
    paidOut_ = false;
    BtnContinueX3->SetInteractable(false);
    EffectGold(&BtnContinueX3->transform());
}

void UIGameOver::FxClick() {
    PlayButton();
    // The sharing hook of the phone build does nothing here; a desktop keeps a picture instead.
    AdManager::Instance()->ShowLuFengxiang([] {});
    const ResultShare::Outcome outcome = ResultShare::Share(engine());
    lastShare_ = outcome.file;
    if (!_ShareNote) return;
    _ShareNote->SetText(outcome.message);
    bb::GameObject* note = &_ShareNote->gameObject();
    note->SetActive(true);
    engine().scheduler().Cancel(noteTimer_);
    noteTimer_ = engine().scheduler().After(note, kNoteSeconds, [note] { note->SetActive(false); });
}

int32_t UIGameOver::Share(int32_t reward) {
    // A tenth, but at least 1 while gold is owed: a share of 0 would never pay the reward off.
    return reward > 0 ? std::max<int32_t>(1, reward / 10) : reward / 10;
}

void UIGameOver::EffectGold(bb::Transform* _starTra) {
    if (!_GoldObj || !engine().templates().Has(kCoinTemplate)) return;
    const glm::vec3 from = _starTra ? _starTra->Position() : _GoldObj->transform().Position();
    bb::Random& random = engine().random();
    for (int i = 0; i < kCoins; ++i) {
        bb::GameObject* coin = engine().Instantiate(kCoinTemplate, from, glm::quat(1, 0, 0, 0));
        ++coinsInFlight_;
        coin->SetParent(_GoldObj, true);
        // Sized in canvas units like the counter it flies to, whatever the window's scale.
        coin->transform().SetLocalScale(glm::vec3(1.0f));
        const int a = random.RangeExclusive(0, 10);
        const int b = random.RangeExclusive(0, 10);
        const int c = random.RangeExclusive(25, 110);
        const int d = random.RangeExclusive(25, 110);
        const float s = a < 5 ? -1.0f : 1.0f;
        const float t = b < 5 ? -1.0f : 1.0f;
        const glm::vec3 scatter = coin->transform().LocalPosition() + glm::vec3(c * s, d * t, 0.0f);
        const float out = random.Range(0.3f, 0.7f);
        bb::Sequence::Create(engine())
            .Append(bb::Tween::LocalMove(coin, scatter, out))
            .Append(bb::Tween::LocalMove(coin, glm::vec3(0.0f), 1.0f))
            .AppendCallback([this, coin] { CoinArrived(coin); });
    }
}

void UIGameOver::CoinArrived(bb::GameObject* coin) {
    engine().Destroy(coin);
    --coinsInFlight_;
    // Coins landing in the frame that already asked for the reload would pay past the reward.
    if (reloading_) return;
    ReqData& record = OnceData::Instance()._SaveData;
    // A late tripling can leave more unpaid than the coins still in the air carry at the new share;
    // the last one pays the rest, or the screen would wait for coins that never come.
    const int32_t pay = coinsInFlight_ == 0 ? std::max(mGoldRewardVar, mGoldReward) : mGoldRewardVar;
    record.mGold = SaturatingAdd(record.mGold, pay);
    if (_GoldText) _GoldText->SetText(std::to_string(record.mGold));
    mGoldReward -= pay;
    if (mGoldReward > 0) return;
    paidOut_ = true;
    ReloadWhenDone();
}

void UIGameOver::ReloadWhenDone() {
    if (reloading_ || !paidOut_ || coinsInFlight_ > 0) return;
    // A Continue x3 video still playing, or its reward on the way, would be lost with the scene.
    if (rewardComing_ || (tripleAsked_ && AdManager::VideoRequestOpen())) return;
    Reload();
}

void UIGameOver::Reload() {
    reloading_ = true;
    // A quick Continue can bring the last coin before the count has started or finished; the rest of
    // the count is done now, step by step as it would have run, so neither trophies nor the Level
    // count are lost with the reload.
    SetTrophyAction();
    while (mPan != 0)
        CountStep();
    // The live record has caught up with the result; what was saved stands.
    OnceData::Instance()._SaveData = result_;
    OnceData::Instance().Save();
    engine().scenes().ReloadActive();
}
