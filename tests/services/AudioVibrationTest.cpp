/*
 * Checks sound, music and vibration through the game's own services. The audio tests write short
 * tones to a temporary folder in place of the real clips, then either count one-shots in the audio
 * system or have SDL write its mix to a raw file and measure the tones in it. MakeManager sets the
 * resource root and installs the audio system before it adds the manager. Tests then flip switches
 * in the shared OnceData to see what falls silent. Vibration is checked with a recording vibrator,
 * with none installed, and with the platform's own.
 */
#include "../audio/WavFixture.h"
#include "../support/TempFiles.h"
#include "ServicesFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Vibrator.h"
#include "game/services/AudioManager.h"
#include "game/services/JniAndroid.h"

#include <chrono>
#include <thread>

using namespace audiotest;

namespace {

class AudioManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Button and DiceFire get different pitches so that each can be found separately in a mix
        // of the two. Fracture gets no file, which the missing-clip test relies on.
        WriteTone(root / "Brawlbox/sound/Button.wav", 440, 0.3);
        WriteTone(root / "Brawlbox/sound/DiceFire.wav", 1250, 0.3);
        WriteTone(root / "Brawlbox/sound/Music.wav", 330, 1.0);
        WriteTone(root / "Brawlbox/sound/GameOver.wav", 550, 1.0);
    }
    AudioManager& MakeManager(bb::AudioSettings settings = {}) {
        engine->resources().SetRoot(root);
        bb::AudioSystem::Install(*engine, settings);
        return engine->CreateObject("AudioManager")->AddComponent<AudioManager>();
    }
    // Plays what `play` asks for in one step with the disk driver and returns the mixed output.
    std::vector<float> Record(bool soundOn, const std::vector<std::string>& names) {
        const auto out = root / "mixed.raw";
        // A test may call Record twice with the same path, so the earlier mix must go first or its
        // samples could be taken for the new run's.
        std::filesystem::remove(out);
        {
            // SDL reads these variables when the audio device is opened, so they are set before
            // MakeManager installs the audio system. The inner scope ends after the engine is
            // gone.
            ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
            MakeEngine(QuickAds());
            auto& audio = MakeManager();
            EXPECT_TRUE(engine->GetSystem<bb::AudioSystem>()->HasDevice());
            OnceData::Instance().bIsSound = soundOn;
            struct Player : bb::Component {
                std::vector<std::string> names;
                AudioManager* audio = nullptr;
                // Playing from inside a fixed step puts the requests in the same step, as game
                // code would. Clearing the list keeps a further step from playing them again.
                void OnFixedStep() override {
                    for (const auto& n : names)
                        audio->PlaySound(n);
                    names.clear();
                }
            };
            auto& player = engine->CreateObject("Player")->AddComponent<Player>();
            player.names = names;
            player.audio = &audio;
            engine->StepHeadless();
            WaitForDiskAudio(out, 0.6);
            // The engine goes before the file is read, so nothing is still writing to the mix.
            engine.reset();
        }
        return ReadMixedMono(out);
    }
    // Declared before `root`, which is initialised from its path; swapping the two would read an
    // unbuilt TempDir.
    testsupport::TempDir temp;
    const std::filesystem::path root = temp.path;
};

TEST_F(AudioManagerTest, TwoSoundsOfOneStepAreBothInTheMixAndTheSwitchSilencesThem) {
    const auto both = Record(true, {"Button", "DiceFire"});
    ASSERT_GT(both.size(), 44100u / 4);
    // No fixture tone sits at 2900 Hz, so the level there serves as the noise floor. Both real
    // tones must exceed it a hundredfold, which fails if one sound replaces the other.
    const double noise = ToneLevel(both, 2900);
    EXPECT_GT(ToneLevel(both, 440), 100 * noise);
    EXPECT_GT(ToneLevel(both, 1250), 100 * noise);

    const auto off = Record(false, {"Button", "DiceFire"});
    // The length check comes first because an empty recording would also have no peak; silence
    // counts only if samples were really written.
    ASSERT_GT(off.size(), 44100u / 4);
    EXPECT_EQ(Peak(off), 0.0f);
}

TEST_F(AudioManagerTest, SoundSwitchLeavesMusicAloneAndMusicDoesNotRestart) {
    auto& audio = MakeManager();
    auto& system = *engine->GetSystem<bb::AudioSystem>();
    audio.PlayMusic("Music");
    ASSERT_TRUE(audio.Music()->IsPlaying());
    const auto first = audio.Music()->Clip();
    audio.PlayMusic(Sounds::GameOver);
    EXPECT_EQ(audio.Music()->Clip(), first) << "music already playing: nothing changes";

    OnceData::Instance().bIsSound = false;
    audio.PlaySound("Button");
    EXPECT_EQ(system.OneShotCount(), 0u);
    // Longer than the 1.0 s Music.wav, so the music can still be playing only if it loops.
    Run(1.5);
    EXPECT_TRUE(audio.Music()->IsPlaying()) << "music loops on with effects off";
    OnceData::Instance().bIsSound = true;
    audio.PlaySound("Button");
    // The same clip twice gives two one-shots: a repeat neither replaces nor merges with the one
    // before.
    audio.PlaySound("Button");
    EXPECT_EQ(system.OneShotCount(), 2u);
}

// A clip of the table whose file is not there is the data folder's fault: logged once, nothing heard.
// A name that is no clip's is the caller's: an error.
TEST_F(AudioManagerTest, MissingClipPlaysNothingAndIsLoggedOnceAndAMisspeltNameIsAnError) {
    auto& audio = MakeManager();
    audio.PlaySound(Sounds::Fracture);
    audio.PlaySound("Fracture");
    // Three requests, by table entry, by name and as music, must share one log line, so the failed
    // load is remembered across these ways of asking.
    audio.PlayMusic(Sounds::Fracture);
    EXPECT_EQ(engine->GetSystem<bb::AudioSystem>()->OneShotCount(), 0u);
    EXPECT_FALSE(audio.Music()->IsPlaying());
    const auto mentions = std::count_if(logLines.begin(), logLines.end(), [](const std::string& l) {
        return l.find("Brawlbox/sound/Fracture") != std::string::npos;
    });
    EXPECT_EQ(mentions, 1);
    EXPECT_THROW(audio.PlaySound("Nope"), std::invalid_argument);
    EXPECT_THROW(audio.PlayMusic("Musik"), std::invalid_argument);
}

TEST_F(AudioManagerTest, ClipsAreLoadedOnce) {
    auto& audio = MakeManager({.mute = true});
    audio.PlaySound("Button");
    // Holds the clip the cache hands out, then plays it again; a second load from disk would give
    // a different object and fail the comparison.
    auto cached = engine->resources().Load<bb::AudioClip>("Brawlbox/sound/Button");
    audio.PlaySound("Button");
    EXPECT_EQ(engine->resources().Load<bb::AudioClip>("Brawlbox/sound/Button"), cached);
}

TEST_F(AudioManagerTest, ASecondManagerRemovesItselfAndAReloadHandsOver) {
    engine->resources().SetRoot(root);
    engine->scenes().Register("Game", [](bb::Engine& e) { e.CreateObject("Audio")->AddComponent<AudioManager>(); });
    engine->scenes().LoadScene("Game");
    AudioManager* first = AudioManager::Instance;
    ASSERT_NE(first, nullptr);

    auto* extra = engine->CreateObject("Extra");
    extra->AddComponent<AudioManager>();
    // A few steps are run before looking, so the duplicate has time to remove its object.
    Run(0.1);
    EXPECT_EQ(AudioManager::Instance, first);
    EXPECT_EQ(engine->Find("Extra", true), nullptr) << "the second manager removed its object";

    engine->scenes().ReloadActive();
    ASSERT_NE(AudioManager::Instance, nullptr);
    EXPECT_EQ(engine->FindComponents<AudioManager>().size(), 1u);
    // Compared with what the engine finds now, not with `first`, whose object belonged to the
    // scene that was just replaced.
    EXPECT_EQ(engine->FindComponent<AudioManager>(), AudioManager::Instance);
}

TEST_F(ServicesTest, VibrationFollowsItsSwitch) {
    auto& recorder = engine->AddSystem<bb::RecordingVibrator>();
    auto& bridge = engine->CreateObject("JniAndroid")->AddComponent<JniAndroid>();
    EXPECT_EQ(JniAndroid::Instance, &bridge);
    JniAndroid::Instance->CreateVibrator(20);
    JniAndroid::Instance->CreateVibrator(30);
    OnceData::Instance().bIsVibrator = false;
    JniAndroid::Instance->CreateVibrator(20);
    // The third request, made with the switch off, must not reach the recorder at all.
    EXPECT_EQ(recorder.requests, (std::vector<int>{20, 30}));
}

TEST_F(ServicesTest, NoVibratorMeansNoVibration) {
    auto& bridge = engine->CreateObject("JniAndroid")->AddComponent<JniAndroid>();
    bridge.CreateVibrator(20); // nothing installed (headless): nothing happens
    auto& pad = bb::InstallPlatformVibrator(*engine);
    // Installing twice returns the same object, so callers may repeat the call without stacking
    // vibrators.
    EXPECT_EQ(&bb::InstallPlatformVibrator(*engine), &pad);
    bridge.CreateVibrator(20); // no gamepad here: nothing happens either
    EXPECT_NE(dynamic_cast<bb::GamepadVibrator*>(&pad), nullptr);
}

} // namespace
