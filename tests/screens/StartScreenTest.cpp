/*
 * Checks the start screen against the record it was booted with: the stage ladder, the gold and
 * trophy texts, the name field, the buttons to other screens and the strip for the next skin. The
 * ladder and strip tests put a small table of their own into the assets before booting, so their
 * expected numbers do not depend on the shipped ones. Cases in a loop boot afresh, which keeps one
 * from leaking into the next. The name tests look at both the live record and the saved one,
 * because an edit has to reach the two.
 */
#include "ScreenTestKit.h"

#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "game/screens/UIGameStart.h"
#include "game/screens/UIShop.h"

#include <vector>

using namespace screens_test;

namespace {

// The "number" of each row is the trophy count at which its stage is reached, here 0, 20, 50 and
// 100; the ladder shows these numbers, the names and the pictures.
const char* kFourStages = R"([
  {"name": "Yard", "picture": "stage_0", "number": 0, "ainumber": "3-5", "difficulty": 0, "obstacle": -1, "buff": 15},
  {"name": "Sand", "picture": "stage_1", "number": 20, "ainumber": "3-5", "difficulty": 0, "obstacle": -1, "buff": 15},
  {"name": "Meadow", "picture": "stage_2", "number": 50, "ainumber": "3-5", "difficulty": 0, "obstacle": -1, "buff": 15},
  {"name": "River", "picture": "stage_3", "number": 100, "ainumber": "3-5", "difficulty": 0, "obstacle": -1, "buff": 15}
])";

// The screen is fetched through its Instance on each call, so the accessors still hold after a
// further Boot.
class StartScreen : public ScreenTest {
protected:
    UIGameStart& Screen() { return *UIGameStart::Instance; }
    bb::GameObject* Ladder() { return Screen()._TrophyTrans; }
};

// A skin table whose thresholds rise 0, 10, 25 and then stay at 40 for the rest.
std::string SkinsUpTo40() {
    std::string rows;
    for (int i = 0; i < ReqData::kShopItems; ++i) {
        // Skins from index 3 on share the threshold 40, so 40 trophies unlock the whole table and
        // 25 leave several skins tied for next.
        const int trophy = i == 0 ? 0 : i == 1 ? 10 : i == 2 ? 25 : 40;
        // The comma goes before each row except the first, which keeps the array valid JSON.
        rows += std::string(i ? "," : "") + R"({"ShopName": "S", "Type": 0, "Trophy": )" + std::to_string(trophy) +
                R"(, "StoreMoney": 100})";
    }
    return "[" + rows + "]";
}

// What the ladder should show for a trophy count. The bar is the share of the way from the current
// threshold to the next: 19 trophies between 0 and 20 give 0.95.
struct LadderCase {
    double trophies;
    const char* current;
    const char* next;
    const char* currentName;
    const char* nextPicture;
    float bar;
};

} // namespace

TEST_F(StartScreen, LadderShowsTheCurrentAndNextStageAndTheProgressBetweenThem) {
    AssetsWithTables assets;
    assets.SetTable("StageDate", kFourStages);
    const LadderCase cases[] = {
        {0, "0", "20", "Yard", "stage_1", 0.0f}, // a new player
        {19, "0", "20", "Yard", "stage_1", 0.95f},
        {20, "20", "50", "Sand", "stage_2", 0.0f},
        {150, "50", "100", "Meadow", "stage_3", 1.0f}, // beyond the last threshold: full
    };
    // At 150 trophies the ladder stays on its last pair, 50 and 100, so that there is still a next
    // stage to show. The share would be (150 - 50) / 50 = 2 and is held at 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trophies);
        ReqData record = FirstRun();
        record.mTrophy = c.trophies;
        Boot({.assets = assets.Root(), .record = record});
        bb::GameObject* ladder = Ladder();
        EXPECT_EQ(TextOf(At(ladder, {1, 0})), c.current);
        EXPECT_EQ(TextOf(At(ladder, {2, 0})), c.next);
        EXPECT_EQ(TextOf(At(ladder, {1, 3})), c.currentName);
        EXPECT_EQ(SpriteOf(At(ladder, {2, 1})), std::string("Brawlbox/ScenesUI/UI/picture/") + c.nextPicture);
        auto* bar = At(ladder, {0})->GetComponent<bb::Slider>();
        EXPECT_NEAR(bar->Value(), c.bar, 1e-6f);
        // The slider only displays progress; the player must not be able to drag it.
        EXPECT_FALSE(bar->Interactable());
    }
}

TEST_F(StartScreen, GoldAndTrophyTextsFollowTheRecordEveryStep) {
    Boot();
    // Written straight into the record without telling the screen, so the single step below must
    // pick up both values by itself.
    Record().mGold = 1234;
    Record().mTrophy = 57;
    Step();
    EXPECT_EQ(Screen().goleText->GetText(), "1234");
    EXPECT_EQ(Screen().trophyText->GetText(), "57");
}

TEST_F(StartScreen, IconTakesThePlayersCampColour) {
    Boot();
    EXPECT_EQ(Screen().myIcon->Color(), Game().GetPlayerColor(true));
    // Guards the check above: were the camp colour plain white, an icon without a tint could pass
    // as well.
    EXPECT_NE(Game().GetPlayerColor(true), glm::vec4(1.0f)) << "the skin table gives the camp a colour";
}

namespace {
struct NameCase {
    const char* what;
    std::vector<std::string> typed; // committed texts, in order
    std::string composing;          // left in the IME when the edit ends
    std::string stored;
};
} // namespace

// Whatever the player types ends up in the record as the field shows it, and reads back unchanged.
TEST_F(StartScreen, NameFieldStoresWhatWasTypedAndAnEmptyFieldStoresPlayer) {
    const std::string longName(40, 'x');
    // Only a field with no text at all becomes "Player"; three spaces are a name and are kept. The
    // long name is 40 characters, of which the first 16 remain.
    const NameCase cases[] = {
        {"plain", {"Mia"}, "", "Mia"},
        {"empty", {}, "", "Player"},
        {"spaces only", {"   "}, "", "   "},
        {"Chinese by IME", {"小明"}, "", "小明"},
        {"unfinished composition is dropped", {"Kai"}, "ni", "Kai"},
        {"emoji", {"Ace 🎲🔥"}, "", "Ace 🎲🔥"},
        {"too long: cut at the field's limit", {longName}, "", std::string(16, 'x')},
        {"quotes and backslashes", {"a\"b\\c"}, "", "a\"b\\c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        bb::InputField* field = Screen()._inputName;
        Tap(field);
        ASSERT_TRUE(field->IsFocused());
        for (const auto& t : c.typed)
            ui->PostText(t);
        // This text is never committed, so the Enter that ends the edit must not carry it into the
        // name.
        if (!c.composing.empty()) ui->PostComposition(c.composing, 1);
        ui->PostKey(bb::UiKey::Enter);
        Step();
        EXPECT_EQ(Record().myPlayerName, c.stored);
        EXPECT_EQ(Saved().myPlayerName, c.stored) << "written at the end of the edit";

        // A new start reads the same name back.
        const ReqData stored = Saved();
        Boot({.record = stored});
        EXPECT_EQ(Record().myPlayerName, c.stored);
    }
}

TEST_F(StartScreen, ClearingTheNameFieldStoresPlayer) {
    ReqData record = FirstRun();
    record.myPlayerName = "Old";
    Boot({.record = record});
    bb::InputField* field = Screen()._inputName;
    EXPECT_EQ(field->GetText(), "Old") << "the field shows the stored name";
    Tap(field);
    // Three presses, one for each letter of "Old"; a longer name would need more to leave the
    // field empty.
    for (int i = 0; i < 3; ++i)
        ui->PostKey(bb::UiKey::Backspace);
    // Leaving the field by tapping elsewhere ends the edit too.
    Tap(Screen().goleText);
    EXPECT_EQ(Record().myPlayerName, "Player");
    EXPECT_EQ(Saved().myPlayerName, "Player");
}

TEST_F(StartScreen, ShopAndSettingsOpenOverTheStartScreenWithAClick) {
    Boot();
    for (bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "shop" : "settings");
        // Boots for each pass, so the settings are not tapped with the shop still open from the
        // pass before.
        Boot();
        const uint64_t before = Sounds();
        if (shop) {
            Tap(Screen()._ButtonShop);
        } else {
            Tap(Menus().menuStar->FindChild("Settings"));
        }
        EXPECT_TRUE(Shown(shop ? Menus().menuShop : Menus().menuSetting));
        EXPECT_TRUE(Shown(Menus().menuStar)) << "the start screen stays beneath";
        // Both panels are laid over the start screen, so the current menu does not change as it
        // does for the pairing screen.
        EXPECT_EQ(Menus().mMenuIndex, UIManager::EnumMenu::Start);
        EXPECT_GE(Sounds(), before + 1) << "Button";
    }
}

TEST_F(StartScreen, StartButtonSwitchesToThePairingScreen) {
    Boot();
    const uint64_t before = Sounds();
    Tap(Menus().menuStar->FindChild("Start"));
    EXPECT_EQ(Menus().mMenuIndex, UIManager::EnumMenu::Ready);
    EXPECT_TRUE(Shown(Menus().menuReady));
    EXPECT_FALSE(Shown(Menus().menuStar));
    EXPECT_TRUE(Game().isPause) << "the pairing releases it later";
    EXPECT_EQ(Sounds(), before + 1);
}

// The strip under the play buttons: the next skin the trophies unlock, how far there is to go from
// the last threshold reached, its portrait; every skin unlocked says so with the worn skin.
TEST_F(StartScreen, TheNextSkinStripShowsTheSkinTheTrophiesUnlockNextAndTheWayThere) {
    AssetsWithTables assets;
    assets.SetTable("ShopDate", SkinsUpTo40());
    struct Case {
        double trophies;
        const char* title;
        const char* count;
        float bar;
        int portrait;
    };
    // At 17 trophies the last threshold reached is 10 and the next is 25, so the bar is (17 - 10)
    // / (25 - 10) = 7/15, while the text counts from zero. At 25 the bar starts again at 0, and
    // the first of the skins tied at 40 is shown. At 40 nothing is left to unlock, and the
    // portrait is that of worn skin 0.
    const Case cases[] = {
        {0, "NEXT SKIN", "0 / 10", 0.0f, 1},
        {17, "NEXT SKIN", "17 / 25", 7.0f / 15.0f, 2},
        {25, "NEXT SKIN", "25 / 40", 0.0f, 3},
        {40, "ALL SKINS UNLOCKED", "40", 1.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trophies);
        ReqData record = FirstRun();
        record.mTrophy = c.trophies;
        Boot({.assets = assets.Root(), .record = record});
        bb::GameObject* strip = Screen()._NextSkin;
        ASSERT_TRUE(Shown(strip));
        EXPECT_EQ(TextOf(strip->FindChild("Title")), c.title);
        EXPECT_EQ(TextOf(strip->FindChild("Progress/Count")), c.count);
        EXPECT_NEAR(strip->FindChild("Progress")->GetComponent<bb::Slider>()->Value(), c.bar, 1e-5f);
        EXPECT_EQ(strip->FindChild("Portrait")->GetComponent<bb::RawImage>()->TextureName(),
                  UIShop::kPortraitPath + std::to_string(c.portrait));
    }
    // With an empty table the result is -1, which is not an index and has to be tested for before
    // use.
    EXPECT_EQ(UIGameStart::NextSkin({}, 0), -1) << "no skins, nothing next";
}

TEST_F(StartScreen, TappingTheNextSkinStripOpensTheShop) {
    Boot();
    Tap(Screen()._NextSkin);
    Step();
    EXPECT_TRUE(Shown(Menus().menuShop));
}
