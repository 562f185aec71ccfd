/*
 * Plays the shop screen by taps and simulated steps, and compares what its cells draw with the
 * record's skin codes, the gold and the saved copy. The codes carry the state from test to test
 * step: 0 is locked, 1 is for sale, 2 is owned and 3 is worn. A test boots a record, opens the
 * shop, which settles the codes from trophies and prices, and then taps a cell. Gold or trophies
 * changed in the live record before the opening therefore count for it. Effects that run over
 * time, such as bursts, shakes and page slides, are sampled between steps.
 */
#include "ScreenTestKit.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RawImage.h"
#include "game/screens/Celebration.h"
#include "game/screens/UIShop.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

#include <algorithm>
#include <set>

using namespace screens_test;

namespace {

// The accessors look the screen, record and tables up on each call and keep no pointers, because
// several tests boot more than once.
class Shop : public ScreenTest {
protected:
    UIShop& Screen() { return *Menus().menuShop->GetComponent<UIShop>(); }
    // A failed assertion here leaves only this helper; the calling test goes on to its next line.
    void Open() {
        Tap(Menus().menuStar->FindChild("Shop"));
        ASSERT_TRUE(Shown(Menus().menuShop));
    }
    bb::GameObject* Cell(int i) { return &Screen().cellObject[i]->gameObject(); }
    // A reference to the live array. Tests that compare before and after a tap must copy it first,
    // as `const auto before` does.
    const std::array<int, 27>& Codes() { return Record().ArrShopEnemy; }
    int Worn() { return static_cast<int>(std::count(Codes().begin(), Codes().end(), 3)); }
    const ShopDate& Row(int i) { return OnceData::Instance()._shopDate[i]; }
    bb::Text& Message() { return *Screen().EffectPrefab; }
    // Which of the cell's portrait, lock, worn mark and price panel are on (on any page), as letters.
    std::string Drawn(int i) {
        std::string s;
        // Indexed by the child's position in the cell. Child 2 is not looked at, so '-' only fills
        // its slot; children 0 and 4 switched on give "P$".
        const char letters[] = {'P', 'L', '-', 'W', '$'};
        // ActiveSelf reads the child's own switch, so a cell on a hidden page still reports what
        // it would draw.
        for (int child : {0, 1, 3, 4})
            if (At(Cell(i), {child})->ActiveSelf()) s += letters[child];
        return s;
    }
    // Without `codes` the record keeps the codes that FirstRun() gives it.
    void BootWith(double trophies, int gold, std::optional<std::array<int, 27>> codes = {}) {
        ReqData record = FirstRun();
        record.mTrophy = trophies;
        record.mGold = gold;
        if (codes) record.ArrShopEnemy = *codes;
        Boot({.record = record});
    }
    // The shipped table's first skin with a price and a trophy requirement of at most `trophies`.
    int FirstBuyable(double trophies) {
        // The lowest index wins, and -1 means that no row fits, so a result must be checked before
        // it is used as an index.
        for (int i = 0; i < 27; ++i)
            if (Row(i).StoreMoney > 0 && Row(i).Trophy <= trophies) return i;
        return -1;
    }
};

} // namespace

TEST_F(Shop, AFreshRecordWearsSkinZeroAndDrawsEachCellByItsCode) {
    BootWith(0, 0);
    Open();
    EXPECT_EQ(Codes()[0], 3);
    EXPECT_EQ(Worn(), 1);
    EXPECT_EQ(Drawn(0), "PW");
    // Starts at 1 because skin 0 is the worn one, checked above.
    for (int i = 1; i < 27; ++i) {
        SCOPED_TRACE(i);
        const ShopDate& row = Row(i);
        // The price is tested before the trophies: a row with price 0 and a requirement of 50
        // trophies still expects code 2, not 0.
        if (row.StoreMoney <= 0) {
            EXPECT_EQ(Codes()[i], 2) << "free skins are owned, locked or not";
            EXPECT_EQ(Drawn(i), "P");
        } else if (row.Trophy <= 0) {
            EXPECT_EQ(Codes()[i], 1);
            EXPECT_EQ(Drawn(i), "P$") << "the skin for sale, dimmed, under its price";
            EXPECT_EQ(TextOf(At(Cell(i), {4, 0})), std::to_string(row.StoreMoney));
        } else {
            EXPECT_EQ(Codes()[i], 0);
            EXPECT_EQ(Drawn(i), "L");
            EXPECT_EQ(TextOf(At(Cell(i), {1, 0})), std::to_string(row.Trophy));
        }
    }
    EXPECT_EQ(Saved().ArrShopEnemy, Codes()) << "the opening's codes are saved by its click";
}

TEST_F(Shop, OwnedCellsShowTheSkinsPortraitOrItsColour) {
    BootWith(0, 0);
    Open();
    for (int i = 0; i < 27; ++i) {
        // Only code 2 is checked, which leaves out the worn skin as well as those locked or for
        // sale.
        if (Codes()[i] != 2) continue;
        SCOPED_TRACE(i);
        auto* portrait = At(Cell(i), {0})->GetComponent<bb::RawImage>();
        // A skin without a portrait texture is shown by colour instead, and that colour must match
        // the material its soldiers wear.
        if (portrait->Texture()) {
            EXPECT_EQ(portrait->Texture()->texture, "Brawlbox/RenderTexture/enemyIcon_" + std::to_string(i));
        } else {
            EXPECT_EQ(portrait->Color(), EnemyManager::Instance->_enemySprits[i]._mater->Color());
        }
    }
}

TEST_F(Shop, ExactlyThePriceBuysTheSkinAndWearsIt) {
    BootWith(1000, 0);
    const int skin = FirstBuyable(1000);
    ASSERT_GE(skin, 1);
    // Set after the boot, since the price comes from the loaded table. Gold equal to the price is
    // the boundary: the purchase must go through and leave exactly 0.
    Record().mGold = Row(skin).StoreMoney;
    Open();
    ASSERT_EQ(Codes()[skin], 1);
    // Counted after the opening, so that the click which opened the shop is not among the two
    // sounds expected.
    const uint64_t sounds = Sounds();
    Tap(Cell(skin));
    EXPECT_EQ(Sounds(), sounds + 2) << "the button's click and the purchase's fanfare";
    EXPECT_EQ(Record().mGold, 0);
    EXPECT_EQ(Codes()[skin], 3);
    // The skin worn before falls back to owned, which keeps a single 3 among the codes.
    EXPECT_EQ(Codes()[0], 2);
    EXPECT_EQ(Worn(), 1);
    EXPECT_EQ(Drawn(skin), "PW");
    EXPECT_EQ(Drawn(0), "P");
    EXPECT_EQ(Message().GetText(), "Selected");
    EXPECT_TRUE(Shown(&Message().gameObject()));
    EXPECT_EQ(Game().P_My.mEnemyID, skin);
    EXPECT_EQ(Saved().mGold, 0);
    EXPECT_EQ(Saved().ArrShopEnemy[skin], 3);
    for (const Enemy* e : EnemyManager::Instance->MyEnemyList)
        EXPECT_EQ(e->_renderer->GetMaterial(), EnemyManager::Instance->_enemySprits[skin]._mater)
            << "line-up re-dressed";
    EXPECT_EQ(Screen()._Enemy->_renderer->GetMaterial(), EnemyManager::Instance->_enemySprits[skin]._mater)
        << "preview re-dressed";
}

TEST_F(Shop, LockedAndUnaffordableSkinsOnlySayWhy) {
    struct Case {
        int gold;
        double trophies;
        const char* message;
    };
    // Each case fails on one condition only: a million gold cannot make up for missing trophies,
    // and 1000 trophies cannot make up for missing gold.
    for (const Case c : {Case{1000000, 0, "Locked"}, Case{0, 1000, "Not enough gold"}}) {
        SCOPED_TRACE(c.message);
        BootWith(c.trophies, c.gold);
        Open();
        // With 0 trophies skin 1 stands for a locked one. This relies on the shipped table, and
        // the assertion below stops the test if the table no longer locks it.
        const int skin = c.trophies > 0 ? FirstBuyable(c.trophies) : 1;
        ASSERT_EQ(Codes()[skin], c.trophies > 0 ? 1 : 0);
        const auto before = Codes();
        Tap(Cell(skin));
        EXPECT_EQ(Message().GetText(), c.message);
        EXPECT_EQ(Codes(), before);
        EXPECT_EQ(Record().mGold, c.gold);
        EXPECT_EQ(Game().P_My.mEnemyID, 0);
    }
}

TEST_F(Shop, SkinsForSaleShowTheirPortraitDimmedARefusalShakesAndFlashesRedAPurchasePops) {
    BootWith(1000, 0);
    const int skin = FirstBuyable(1000);
    ASSERT_GE(skin, 1);
    Open();
    EXPECT_EQ(Screen()._GoldText->GetText(), "0") << "the gold there is to spend";
    ASSERT_EQ(Drawn(skin), "P$");
    const glm::vec4 dimmed = At(Cell(skin), {0})->GetComponent<bb::RawImage>()->Color();
    EXPECT_LT(std::max({dimmed.r, dimmed.g, dimmed.b}), 0.6f);
    auto* price = At(Cell(skin), {4, 0})->GetComponent<bb::Text>();
    const glm::vec4 own = price->Color();
    // Taken before the first tap, while the cell is still, as the position the shake has to return
    // to.
    const glm::vec3 rest = Cell(skin)->transform().LocalPosition();

    Tap(Cell(skin));
    Step(3);
    EXPECT_GT(price->Color().r, 2.0f * price->Color().g) << "the price in red";
    float moved = 0;
    for (int i = 0; i < 10; ++i) {
        // Keeps the largest offset over ten steps, because a shake swings back through its rest
        // position and a single sample could miss it.
        Step();
        moved = std::max(moved, std::fabs(Cell(skin)->transform().LocalPosition().x - rest.x));
    }
    EXPECT_GT(moved, 3.0f) << "the cell shakes";
    // Tapped again mid-shake, it starts over from where it rests.
    Tap(Cell(skin));
    StepSeconds(1.0);
    // Compared exactly: a second shake that took the displaced position as its rest would leave
    // the cell shifted.
    EXPECT_EQ(Cell(skin)->transform().LocalPosition(), rest);
    EXPECT_EQ(price->Color(), own);

    // The 5 extra gold shows up as the remainder in the gold text once the purchase is paid.
    Record().mGold = Row(skin).StoreMoney + 5;
    Tap(Cell(skin));
    Step(4);
    EXPECT_GT(Cell(skin)->transform().LocalScale().y, 1.03f) << "the bought skin bounces";
    StepSeconds(1.0);
    EXPECT_EQ(Screen()._GoldText->GetText(), "5");
    EXPECT_FLOAT_EQ(Cell(skin)->transform().LocalScale().x, 1.0f);
}

// A purchase bursts confetti over the shop out of the cell, bounces it and counts the gold down to
// what is left; all of it is gone once the burst is over.
TEST_F(Shop, ABoughtSkinIsCelebratedAndTheGoldCountsDown) {
    BootWith(1000, 0);
    const int skin = FirstBuyable(1000);
    const int price = Row(skin).StoreMoney;
    // Leaves 7 after the purchase, so the end of the countdown differs from an empty purse.
    Record().mGold = price + 7;
    Open();
    StepSeconds(5.0); // the skins the trophies unlocked have had their bursts
    ASSERT_EQ(Menus().menuShop->FindChild(Celebration::kBurstNode), nullptr);
    Tap(Cell(skin));
    bb::GameObject* burst = Menus().menuShop->FindChild(Celebration::kBurstNode);
    ASSERT_NE(burst, nullptr) << "confetti over the shop";
    EXPECT_EQ(burst->ChildCount(), Celebration::kPieces + 1) << "the pieces and the ring of light";
    EXPECT_NEAR(glm::distance(burst->transform().Position(), Cell(skin)->transform().Position()), 0.0f, 0.5f)
        << "out of the bought cell";
    std::set<std::string> shown;
    // Starting values outside the expected range, so the first sample replaces both.
    float tallest = 0, flattest = 2;
    for (int i = 0; i < 40; ++i) {
        Step();
        // The set keeps distinct texts only; its size tells how many different amounts the counter
        // went through.
        shown.insert(Screen()._GoldText->GetText());
        tallest = std::max(tallest, Cell(skin)->transform().LocalScale().y);
        flattest = std::min(flattest, Cell(skin)->transform().LocalScale().y);
    }
    EXPECT_GT(tallest, 1.15f) << "stretched";
    EXPECT_LT(flattest, 0.95f) << "and squashed";
    EXPECT_GE(shown.size(), 5u) << "the counter counted";
    for (const std::string& v : shown) {
        // The counter may not overshoot at either end: with a price of 100 each text must lie
        // between 7 and 107.
        const int n = std::stoi(v);
        EXPECT_TRUE(n >= 7 && n <= price + 7) << v;
    }
    StepSeconds(0.2);
    EXPECT_EQ(Screen()._GoldText->GetText(), "7");
    EXPECT_EQ(Menus().menuShop->FindChild(Celebration::kBurstNode), nullptr) << "the burst is over";
    EXPECT_FLOAT_EQ(Cell(skin)->transform().LocalScale().y, 1.0f);
}

// Skins the trophies unlocked since the shop last opened are celebrated once, when their page shows.
TEST_F(Shop, ASkinTheTrophiesUnlockIsCelebratedOnceWhenItsPageShows) {
    BootWith(0, 0);
    Open();
    // This first opening with 0 trophies sets the baseline. Only skins unlocked after it count as
    // new.
    StepSeconds(1.0);
    EXPECT_EQ(Menus().menuShop->FindChild(Celebration::kBurstNode), nullptr) << "nothing new at first";
    Tap(Menus().menuShop->FindChild("Close"));
    // Enough trophies for the first locked skin on the first page and for one on the second.
    int first = -1, second = -1;
    for (int i = 0; i < 27; ++i) {
        // Looks for one locked skin on each of the first two pages. An index that stays at -1
        // stops the test at the assertions below.
        if (Codes()[i] != 0) continue;
        if (first < 0 && i < UIShop::kCellsPerPage) first = i;
        if (second < 0 && i >= UIShop::kCellsPerPage && i < 2 * UIShop::kCellsPerPage) second = i;
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The larger requirement meets both: with 10 and 40 the record gets 40, and one opening
    // unlocks the two skins.
    Record().mTrophy = std::max(Row(first).Trophy, Row(second).Trophy);
    Open();
    // Just past the delay, so the burst has started but is not yet over.
    StepSeconds(UIShop::kUnlockDelay + 0.05);
    bb::GameObject* burst = Menus().menuShop->FindChild(Celebration::kBurstNode);
    ASSERT_NE(burst, nullptr);
    EXPECT_NEAR(glm::distance(burst->transform().Position(), Cell(first)->transform().Position()), 0.0f, 0.5f);
    StepSeconds(3.0);
    Screen().SetPage(1);
    bool secondBurst = false;
    // Polls for up to 40 steps, as the burst comes some time after the page turn. Its distance
    // from the cell is part of the condition, so a burst elsewhere does not count.
    for (int i = 0; i < 40 && !secondBurst; ++i) {
        Step();
        const bb::GameObject* b = Menus().menuShop->FindChild(Celebration::kBurstNode);
        secondBurst = b && glm::distance(b->transform().Position(), Cell(second)->transform().Position()) < 0.5f;
    }
    EXPECT_TRUE(secondBurst) << "the second page's new skin, once it shows";
    StepSeconds(2.0);
    Screen().SetPage(-1);
    StepSeconds(1.0);
    EXPECT_EQ(Menus().menuShop->FindChild(Celebration::kBurstNode), nullptr) << "once each";
}

TEST_F(Shop, ATurnedPageSlidesInFromTheSideItWasTurnedTo) {
    BootWith(0, 0);
    Open();
    bb::GameObject* forward = Menus().menuShop->FindChild("PageForward");
    bb::GameObject* back = Menus().menuShop->FindChild("PageBack");
    for (auto [button, sign] : {std::pair{forward, 1.0f}, std::pair{back, -1.0f}}) {
        const int from = Screen().mPageIndex;
        Tap(button);
        ASSERT_NE(Screen().mPageIndex, from);
        bb::GameObject* page = Screen().pageObject[Screen().mPageIndex];
        // Lets the slide finish, so that the position read next is where the page settles.
        StepSeconds(0.5);
        const glm::vec3 rest = page->transform().LocalPosition();
        // Back to the page before and turned again: it comes in from that side.
        Tap(sign > 0 ? back : forward);
        Tap(button);
        // Read right after the tap, while the page is still on its way. The sign folds both
        // directions into one check: a page turned back that stands 30 to the left of its rest
        // gives -1 * -30 = 30.
        EXPECT_GT(sign * (page->transform().LocalPosition().x - rest.x), 20.0f);
        StepSeconds(0.5);
        EXPECT_EQ(page->transform().LocalPosition(), rest);
    }
}

TEST_F(Shop, TappingTheWornSkinShowsNothingButRedrawsAndSaves) {
    BootWith(0, 0);
    Open();
    StepSeconds(1); // the opening's message has gone
    ASSERT_FALSE(Shown(&Message().gameObject()));
    // A copy, since Codes() refers to the live array that the tap may rewrite.
    const auto before = Codes();
    // Spoils the stored save on purpose. The comparison at the end can then only hold if the tap
    // wrote the record again.
    engine->prefs().SetString("BrawlboxSave", "written-over");
    Tap(Cell(0));
    EXPECT_FALSE(Shown(&Message().gameObject()));
    EXPECT_EQ(Codes(), before);
    EXPECT_EQ(Worn(), 1);
    EXPECT_EQ(Saved().ArrShopEnemy, before) << "the re-dress writes the record";
}

TEST_F(Shop, OpeningFloatsSelectedOverAWornFreeSkinOnly) {
    // The entries left at 0 do not matter here; what counts is that each array has a single 3, on
    // skin 0 or on skin 1.
    std::array<int, 27> freeWorn{};
    freeWorn[0] = 3;
    std::array<int, 27> boughtWorn{};
    boughtWorn[0] = 2;
    boughtWorn[1] = 3;
    for (bool free : {true, false}) {
        SCOPED_TRACE(free ? "free" : "bought");
        BootWith(100, 0, free ? freeWorn : boughtWorn);
        Open();
        EXPECT_EQ(Shown(&Message().gameObject()), free);
        if (free) {
            EXPECT_EQ(Message().GetText(), "Selected");
        }
        EXPECT_EQ(Codes()[free ? 0 : 1], 3);
        EXPECT_EQ(Worn(), 1);
    }
}

TEST_F(Shop, PagesWrapByOnePageAtEitherEnd) {
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        ReqData record = FirstRun();
        Boot({.record = record, .chinese = chinese});
        Open();
        // Gives -1 unless exactly one page is switched on, so two pages showing at once fail as
        // well as none.
        auto shownPage = [&] {
            int shown = -1, count = 0;
            for (int p = 0; p < 3; ++p)
                if (Screen().pageObject[p]->ActiveSelf()) shown = p, ++count;
            return count == 1 ? shown : -1;
        };
        EXPECT_EQ(shownPage(), 0) << "the page of the worn skin";
        bb::GameObject* back = Menus().menuShop->FindChild("PageBack");
        bb::GameObject* forward = Menus().menuShop->FindChild("PageForward");
        // The taps go from page 0 back to 2 and 1, forward to 2 and 0, then back to 2 and forward
        // to 0, which crosses both ends.
        Tap(back);
        EXPECT_EQ(shownPage(), 2);
        Tap(back);
        EXPECT_EQ(shownPage(), 1);
        Tap(forward);
        Tap(forward);
        EXPECT_EQ(shownPage(), 0);
        Tap(back);
        Tap(forward);
        EXPECT_EQ(shownPage(), 0) << "forward from page 2";
        const char* zh[] = {"平  民", "稀  有", "英  雄"};
        const char* en[] = {"COMMON", "RARE", "HERO"};
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(TextOf(At(Screen().pageObject[p], {0})), chinese ? zh[p] : en[p]);
    }
}

TEST_F(Shop, ThePreviewStandsWithThePanelInTheWornSkin) {
    BootWith(0, 0);
    ASSERT_NE(Screen()._Enemy, nullptr);
    bb::GameObject* preview = &Screen()._Enemy->gameObject();
    // The preview exists from the boot on and is hidden through its parents, so the whole
    // hierarchy has to be asked.
    EXPECT_FALSE(preview->ActiveInHierarchy());
    Open();
    EXPECT_TRUE(preview->ActiveInHierarchy());
    EXPECT_EQ(Screen()._Enemy->_renderer->GetMaterial(), EnemyManager::Instance->_enemySprits[0]._mater);
    EXPECT_TRUE(Screen()._Enemy->isInGameUI) << "a display figure";
    EXPECT_NEAR(preview->transform().LocalEulerAngles().y, 180.0f, 1e-3f);
    const uint64_t sounds = Sounds();
    Tap(Menus().menuShop->FindChild("Close"));
    EXPECT_EQ(Sounds(), sounds + 1);
    EXPECT_FALSE(Shown(Menus().menuShop));
    EXPECT_FALSE(preview->ActiveInHierarchy());
    EXPECT_TRUE(Shown(Menus().menuStar));
}

TEST_F(Shop, EachRewardedVideoGrantsFiftyGold) {
    BootWith(0, 5);
    Open();
    bb::GameObject* video = Menus().menuShop->FindChild("VideoGold");
    for (int n = 1; n <= 2; ++n) {
        Tap(video);
        // The gold comes some steps after the tap. Starting from 5, the expected amounts are 55
        // and then 105.
        ASSERT_TRUE(StepUntil([&] { return Record().mGold == 5 + 50 * n; }, 1000)) << "video " << n;
        EXPECT_EQ(Saved().mGold, 5 + 50 * n);
        // The next tap has to wait for this, because the video's screen lies over the button.
        ASSERT_TRUE(StepUntil([&] { return !AdCovering(); }, 100)) << "the video's screen closes";
    }
    StepSeconds(2);
    EXPECT_EQ(Record().mGold, 105) << "nothing more without a new request";
}
