/*
 * Drives the settings panel, the hidden about panel and the name field of the start screen by
 * taps, and follows one match to its result for the Share button. The sound and vibration switches
 * live in OnceData, and the panel shows them, so the tests compare the two and also look at the
 * preference store and the music's volume. A tap includes one frame, so its effect can be checked
 * right after it. Opening the panel takes a further frame, in which its first activation runs.
 */
#include "ScreenTestKit.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "game/data/GameVersion.h"
#include "game/screens/AboutCo.h"
#include "game/screens/TouchCo.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UISetting.h"
#include "game/services/AudioManager.h"

#include <vector>

using namespace screens_test;

namespace {

class Settings : public ScreenTest {
protected:
    UISetting& Panel() { return *Menus().menuSetting->GetComponent<UISetting>(); }
    void Open() {
        Tap(Menus().menuStar->FindChild("Settings"));
        ASSERT_TRUE(Shown(Menus().menuSetting));
        Step(); // its first activation sets up the language
    }
    bb::GameObject* SecretArea() { return Menus().menuStar->FindChild("AboutTap"); }
    size_t AboutPanels() { return engine->FindComponents<AboutCo>().size(); }
    // Taps the hidden area `taps` times, each `gap` seconds after the tap before it.
    void TapSeries(int taps, double gap) {
        for (int i = 0; i < taps; ++i) {
            // Tap() steps one frame itself, so that frame is taken off the wait and the taps come
            // exactly `gap` seconds apart.
            StepSeconds(gap - bb::Engine::kFixedStep);
            Tap(SecretArea());
        }
    }
};

} // namespace

TEST_F(Settings, NineQuickTapsOpenTheAboutPanel) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> series; // (taps, gap before each), one after another
        size_t panels;
    };
    // A tap continues the series if it comes within the allowed gap: 0.5 s still counts, 0.7 s
    // does not. The ninth tap of a series opens a panel, and further quick taps open no other.
    // After a slow gap the late tap is number one of a new series, so 1 + 7 makes 8 and opens
    // nothing, while 1 + 8 makes 9.
    const Case cases[] = {
        {"nine quick taps", {{9, 0.3}}, 1},
        {"nine taps half a second apart", {{9, 0.5}}, 1},
        {"eight quick taps", {{8, 0.2}}, 0},
        {"eighteen quick taps open one", {{18, 0.1}}, 1},
        {"a slow gap restarts the count", {{5, 0.2}, {1, 0.7}, {7, 0.2}}, 0},
        {"and the new series counts from that tap", {{5, 0.2}, {1, 0.7}, {8, 0.2}}, 1},
        {"two series, two panels", {{9, 0.2}, {1, 0.8}, {8, 0.2}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        StepSeconds(1);
        for (const auto& [taps, gap] : c.series)
            TapSeries(taps, gap);
        EXPECT_EQ(AboutPanels(), c.panels);
    }
}

TEST_F(Settings, TheAboutPanelShowsTheVersionAndClosesOnATapAfterOneSecond) {
    Boot();
    StepSeconds(1);
    TapSeries(9, 0.1);
    ASSERT_EQ(AboutPanels(), 1u);
    AboutCo* about = engine->FindComponents<AboutCo>().front();
    // The panel needs a frame after it is made before its text is read.
    Step();
    EXPECT_EQ(about->_verText->GetText(), std::string("Version ") + GameVersion())
        << "the game's own, not the ad SDK's";
    EXPECT_EQ(std::string(GameVersion()), "1.0.0");
    // The card stands on a dimming of the whole screen that leaves the taps to what is under it.
    ASSERT_NE(about->_root, nullptr);
    EXPECT_TRUE(about->_root->Parent()->GetComponent<bb::Canvas>()) << "on a canvas";
    const auto* shade = about->_root->GetComponent<bb::Image>();
    ASSERT_NE(shade, nullptr);
    EXPECT_GT(shade->Color().a, 0.5f);
    // The dimming must not take the taps meant for what is under it, although it covers the
    // screen.
    EXPECT_FALSE(shade->RaycastTarget());
    Tap(about);
    EXPECT_EQ(AboutPanels(), 1u) << "taps in its first second do nothing";
    // Together with the frames already stepped this takes the panel past its first second, after
    // which the same tap closes it.
    StepSeconds(1);
    Tap(about);
    EXPECT_EQ(AboutPanels(), 0u);
    Step();
    EXPECT_EQ(engine->Find("About", true), nullptr) << "the dimming goes with it";
}

TEST_F(Settings, TheSpeakerIsStruckThroughWhileTheSoundIsOff) {
    Boot();
    Open();
    ASSERT_NE(Panel()._mutedObj, nullptr);
    EXPECT_FALSE(Shown(Panel()._mutedObj));
    Tap(Panel()._SoundButton);
    EXPECT_TRUE(Shown(Panel()._mutedObj));
    // The two marks exclude each other: one stands for sound on, the other for sound off.
    EXPECT_FALSE(Shown(Panel()._soundObj));
    Tap(Panel()._SoundButton);
    EXPECT_FALSE(Shown(Panel()._mutedObj));
}

TEST_F(Settings, TurningSoundOffClicksAndTurningItOnIsSilent) {
    Boot();
    Open();
    bb::GameObject* sound = &Panel()._SoundButton->gameObject();
    EXPECT_TRUE(Panel()._soundObj->ActiveSelf());
    uint64_t before = Sounds();
    Tap(sound);
    // The click is played while the switch is still on, and the sound goes off after it. The other
    // way round the click also comes first, with the switch still off, so turning the sound on is
    // not heard.
    EXPECT_EQ(Sounds(), before + 1) << "heard as sound goes off";
    EXPECT_FALSE(OnceData::Instance().bIsSound);
    EXPECT_FALSE(Panel()._soundObj->ActiveSelf());
    before = Sounds();
    // A button that has nothing to do with the switch, to show that the silence holds for other
    // clicks too.
    Tap(&Panel()._MoreGameButton->gameObject());
    EXPECT_EQ(Sounds(), before) << "every click is silent while sound is off";
    Tap(sound);
    EXPECT_EQ(Sounds(), before) << "silent as sound comes back on";
    EXPECT_TRUE(OnceData::Instance().bIsSound);
    EXPECT_TRUE(Panel()._soundObj->ActiveSelf());
}

TEST_F(Settings, VibrationTogglesAndReopeningShowsTheSwitchesAsTheyAre) {
    Boot();
    Open();
    Tap(&Panel()._ShockButton->gameObject());
    EXPECT_FALSE(OnceData::Instance().bIsVibrator);
    EXPECT_FALSE(Panel()._shockObj->ActiveSelf());
    Tap(&Panel()._SoundButton->gameObject());
    Tap(&Panel()._CloseButton->gameObject());
    EXPECT_FALSE(Shown(Menus().menuSetting));
    EXPECT_TRUE(Shown(Menus().menuStar));
    // Something else changes a switch while the panel is closed; reopening shows it.
    OnceData::Instance().bIsVibrator = true;
    Open();
    // The sound was turned off before closing, so the two marks must now differ: sound off,
    // vibration on.
    EXPECT_FALSE(Panel()._soundObj->ActiveSelf());
    EXPECT_TRUE(Panel()._shockObj->ActiveSelf());
    EXPECT_EQ(Saved().ToJson().find("bIsSound"), std::string::npos) << "the switches are not saved";
}

TEST_F(Settings, ChineseHidesTheTwoExtraButtonsAndUsesTheChineseSwitchSprites) {
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        Boot({.chinese = chinese});
        Open();
        // Both languages run through the same checks, so the English pass shows that the buttons
        // are there and not merely missing in both.
        EXPECT_EQ(Panel()._MoreGameButton->gameObject().ActiveSelf(), !chinese);
        EXPECT_EQ(Panel()._AppraiseButton->gameObject().ActiveSelf(), !chinese);
        EXPECT_EQ(SpriteOf(&Panel()._SoundButton->gameObject()),
                  chinese ? "Brawlbox/Image/34_zh" : "Brawlbox/Image/34");
        EXPECT_EQ(SpriteOf(&Panel()._ShockButton->gameObject()),
                  chinese ? "Brawlbox/Image/105_zh" : "Brawlbox/Image/105");
    }
}

// The switches are the device's settings: kept in the preference store beside the record (not in
// it) from one launch to the next, and sound off silences the music as well as the effects.
TEST_F(Settings, TheSwitchesAreKeptAndSoundOffSilencesTheMusic) {
    Boot();
    Open();
    EXPECT_GT(AudioManager::Instance->Music()->Volume(), 0.0f);
    Tap(Panel()._SoundButton);
    Tap(Panel()._ShockButton);
    // Stored as the text "0" for off and "1" for on.
    EXPECT_EQ(engine->prefs().GetString(OnceData::kSoundKey), "0");
    EXPECT_EQ(engine->prefs().GetString(OnceData::kVibrationKey), "0");
    EXPECT_EQ(AudioManager::Instance->Music()->Volume(), 0.0f) << "the music falls silent at once";
    EXPECT_EQ(engine->prefs().GetString("BrawlboxSave").find("Sound"), std::string::npos) << "not in the record";
    // A copy, because the next Boot destroys this engine and its preferences.
    const auto kept = engine->prefs().Values();

    // The next launch, with what the store kept.
    BootOptions next;
    // The record option stays unset, so Boot writes no record of its own and the launch starts
    // from what the store kept.
    next.prefs = {kept.begin(), kept.end()};
    Boot(next);
    EXPECT_FALSE(OnceData::Instance().bIsSound);
    EXPECT_FALSE(OnceData::Instance().bIsVibrator);
    // Checked before the panel is opened: the stored switch has to work from the start, without
    // the panel's help.
    EXPECT_EQ(AudioManager::Instance->Music()->Volume(), 0.0f) << "no music at the start either";
    Open();
    EXPECT_FALSE(Shown(Panel()._soundObj));
    EXPECT_FALSE(Shown(Panel()._shockObj));
    Tap(Panel()._SoundButton);
    // Turning the sound on must bring the music back in the running scene, and not just at the
    // next launch.
    EXPECT_GT(AudioManager::Instance->Music()->Volume(), 0.0f);
    EXPECT_EQ(engine->prefs().GetString(OnceData::kSoundKey), "1");
}

// The name field shows the stored name; while it is the default, its hint asks for one.
TEST_F(Settings, TheNameFieldShowsTheStoredName) {
    struct Case {
        const char* stored;
        bool chinese;
        const char* shown;
    };
    // "Player" is the default name in both languages and counts as no name, so the field stays
    // empty and its hint shows. Other names appear as they are stored.
    for (const Case& c : {Case{"Dicey", false, "Dicey"}, Case{"Player", false, ""}, Case{"Player", true, ""},
                          Case{"小明", true, "小明"}}) {
        SCOPED_TRACE(c.shown);
        ReqData record = FirstRun();
        record.myPlayerName = c.stored;
        Boot({.record = record, .chinese = c.chinese});
        auto* field = Menus().menuStar->FindChild("Name")->GetComponent<bb::InputField>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetText(), c.shown);
        // The first character of an empty text is 0, so the hint is expected exactly when nothing
        // is shown.
        EXPECT_EQ(field->Placeholder()->IsActiveAndEnabled(), *c.shown == 0) << "the hint only without a name";
    }
}

// More games and Feedback have no store to open on a desktop: each answers on the panel, and the
// answer goes after a few seconds. Without a window, Share says it needs one.
TEST_F(Settings, TheDesktopButtonsAnswerOnScreen) {
    Boot();
    Open();
    // The order matters, because the check after the loop expects the answer of the second button.
    for (bb::Button* b : {Panel()._MoreGameButton, Panel()._AppraiseButton}) {
        SCOPED_TRACE(b->gameObject().Name());
        Tap(b);
        ASSERT_TRUE(Shown(&Panel()._Note->gameObject()));
        EXPECT_FALSE(Panel()._Note->GetText().empty());
    }
    // Both buttons share one note, so the later answer has to replace the earlier one.
    EXPECT_NE(Panel()._Note->GetText().find("Thank you"), std::string::npos) << "the last press's answer";
    // Counted from the last press; the extra 0.1 s takes the clock clearly past the end of the
    // note's time.
    StepSeconds(UISetting::kNoteSeconds + 0.1);
    EXPECT_FALSE(Shown(&Panel()._Note->gameObject()));

    // Start is on the start menu, which comes back when the panel closes.
    Tap(Panel()._CloseButton);
    Tap(Menus().menuStar->FindChild("Start"));
    // The result is opened from a released match, after the pairing has drawn an opponent.
    ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 300));
    Menus().SetMenuIndex(UIManager::EnumMenu::Win);
    auto* result = UIGameOver::Instance;
    Tap(result->BtnFx);
    // Nothing was shared, so no result of a share may be left behind; the note alone answers the
    // tap.
    EXPECT_TRUE(result->LastShare().empty());
    EXPECT_EQ(result->_ShareNote->GetText(), "Sharing needs the game's window");
}
