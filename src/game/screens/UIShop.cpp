/*
 * Runs the skin shop on top of the skin codes in the save record. Opening it first brings the
 * codes up to date with the trophies and prices, then turns to the page of the worn skin and
 * clicks that skin, which draws the cells. A click goes through SetEffect, which may buy the skin
 * and shows the message, and then through SetCell, which redraws the cells and puts the chosen
 * skin on the preview soldier and the player's camp. A rewarded video takes a separate path and
 * adds gold a little after the reward arrives.
 */
#include "game/screens/UIShop.h"
#include "game/data/Saturating.h"

#include "game/screens/ScreenText.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/screens/Celebration.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/ScreenSprites.h"
#include "game/screens/TapFeedback.h"
#include "game/services/AdManager.h"
#include "game/services/AudioManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

#include <string>

using namespace screenkit;

// Null for a page past the third; SetPage then leaves that page's title as it was laid out.
const char* UIShop::ChineseTitle(int page) {
    switch (page) {
    case 0:
        return "平  民";
    case 1:
        return "稀  有";
    case 2:
        return "英  雄";
    default:
        return nullptr;
    }
}

void UIShop::OnCreate() {
    // The position in cellObject is the skin id, so an empty slot is skipped but still counts.
    for (int i = 0; i < static_cast<int>(cellObject.size()); ++i)
        if (cellObject[i]) cellObject[i]->onClick.AddListener([this, i] { CellClick(i); });
}

bb::GameObject* UIShop::Cell(int i) const {
    return i >= 0 && i < static_cast<int>(cellObject.size()) && cellObject[i] ? &cellObject[i]->gameObject() : nullptr;
}

void UIShop::OnHide() {
    if (_PreviewRoot) _PreviewRoot->SetActive(false);
}

void UIShop::OnShow() {
    if (_PreviewRoot) _PreviewRoot->SetActive(true);
    OnceData& data = OnceData::Instance();
    ReqData& record = data._SaveData;
    GameManager* game = GameManager::Instance;
    unlocked_.assign(ReqData::kShopItems, false);
    for (int i = 0; i < static_cast<int>(data._shopDate.size()) && i < ReqData::kShopItems; ++i) {
        const ShopDate& row = data._shopDate[i];
        int& code = record.ArrShopEnemy[i];
        if (record.mTrophy >= static_cast<double>(row.Trophy) && code == 0) {
            code = 1;
            unlocked_[i] = true;
        }
        // Must come before the free-skin line below. A worn skin that costs nothing is set back to
        // 2 there, and this is where its id is kept, so that the CellClick at the end of OnShow
        // can make it 3 again.
        if (code == 3 && game) game->P_My.mEnemyID = i;
        if (row.StoreMoney <= 0) code = 2;
    }
    ShowGold();
    const int worn = game ? game->P_My.mEnemyID : 0;
    // With nine cells to a page, worn skin 13 opens page 1, the second one.
    mPageIndex = worn / 9;
    SetPage(0);
    // This click is what draws the cells; SetPage only shows the page. The worn skin's code has to
    // be 2 or 3 here, because CellClick returns before the redraw for lower codes.
    CellClick(worn);
}

void UIShop::SetPage(int _arround) {
    PlayButton();
    const int pages = static_cast<int>(pageObject.size());
    mPageIndex += _arround;
    // With 3 pages, going on from page 2 gives 3 and wraps to 0, and going back from page 0 gives
    // -1 and wraps to 2.
    if (mPageIndex >= pages) mPageIndex = 0;
    if (mPageIndex < 0) mPageIndex = pages - 1;
    const bool chinese = GameManager::Instance && GameManager::Instance->isChinese;
    for (int p = 0; p < pages; ++p) {
        Show(pageObject[p], p == mPageIndex);
        if (const char* title = chinese ? ChineseTitle(p) : nullptr) SetText(ChildOf(pageObject[p], 0), title);
    }
    // The new page comes in from the side it was turned to.
    if (_arround != 0 && mPageIndex < pages)
        TapFeedback::SlideIn(pageObject[mPageIndex], {_arround > 0 ? kPageSlide : -kPageSlide, 0.0f, 0.0f});
    CelebrateUnlocks();
}

void UIShop::CelebrateUnlocks() {
    // Skins the trophies unlocked since the shop last opened, once each, when their page shows
    // (after the page has come in, so the burst starts where the cell rests).
    double delay = kUnlockDelay;
    // Page 1 covers skins 9 to 17. Cells with nothing to celebrate add no delay, so three unlocks
    // on one page start at 0.3, 0.55 and 0.8 s.
    for (int i = mPageIndex * kCellsPerPage; i < (mPageIndex + 1) * kCellsPerPage; ++i) {
        if (i >= static_cast<int>(unlocked_.size()) || !unlocked_[i]) continue;
        // Cleared when the burst is scheduled, so turning back to this page does not repeat it.
        unlocked_[i] = false;
        bb::GameObject* cell = Cell(i);
        if (!cell) continue;
        engine().scheduler().After(cell, delay, [cell] { Celebration::Unlock(cell); });
        delay += 0.25; // several at once go off one after another
    }
}

void UIShop::CellClick(int _id) {
    PlayButton();
    if (_id < 0 || _id >= ReqData::kShopItems) return;
    // Has to run before the code is read below, since a purchase raises it from 1 to 3. Say skin 4
    // is worn and skin 7 is bought: SetEffect makes 7 a 3, the loop lowers both 4 and 7 to 2 and
    // draws them as owned, and the last step makes 7 alone a 3. Locked and unaffordable skins stay
    // below 2 and leave the cells untouched.
    SetEffect(Cell(_id), _id);
    auto& codes = OnceData::Instance()._SaveData.ArrShopEnemy;
    if (codes[_id] < 2) return;
    for (int i = 0; i < ReqData::kShopItems; ++i) {
        if (codes[i] == 3) codes[i] = 2;
        SetCell(Cell(i), codes[i], i);
    }
    // The loop never draws state 3, so the soldier and the camp are changed once per click, here.
    if (codes[_id] == 2) {
        codes[_id] = 3;
        SetCell(Cell(_id), 3, _id);
    }
}

void UIShop::SetEffect(bb::GameObject* cell, int _id) {
    OnceData& data = OnceData::Instance();
    ReqData& record = data._SaveData;
    // A reference into the save record: the purchase below writes the new code straight through
    // it.
    int& code = record.ArrShopEnemy[_id];
    std::string message;
    switch (code) {
    case 0:
        message = ScreenText::Say("Locked", "未解锁");
        break;
    case 1: {
        const int price = data._shopDate[_id].StoreMoney;
        // Gold equal to the price is enough: 300 gold buys a skin for 300 and leaves 0.
        if (record.mGold < price) {
            message = ScreenText::Say("Not enough gold", "金币不足");
            // Refused: the skin shakes and its price flashes red.
            TapFeedback::Shake(cell);
            if (auto* amount = ChildOf(ChildOf(cell, 4), 0)) TapFeedback::FlashRed(amount->GetComponent<bb::Text>());
        } else {
            record.mGold -= price;
            code = 3;
            message = ScreenText::Say("Selected", "已选择");
            // Bought: celebrated, the gold counting down to what is left.
            Celebration::Purchase(cell, _GoldText, record.mGold + price, record.mGold);
        }
        break;
    }
    case 2:
        message = ScreenText::Say("Selected", "已选择");
        break;
    // Clicking the skin already worn shows no message.
    default:
        return;
    }
    if (!EffectPrefab) return;
    EffectPrefab->SetText(message);
    bb::GameObject* label = &EffectPrefab->gameObject();
    // From the cell's middle, over its portrait: lower, it crossed the cell's price.
    const glm::vec3 start = cell ? cell->transform().Position() : label->transform().Position();
    label->transform().SetPosition(start);
    label->SetActive(true);
    bb::Text* text = EffectPrefab;
    // The one label is reused for every message. It rises 50 units in 0.5 s while the fade below
    // takes it to half opacity, and on arrival it is made opaque again for the next message and
    // hidden.
    bb::Tween::MoveY(label, start.y + 50.0f, 0.5f).SetEase(bb::Ease::InOutSine).OnComplete([text, label] {
        bb::Tween::Fade(*text, 1.0f, 0.01f);
        label->SetActive(false);
    });
    bb::Tween::Fade(*EffectPrefab, 0.5f, 0.5f);
}

void UIShop::SetCell(bb::GameObject* cell, int _state, int i) {
    if (!cell) return;
    // Start from a bare cell, so nothing of the previous state stays visible; child 2, the
    // decoration, is left alone.
    for (int child : {4, 3, 1, 0})
        Show(ChildOf(cell, child), false);
    const OnceData& data = OnceData::Instance();
    switch (_state) {
    case 0:
        Show(ChildOf(cell, 1), true);
        SetText(ChildOf(ChildOf(cell, 1), 0), std::to_string(data._shopDate[i].Trophy));
        break;
    case 1:
        // For sale: the skin's portrait, dimmed, under its price.
        Show(ChildOf(cell, 0), true);
        SetPortrait(ChildOf(cell, 0), i);
        // SetPortrait has just reset the colour, so the dimming does not build up over redraws: a
        // white portrait is always 0.45, 0.45, 0.5 here. Child 0 must exist, as it is used without
        // a null check.
        if (auto* image = ChildOf(cell, 0)->GetComponent<bb::RawImage>())
            image->SetColor(image->Color() * glm::vec4(0.45f, 0.45f, 0.5f, 1.0f));
        SetText(ChildOf(ChildOf(cell, 4), 0), std::to_string(data._shopDate[i].StoreMoney));
        Show(ChildOf(cell, 4), true);
        break;
    case 2:
        Show(ChildOf(cell, 0), true);
        SetPortrait(ChildOf(cell, 0), i);
        break;
    // The portrait is not set here: CellClick has already drawn this cell as state 2, which also
    // took off any dimming from when it was for sale.
    case 3:
        Show(ChildOf(cell, 0), true);
        Show(ChildOf(cell, 3), true);
        SetEnemyMater(i);
        if (GameManager* game = GameManager::Instance) {
            game->P_My.mEnemyID = i;
            game->StartEnemy(true);
        }
        break;
    default:
        break;
    }
}

void UIShop::SetPortrait(bb::GameObject* portrait, int i) {
    auto* image = portrait ? portrait->GetComponent<bb::RawImage>() : nullptr;
    if (!image) return;
    if (ScreenSprites::SetTexture(*image, kPortraitPath + std::to_string(i))) {
        image->SetColor(glm::vec4(1.0f));
        return;
    }
    // No portrait rendered for this skin: the cell shows the skin's colour instead.
    glm::vec4 colour(0.8f, 0.8f, 0.8f, 1.0f);
    if (const EnemyManager* registry = EnemyManager::Instance) {
        const auto& skins = registry->_enemySprits;
        if (i < static_cast<int>(skins.size()) && skins[i]._mater) colour = skins[i]._mater->Color();
    }
    image->SetColor(colour);
}

void UIShop::SetEnemyMater(int _enemyID) {
    if (!_Enemy) return;
    // Turn and scale are set after the skin, so the preview ends up facing the same way at unit
    // size whichever skin it wore before.
    _Enemy->SetIsMy(true, false, _enemyID);
    _Enemy->transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    _Enemy->transform().SetLocalScale(glm::vec3(1.0f));
}

void UIShop::CloseClick() {
    PlayButton();
    AdManager::ForgetPendingVideo();
    gameObject().SetActive(false);
}

void UIShop::BuyVideoGold() {
    PlayButton();
    bb::Engine* world = &engine();
    // The engine and the load count are captured by value, so the action can compare them without
    // touching this object, which may be gone by then.
    const int scene = world->scenes().LoadCount();
    AdManager::Instance()->showVideo([this, world, scene] {
        // The stored action outlives this scene; a reward after a reload has no shop to go to.
        if (world->scenes().LoadCount() == scene) world->StartRoutine(&gameObject(), delay_gold());
    });
}

bb::Routine UIShop::delay_gold() {
    co_await bb::NextFixedStep{};
    co_await bb::NextFixedStep{};
    // The balance is read after the two steps, so gold spent in the meantime is not given back.
    OnceData::Instance()._SaveData.mGold = SaturatingAdd(OnceData::Instance()._SaveData.mGold, 50);
    OnceData::Instance().Save();
    ShowGold();
}

void UIShop::ShowGold() {
    if (_GoldText) _GoldText->SetText(std::to_string(OnceData::Instance()._SaveData.mGold));
}
