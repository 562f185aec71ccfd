#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace bb {
class Button;
class GameObject;
class Image;
class InputField;
class Text;
} // namespace bb
struct ShopDate;
struct StageDate;

// The start screen: gold and trophies, the trophy ladder, the camp-coloured icon, the name field,
// the upgrades and the buttons into the shop, the settings and the match. It also carries the
// stage choice that the whole game asks through its Instance.
//
// Ladder widget (children by index): 0 = the progress slider, 1 = the current stage block, 2 = the
// next stage block; a block's child 0 is the threshold text, 1 the picture, 3 the name (2 is left
// alone). Upgrade buttons: 0 = level label, 1 = video offer, 2 = price block (its child 0 the price).
class UIGameStart : public bb::Component {
public:
    static UIGameStart* Instance;
    static constexpr const char* kPicturePath = "Brawlbox/ScenesUI/UI/picture/";
    // What an empty name field stores.
    static constexpr const char* kDefaultName = "Player";

    bb::InputField* _inputName = nullptr;
    bb::Image* myIcon = nullptr;
    bb::Button* _ButtonEnemyNum = nullptr;
    bb::Button* _ButtonEnemyPower = nullptr;
    bb::Button* _ButtonShop = nullptr;
    bb::Button* _ButtonBigEnemy = nullptr;
    bb::Text* goleText = nullptr;
    bb::Text* trophyText = nullptr;
    bb::GameObject* _TrophyTrans = nullptr;
    // The strip of the next skin the trophies unlock: children Frame, Portrait (raw image), Title,
    // Progress (a bar whose child Count is the "trophies / needed" text), Trophy.
    bb::GameObject* _NextSkin = nullptr;

    // The current stage: the highest row whose threshold the trophy total has reached, but never the
    // last row (the ladder always shows a next stage); 0 below row 0. Records the raw row found in
    // the match controller's mLevel.
    int GetTrophyLv();
    // The same choice on given data; `rawRow` receives the row found, if any.
    static int TrophyLevel(const std::vector<StageDate>& stages, double trophy, int* rawRow);
    // The ladder's progress from stage lv to the next, before the slider clamps it.
    static float LadderProgress(const std::vector<StageDate>& stages, int lv, double trophy);

    // Draws a ladder widget for the current trophy total.
    void SetTrophyData(bb::GameObject* _trans);
    void SetColor();
    // The skin with the lowest trophy threshold still above the trophy total (-1: every skin is
    // unlocked), and the strip drawn for it.
    static int NextSkin(const std::vector<ShopDate>& skins, double trophy);
    void SetNextSkin();
    void End_Value(const std::string& inp);
    void StarClick();
    void SetSettingClick();
    void ShopClick();

    // Upgrades: table values into both side records, the line-up rebuilt (which saves), both
    // upgrade buttons redrawn.
    void SetButtonData();
    void AddEnemyNumClick();
    void AddEnemyPowerClick();
    void BigEnemyClick();
    bb::Routine delay_get();
    bb::Routine delay_get_pow();
    bb::Routine delay_big();
    // "LVL <level>", or "LVL MAX" at the top of a table of `rows` rows.
    static std::string LevelLabel(int level, int rows);

    void OnCreate() override;
    void OnFirstActive() override;
    void OnFixedStep() override;
    void OnDestroyed() override;

private:
    // Asks for a rewarded video whose reward starts `routine` on this screen, if the scene is still
    // the one that asked.
    template <class MakeRoutine> void RewardByVideo(MakeRoutine routine);
    void DrawUpgrade(bb::Button* button, int level, int price);
    // Not enough gold: the upgrade shakes and its price flashes red.
    void Refuse(bb::Button* upgrade);
    // Bought for `price`: confetti, a bounce, the fanfare, the gold counting down.
    void Celebrate(bb::Button* upgrade, int price);
    // The gold the counter was last set to (a purchase's count-down sets it at its start).
    int shownGold_ = -1;
    static bool OnStartScreen();
    // After a rewarded level step: redraw and rebuild on the start screen, only save elsewhere.
    void ApplyUpgrade();
};
