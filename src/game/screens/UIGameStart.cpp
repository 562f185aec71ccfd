/*
 * Draws the start screen from the saved record in OnceData and turns its taps into changes to that
 * record. OnFirstActive fills in the name, ladder, upgrades, icon and skin strip once, while
 * OnFixedStep keeps the gold and trophy texts in step with the record. An upgrade tap either pays
 * in gold at once or asks for a video whose reward starts a delayed routine, and both ways lead to
 * SetButtonData, which copies table values into the match and rebuilds the line-up. Rewards can
 * arrive late, so those routines check OnStartScreen before touching the board. GameManager
 * reaches the stage choice and the icon colour through callbacks that live from OnCreate to
 * OnDestroyed.
 */
#include "game/screens/UIGameStart.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/OnceData.h"
#include "game/data/ShopDate.h"
#include "game/data/StageDate.h"
#include "game/match/GameManager.h"
#include "game/screens/Celebration.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/ScreenSprites.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TapFeedback.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIShop.h"
#include "game/services/AdManager.h"
#include "game/services/AudioManager.h"

#include <algorithm>

using namespace screenkit;

UIGameStart* UIGameStart::Instance = nullptr;

namespace {
bb::GameObject* NodeOf(bb::Button* button) {
    return button ? &button->gameObject() : nullptr;
}
} // namespace

void UIGameStart::OnCreate() {
    Instance = this;
    // Both callbacks capture this, so OnDestroyed has to clear them before the screen is gone.
    GameManager::StartScreen() = {[this] { return GetTrophyLv(); }, [this] { SetColor(); }};
    if (_inputName) _inputName->onEndEdit.AddListener([this](const std::string& text) { End_Value(text); });
    if (_ButtonEnemyNum) _ButtonEnemyNum->onClick.AddListener([this] { AddEnemyNumClick(); });
    if (_ButtonEnemyPower) _ButtonEnemyPower->onClick.AddListener([this] { AddEnemyPowerClick(); });
    if (_ButtonShop) _ButtonShop->onClick.AddListener([this] { ShopClick(); });
    if (_ButtonBigEnemy) _ButtonBigEnemy->onClick.AddListener([this] { BigEnemyClick(); });
}

void UIGameStart::OnDestroyed() {
    // If another start screen has already taken over Instance, its pointer and callbacks must stay
    // in place, so the old one leaves without clearing anything.
    if (Instance != this) return;
    Instance = nullptr;
    GameManager::StartScreen() = {};
}

// SetTrophyData goes through GetTrophyLv, so mLevel is already written when SetButtonData calls
// StartEnemy. Keep that order if StartEnemy is to see the current stage.
void UIGameStart::OnFirstActive() {
    // The field shows the stored name; its hint ("tap to enter your name") while the name is still
    // the default one, so typing gives a name of the player's own.
    const std::string stored = OnceData::Instance()._SaveData.myPlayerName.value_or("");
    // A player who really typed the default name also sees the empty field, because the two cases
    // are stored alike.
    if (_inputName) _inputName->SetTextWithoutNotify(stored == kDefaultName ? "" : stored);
    SetTrophyData(_TrophyTrans);
    SetButtonData();
    SetColor();
    SetNextSkin();
}

void UIGameStart::OnFixedStep() {
    const ReqData& record = OnceData::Instance()._SaveData;
    // A purchase counts the counter down itself; any other change of gold shows at once.
    if (goleText && record.mGold != shownGold_) {
        goleText->SetText(std::to_string(record.mGold));
        shownGold_ = record.mGold;
    }
    if (trophyText) trophyText->SetText(ScreenText::Number(record.mTrophy));
}

// Scans from the top, so the first threshold reached is the highest one; rows must be sorted by
// rising number. With thresholds 0, 10, 30, a total of 12 gives row 1 for both results, while 30
// gives raw row 2 but returns 1. Below the first threshold it returns 0 and leaves rawRow
// untouched. The table needs at least two rows, since callers index the returned row and the one
// after it.
int UIGameStart::TrophyLevel(const std::vector<StageDate>& stages, double trophy, int* rawRow) {
    const int n = static_cast<int>(stages.size());
    for (int i = n - 1; i >= 0; --i) {
        if (trophy >= static_cast<double>(stages[i].number)) {
            if (rawRow) *rawRow = i;
            return i == n - 1 ? i - 1 : i;
        }
    }
    return 0;
}

// Not a plain getter: it also writes the raw row into mLevel, so the match can reach the last row
// although the ladder stops one short. A total below the first threshold leaves raw at -1 and
// mLevel as it was.
int UIGameStart::GetTrophyLv() {
    OnceData& data = OnceData::Instance();
    int raw = -1;
    const int level = TrophyLevel(data._StageDates, data._SaveData.mTrophy, &raw);
    if (raw >= 0 && GameManager::Instance) GameManager::Instance->mLevel = raw;
    return level;
}

// With thresholds 10 and 30, a total of 15 gives 5 / 20 = 0.25. Past the last threshold the result
// exceeds 1: 40 gives 1.5. Row lv + 1 must exist and its number must differ from that of row lv,
// or the division fails.
float UIGameStart::LadderProgress(const std::vector<StageDate>& stages, int lv, double trophy) {
    const StageDate& cur = stages[lv];
    const StageDate& next = stages[lv + 1];
    return static_cast<float>(trophy - static_cast<double>(cur.number)) / static_cast<float>(next.number - cur.number);
}

void UIGameStart::SetTrophyData(bb::GameObject* _trans) {
    if (!_trans) return;
    OnceData& data = OnceData::Instance();
    const int lv = GetTrophyLv();
    auto* slider = ChildOf(_trans, 0) ? ChildOf(_trans, 0)->GetComponent<bb::Slider>() : nullptr;
    // The slider only displays progress; dragging it must not change the value.
    if (slider) slider->SetInteractable(false);
    auto block = [&](bb::GameObject* node, const StageDate& row) {
        SetText(ChildOf(node, 0), std::to_string(row.number));
        if (auto* picture = ChildOf(node, 1) ? ChildOf(node, 1)->GetComponent<bb::Image>() : nullptr)
            ScreenSprites::Set(*picture, kPicturePath + row.picture);
        SetText(ChildOf(node, 3), row.name);
    };
    block(ChildOf(_trans, 1), data._StageDates[lv]);
    // This index stays inside the table because TrophyLevel steps back from the last row.
    block(ChildOf(_trans, 2), data._StageDates[lv + 1]);
    if (slider) slider->SetValue(LadderProgress(data._StageDates, lv, data._SaveData.mTrophy));
}

// The list need not be sorted. With thresholds 0, 50, 20 and a total of 10 the answer is index 2;
// at exactly 20 that skin counts as unlocked and the answer becomes index 1. Equal thresholds keep
// the earlier row, and an empty list gives -1.
int UIGameStart::NextSkin(const std::vector<ShopDate>& skins, double trophy) {
    int next = -1;
    for (int i = 0; i < static_cast<int>(skins.size()); ++i)
        if (static_cast<double>(skins[i].Trophy) > trophy && (next < 0 || skins[i].Trophy < skins[next].Trophy))
            next = i;
    return next;
}

void UIGameStart::SetNextSkin() {
    if (!_NextSkin) return;
    const OnceData& data = OnceData::Instance();
    const double trophy = data._SaveData.mTrophy;
    // The index does double duty: it selects the shop row and also numbers the portrait loaded at
    // the end.
    const int next = NextSkin(data._shopDate, trophy);
    auto* bar =
        _NextSkin->FindChild("Progress") ? _NextSkin->FindChild("Progress")->GetComponent<bb::Slider>() : nullptr;
    auto* portrait =
        _NextSkin->FindChild("Portrait") ? _NextSkin->FindChild("Portrait")->GetComponent<bb::RawImage>() : nullptr;
    if (next < 0) {
        // Every skin is there to be had: the strip says so, its bar full.
        SetText(_NextSkin->FindChild("Title"), ScreenText::Say("ALL SKINS UNLOCKED", "皮肤已全部解锁"));
        SetText(_NextSkin->FindChild("Progress/Count"), ScreenText::Number(trophy));
        if (bar) bar->SetValue(1.0f);
        if (portrait && GameManager::Instance)
            ScreenSprites::SetTexture(*portrait,
                                      UIShop::kPortraitPath + std::to_string(GameManager::Instance->P_My.mEnemyID));
        return;
    }
    // The way there from the threshold of the skin before it (or from nothing).
    int from = 0;
    for (const ShopDate& skin : data._shopDate)
        if (skin.Trophy <= data._shopDate[next].Trophy && static_cast<double>(skin.Trophy) <= trophy)
            from = std::max(from, skin.Trophy);
    const int to = data._shopDate[next].Trophy;
    SetText(_NextSkin->FindChild("Title"), ScreenText::Say("NEXT SKIN", "下一个皮肤"));
    SetText(_NextSkin->FindChild("Progress/Count"), ScreenText::Number(trophy) + " / " + std::to_string(to));
    if (bar) bar->SetValue(to > from ? static_cast<float>((trophy - from) / (to - from)) : 0.0f);
    if (portrait) ScreenSprites::SetTexture(*portrait, UIShop::kPortraitPath + std::to_string(next));
}

void UIGameStart::SetColor() {
    if (myIcon && GameManager::Instance) myIcon->SetColor(GameManager::Instance->GetPlayerColor(true));
}

void UIGameStart::End_Value(const std::string& inp) {
    OnceData& data = OnceData::Instance();
    // Storing the default name instead of an empty string lets OnFirstActive recognise an unnamed
    // player and show the hint again.
    data._SaveData.myPlayerName = inp.empty() ? std::string(kDefaultName) : inp;
    data.Save();
}

void UIGameStart::StarClick() {
    PlayButton();
    // Unlike the settings and the shop, the match is a real menu switch: it hides the other panels
    // and ends the start screen as far as OnStartScreen is concerned.
    if (UIManager::Instance) UIManager::Instance->SetMenuIndex(UIManager::EnumMenu::Ready);
}

void UIGameStart::SetSettingClick() {
    PlayButton();
    // The panel is opened over the current menu without SetMenuIndex, so mMenuIndex stays at Start
    // and a pending video is not forgotten. ShopClick works the same way.
    if (UIManager::Instance) Show(UIManager::Instance->menuSetting, true);
}

void UIGameStart::ShopClick() {
    PlayButton();
    if (UIManager::Instance) Show(UIManager::Instance->menuShop, true);
}

// ---- upgrades ----

std::string UIGameStart::LevelLabel(int level, int rows) {
    // Levels are row indices, so the top level is rows - 1: in a table of 5 rows, level 3 prints
    // its number and level 4 prints the maximum label.
    if (level >= rows - 1) return ScreenText::Say("LVL MAX", "满级");
    return ScreenText::Say("LVL ", "等级 ") + std::to_string(level);
}

void UIGameStart::DrawUpgrade(bb::Button* button, int level, int price) {
    bb::GameObject* node = NodeOf(button);
    const int rows = static_cast<int>(OnceData::Instance()._enemyUpdates.size());
    // A price of zero or less marks a step paid by video, matching the price < 1 test in the click
    // handlers. Both tests must change together, or a button would offer one thing and do another.
    if (price <= 0) {
        Show(ChildOf(node, 1), true);
        Show(ChildOf(node, 2), false);
    } else {
        Show(ChildOf(node, 1), false);
        Show(ChildOf(node, 2), true);
        SetText(ChildOf(ChildOf(node, 2), 0), std::to_string(price));
    }
    SetText(ChildOf(node, 0), LevelLabel(level, rows));
    // At the top level there is nothing left to sell, so this overrides whichever offer was shown
    // above, whatever price the last row holds.
    if (level >= rows - 1) {
        Show(ChildOf(node, 1), false);
        Show(ChildOf(node, 2), false);
    }
}

// Both levels must be valid rows of the table, as they index it directly; the click handlers and
// reward routines stop at the last row to keep it so.
void UIGameStart::SetButtonData() {
    OnceData& data = OnceData::Instance();
    const ReqData& record = data._SaveData;
    const auto& table = data._enemyUpdates;
    const EnemyUpdate& numRow = table[record.myStarNumLv];
    const EnemyUpdate& powRow = table[record.myStarPowerLv];
    if (GameManager* game = GameManager::Instance) {
        game->P_My.mNumber = numRow.Number;
        game->P_My.mPower = powRow.Power;
        // While mPowerWave is above zero the opponent fights with the power of the row below the
        // player's: at level 4 it gets row 3. At zero or less both sides are equal. The max keeps
        // level 0 on row 0.
        game->P_Then.mPower =
            record.mPowerWave <= 0 ? game->P_My.mPower : table[std::max(0, record.myStarPowerLv - 1)].Power;
        // The values above must be in place first, since this call rebuilds the line-up from them.
        game->StartEnemy(true);
    }
    DrawUpgrade(_ButtonEnemyNum, record.myStarNumLv, numRow.Nmoney);
    DrawUpgrade(_ButtonEnemyPower, record.myStarPowerLv, powRow.Pmoney);
}

// The load count is taken when the video is requested and compared when the reward comes. The
// engine pointer is captured separately so that the comparison does not go through this, which may
// be gone after a reload; gameObject() and the routine are reached only once the counts match.
template <class MakeRoutine> void UIGameStart::RewardByVideo(MakeRoutine routine) {
    bb::Engine* world = &engine();
    const int scene = world->scenes().LoadCount();
    AdManager::Instance()->showVideo([this, world, scene, routine] {
        // The stored action outlives this scene; a reward after a reload has no screen to go to.
        if (world->scenes().LoadCount() == scene) world->StartRoutine(&gameObject(), routine(this));
    });
}

void UIGameStart::AddEnemyNumClick() {
    PlayButton();
    OnceData& data = OnceData::Instance();
    ReqData& record = data._SaveData;
    const int rows = static_cast<int>(data._enemyUpdates.size());
    // Checked before the price is read, so the last row is never sold, neither for gold nor for a
    // video.
    if (record.myStarNumLv >= rows - 1) return;
    const int price = data._enemyUpdates[record.myStarNumLv].Nmoney;
    if (price < 1) {
        // Nothing changes yet: the level moves in delay_get, once the video has paid out.
        RewardByVideo([](UIGameStart* self) { return self->delay_get(); });
        return;
    }
    if (record.mGold < price) {
        Refuse(_ButtonEnemyNum);
        return;
    }
    // Gold and level change before SetButtonData, so the buttons and the line-up are drawn from
    // the new row. price was copied beforehand and still holds what was paid.
    record.mGold -= price;
    record.myStarNumLv += 1;
    SetButtonData();
    Celebrate(_ButtonEnemyNum, price);
}

void UIGameStart::AddEnemyPowerClick() {
    PlayButton();
    OnceData& data = OnceData::Instance();
    ReqData& record = data._SaveData;
    const int rows = static_cast<int>(data._enemyUpdates.size());
    if (record.myStarPowerLv >= rows - 1) return;
    const int price = data._enemyUpdates[record.myStarPowerLv].Pmoney;
    if (price < 1) {
        RewardByVideo([](UIGameStart* self) { return self->delay_get_pow(); });
        return;
    }
    if (record.mGold < price) {
        Refuse(_ButtonEnemyPower);
        return;
    }
    record.mGold -= price;
    record.myStarPowerLv += 1;
    // Each power step adds 2 here, which brings in the weaker opponent power in SetButtonData when
    // the count was zero or more.
    record.mPowerWave += 2;
    SetButtonData();
    Celebrate(_ButtonEnemyPower, price);
}

void UIGameStart::BigEnemyClick() {
    PlayButton();
    RewardByVideo([](UIGameStart* self) { return self->delay_big(); });
}

bb::Routine UIGameStart::delay_get() {
    co_await bb::NextFixedStep{};
    co_await bb::NextFixedStep{};
    OnceData& data = OnceData::Instance();
    // A second reward for the same request must not step past the table.
    if (data._SaveData.myStarNumLv < static_cast<int>(data._enemyUpdates.size()) - 1) data._SaveData.myStarNumLv += 1;
    ApplyUpgrade();
    if (OnStartScreen()) Celebration::Unlock(NodeOf(_ButtonEnemyNum));
}

bb::Routine UIGameStart::delay_get_pow() {
    co_await bb::NextFixedStep{};
    co_await bb::NextFixedStep{};
    OnceData& data = OnceData::Instance();
    ReqData& record = data._SaveData;
    // The wave bonus sits inside the check so that a reward arriving at the top of the table
    // grants neither a level nor the bonus.
    if (record.myStarPowerLv < static_cast<int>(data._enemyUpdates.size()) - 1) {
        record.myStarPowerLv += 1;
        record.mPowerWave += 2;
    }
    ApplyUpgrade();
    if (OnStartScreen()) Celebration::Unlock(NodeOf(_ButtonEnemyPower));
}

// True also while the shop or settings panel lies over the start screen, because opening those
// leaves mMenuIndex alone. Without a UIManager it is false, so a reward is then saved but not
// drawn.
bool UIGameStart::OnStartScreen() {
    return UIManager::Instance && UIManager::Instance->mMenuIndex == UIManager::EnumMenu::Start;
}

void UIGameStart::ApplyUpgrade() {
    // A video can start late (a pending show played by a later load) and reward once the match has
    // begun: rebuilding the line-up then would pull the army off the board. The level is saved now
    // and drawn by the next start screen.
    if (OnStartScreen()) {
        SetButtonData();
    } else {
        OnceData::Instance().Save();
    }
}

bb::Routine UIGameStart::delay_big() {
    co_await bb::NextFixedStep{};
    co_await bb::NextFixedStep{};
    // Only the starting army is big, and it has already set out.
    if (!OnStartScreen()) co_return;
    if (GameManager* game = GameManager::Instance) {
        // The flag has to be set before StartEnemy, which rebuilds the army the flag applies to.
        game->Ad_BigEnemy = true;
        game->StartEnemy(true);
    }
    if (_ButtonBigEnemy) {
        _ButtonBigEnemy->SetInteractable(false);
        // The offer is spent: the card says so instead of still offering it free.
        bb::GameObject* card = &_ButtonBigEnemy->gameObject();
        const bool chinese = GameManager::Instance && GameManager::Instance->isChinese;
        SetText(card->FindChild("Video/Free"), chinese ? "已使用" : "USED");
        Show(card->FindChild("Video/Play"), false);
        TapFeedback::Pop(card);
    }
}

// Call this after the gold is deducted, because the old balance is worked out backwards: with 380
// left after paying 120, the counter runs from 500 to 380.
void UIGameStart::Celebrate(bb::Button* upgrade, int price) {
    const int left = OnceData::Instance()._SaveData.mGold;
    shownGold_ = left;
    Celebration::Purchase(NodeOf(upgrade), goleText, left + price, left);
}

void UIGameStart::Refuse(bb::Button* upgrade) {
    bb::GameObject* node = NodeOf(upgrade);
    TapFeedback::Shake(node);
    // The path matches the price text filled in by DrawUpgrade: child 0 of the button's child 2.
    if (auto* price = ChildOf(ChildOf(node, 2), 0)) TapFeedback::FlashRed(price->GetComponent<bb::Text>());
}
