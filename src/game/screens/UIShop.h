#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace bb {
class Button;
class GameObject;
class Text;
} // namespace bb
class Enemy;

// The shop: 27 skins on 3 pages of 9 cells, unlocked by trophies, bought with gold and worn by the
// player's camp. Skin codes live in the save record's ArrShopEnemy: 0 locked, 1 buyable, 2 owned,
// 3 worn; after every click that redraws the cells exactly one skin is worn.
//
// Cell layout (children by index): 0 = portrait (raw image), 1 = lock panel (its child 0 the
// trophy requirement), 2 = decoration, 3 = worn mark, 4 = price panel (its child 0 the price).
// Child 0 of each page carries the page title.
class UIShop : public bb::Component {
public:
    static constexpr const char* kPortraitPath = "Brawlbox/RenderTexture/enemyIcon_";

    Enemy* _Enemy = nullptr;
    // The world object the preview soldier stands on; shown and hidden with the panel.
    bb::GameObject* _PreviewRoot = nullptr;
    bb::Text* EffectPrefab = nullptr;
    // The player's gold, in the top band.
    bb::Text* _GoldText = nullptr;
    void ShowGold();
    // How far a turned page slides in from, canvas units.
    static constexpr float kPageSlide = 160.0f;
    static constexpr int kCellsPerPage = 9;
    // How long after its page shows a newly unlocked skin is celebrated.
    static constexpr double kUnlockDelay = 0.3;
    std::vector<bb::GameObject*> pageObject;
    std::vector<bb::Button*> cellObject;
    int mPageIndex = 0;

    // Turns by _arround pages, wrapping by one page at either end; the opening passes 0.
    void SetPage(int _arround);
    void CellClick(int _id);
    void CloseClick();
    void BuyVideoGold();
    void SetEnemyMater(int _enemyID);
    bb::Routine delay_gold();

    // The page titles written while isChinese is set.
    static const char* ChineseTitle(int page);

    void OnCreate() override;
    void OnShow() override;
    void OnHide() override;

private:
    void CelebrateUnlocks();
    // Skins unlocked by the trophies when the shop last opened, not yet celebrated.
    std::vector<bool> unlocked_;
    void SetEffect(bb::GameObject* cell, int _id);
    void SetCell(bb::GameObject* cell, int _state, int i);
    void SetPortrait(bb::GameObject* portrait, int i);
    bb::GameObject* Cell(int i) const;
};
