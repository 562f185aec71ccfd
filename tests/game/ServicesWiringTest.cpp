// The services seen from the running game: the scene's own audio manager sounding the match's end
// and its music through the sound device, the vibration bridge reaching the engine's vibrator, and
// the level reports landing in analytics.jsonl of the data folder.
#include "../audio/WavFixture.h"
#include "GameTestSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Vibrator.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/screens/UIManager.h"
#include "game/services/AudioManager.h"
#include "game/services/JniAndroid.h"
#include "harness/Simulator.h"
#include "sdk/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace testing_support;

namespace {

// Every clip the game plays, replaced by a tone of its own, so the mix tells which ones sounded.
struct ToneClip {
    const char* name;
    double hz;
};
constexpr ToneClip kClips[] = {{"Music", 262},    {"GameSuccess", 1000}, {"GameOver", 2000},
                               {"Button", 3500},  {"DiceFire", 4200},    {"DiceMove", 4900},
                               {"DiceEnd", 5600}, {"Fracture", 6300},    {"EnemyOver", 7000}};
// No clip sounds here: the floor the tones are measured against.
constexpr double kQuietHz = 1500;

double HzOf(const std::string& name) {
    for (const auto& c : kClips)
        if (name == c.name) return c.hz;
    throw std::logic_error("no tone for " + name);
}

// The shipped assets with the sound folder swapped for the tones.
struct ToneAssets {
    TempDir dir;
    ToneAssets() {
        fs::create_directories(dir.path / "Brawlbox");
        for (const auto& entry : fs::directory_iterator(kShippedAssets / "Brawlbox"))
            if (entry.path().filename() != "sound")
                fs::create_directory_symlink(entry.path(), dir.path / "Brawlbox" / entry.path().filename());
        for (const auto& c : kClips)
            audiotest::WriteTone(dir.path / "Brawlbox/sound" / (std::string(c.name) + ".wav"), c.hz,
                                 std::string(c.name) == "Music" ? 1.0 : 0.3);
    }
};

// "op mission_id[ cause]" of each level report in the log file, in order.
std::vector<std::string> Missions(const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& r : bb::sdk::AnalyticsSdk::ReadLog(file)) {
        const std::string op = r.value("op", "");
        if (op.rfind("mission_", 0) != 0) continue;
        std::string line = op + " " + r.value("mission_id", "");
        if (r.contains("cause")) line += " " + r.value("cause", "");
        out.push_back(line);
    }
    return out;
}

bool StepUntil(bb::Engine& engine, const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / bb::Engine::kFixedStep); ++i) {
        if (done()) return true;
        engine.StepHeadless();
    }
    return done();
}

} // namespace

// From the start screen through the pairing to the wall's end and the result screen, with the disk
// driver recording what the mixer played.
TEST(ServicesWiring, AMatchEndSoundsThroughTheScenesManagerAndReportsBothLevelIdsToTheDataFolder) {
    struct Case {
        const char* what;
        bool win;
        bool soundOn;
    };
    const Case cases[] = {
        {"win", true, true},
        {"loss", false, true},
        {"win with sound effects off", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToneAssets assets;
        TempDir data;
        const fs::path mixed = data.path / "mixed.raw";
        {
            audiotest::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            audiotest::ScopedEnv file("SDL_DISKAUDIOFILE", mixed.string());
            auto engine = Scenarios::NewEngine(assets.dir.path, data.path, 5);
            // Past the tutorial, and a match counter that is not the default.
            engine->prefs().SetString("BrawlboxSave", R"({"Level": 5})");
            ASSERT_TRUE(bb::AudioSystem::Install(*engine, {}).HasDevice());
            ASSERT_GE(Scenarios::RunToStartScreen(*engine), 0);
            OnceData::Instance().bIsSound = c.soundOn;

            Scenarios::EnterPairing();
            ASSERT_TRUE(StepUntil(
                *engine, [] { return !GameManager::Instance->isPause; }, 5.0));
            const fs::path log = data.path / "analytics.jsonl";
            EXPECT_EQ(Missions(log), (std::vector<std::string>{"mission_begin Level5", "mission_begin TrophyLevel0"}));

            GameManager& game = *GameManager::Instance;
            glm::vec3 at = CenterWall::Instance->transform().Position();
            at.z = (c.win ? 1.0f : -1.0f) * (game.MAP_HIGHT - 1.0f);
            CenterWall::Instance->transform().SetPosition(at);
            const auto result = c.win ? UIManager::EnumMenu::Win : UIManager::EnumMenu::Failed;
            ASSERT_TRUE(StepUntil(
                *engine, [&] { return UIManager::Instance->mMenuIndex == result; }, 4.0));
            engine->StepHeadless();
            const std::vector<std::string> ended =
                c.win ? std::vector<std::string>{"mission_complete Level5", "mission_complete TrophyLevel0"}
                      : std::vector<std::string>{"mission_failed Level5 失败", "mission_failed TrophyLevel0 失败"};
            std::vector<std::string> expected{"mission_begin Level5", "mission_begin TrophyLevel0"};
            expected.insert(expected.end(), ended.begin(), ended.end());
            EXPECT_EQ(Missions(log), expected);

            // Give the end sound time to reach the file.
            audiotest::WaitForDiskAudio(mixed, 0.5);
        }
        const auto mix = audiotest::ReadMixedMono(mixed);
        ASSERT_GT(mix.size(), 44100u / 4);
        const double floor = std::max(audiotest::ToneLevel(mix, kQuietHz), 1e-12);
        auto heard = [&](const char* name) { return audiotest::ToneLevel(mix, HzOf(name)) > 1e4 * floor; };
        EXPECT_TRUE(heard("Music")) << "the scene starts its music, which the sound switch leaves alone";
        EXPECT_EQ(heard("GameSuccess"), c.win && c.soundOn);
        EXPECT_EQ(heard("GameOver"), !c.win && c.soundOn);
    }
}

// Whole matches by the player bot: the player's tumbling dice reach the engine's vibrator through
// the scene's bridge, the vibration switch stops them, and the reloaded scene's audio manager
// takes over with its own music.
TEST(ServicesWiring, PlayersDiceVibrateThroughTheBridgeUntilSwitchedOffAndTheReloadedSceneHasItsOwnSound) {
    Simulator::Options options;
    options.assets = kShippedAssets;
    options.seed = 3;
    Simulator sim(options);
    auto& vibrator = sim.engine().AddSystem<bb::RecordingVibrator>();
    ASSERT_EQ(sim.engine().GetSystem<bb::Vibrator>(), &vibrator);

    const Simulator::Match first = sim.PlayMatch();
    ASSERT_TRUE(first.finished);
    ASSERT_GT(first.dice[0], 0) << "the bot threw";
    EXPECT_FALSE(vibrator.requests.empty());
    for (int value : vibrator.requests)
        EXPECT_TRUE(value == 20 || value == 30) << value;
    ASSERT_NE(AudioManager::Instance, nullptr);
    ASSERT_NE(JniAndroid::Instance, nullptr);

    vibrator.requests.clear();
    OnceData::Instance().bIsVibrator = false;
    const Simulator::Match second = sim.PlayMatch();
    ASSERT_TRUE(second.finished);
    ASSERT_GT(second.dice[0], 0);
    EXPECT_TRUE(vibrator.requests.empty()) << "switched off: the vibrator is never asked";

    const auto managers = sim.engine().FindComponents<AudioManager>(true);
    ASSERT_EQ(managers.size(), 1u) << "one manager per scene";
    EXPECT_EQ(AudioManager::Instance, managers[0]);
    EXPECT_TRUE(AudioManager::Instance->Music()->IsPlaying());
}
