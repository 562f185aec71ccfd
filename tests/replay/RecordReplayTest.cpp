// Recording a game and playing it back: a windowed game driven by SDL's mouse events replays
// headless to its final-state hash and draws the same frame; a cut recording plays to its last whole
// step; files that cannot be played stop with one line and exit 2; a replay writes no save.
#include "GameRun.h"

#include "app/GameStart.h"
#include "app/WindowedGame.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/replay/InputRecorder.h"
#include "game/scenes/GameBoot.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIManager.h"
#include "harness/Simulator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace replay_test {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr uint64_t kSteps = 1100;
constexpr double kShotAt = 16.0; // seconds: the player's throws have landed, soldiers are on the board
// The recorded game's window: a quarter of the default size each way, so its 1,100 frames draw in
// a small part of the time (each test program records it again); the mouse's drags are scaled to it.
constexpr int kWindowWidth = 135, kWindowHeight = 240;
constexpr const char* kWindowArg = "135x240";

void Mouse(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    SDL_PushEvent(&e);
}

// A person at the mouse: presses on the die in hand, drags it up the board over a few frames (a
// different way each throw) and lets go.
class MouseHand {
public:
    explicit MouseHand(glm::vec2 screen) : screen_(screen) {}
    void Frame() {
        const GameManager* game = GameManager::Instance;
        if (frame_ > 0) {
            ++frame_;
            if (frame_ <= 7) Mouse(SDL_MOUSEMOTION, down_ + drag_ * (static_cast<float>(frame_ - 1) / 6.0f));
            if (frame_ == 8) {
                Mouse(SDL_MOUSEBUTTONUP, down_ + drag_);
                frame_ = 0;
                ++throws;
            }
            return;
        }
        if (!game || game->isPause || !game->P_My._Dice || !game->cameraGame) return;
        const DicePlayer& die = *game->P_My._Dice;
        if (die.mState != DicePlayer::EnumDiceState::Wait) return;
        const auto* camera = game->cameraGame->GetComponent<bb::Camera>();
        const glm::vec3 p = camera->WorldToScreenPoint(die.transform().Position(), screen_);
        down_ = glm::round(glm::vec2(p.x, p.y));
        drag_ = glm::vec2(static_cast<float>(throws % 5) * 20.0f - 40.0f,
                          -120.0f - static_cast<float>(throws % 3) * 30.0f) *
                (screen_.x / 540.0f);
        Mouse(SDL_MOUSEBUTTONDOWN, down_);
        frame_ = 1;
    }
    int throws = 0;

private:
    glm::vec2 screen_;
    glm::vec2 down_{0.0f}, drag_{0.0f};
    int frame_ = 0;
};

struct Recorded {
    fs::path file;
    uint64_t hash = 0;
    bb::PixelImage shot; // the frame on screen when game time reached kShotAt
    int throws = 0;
};

// A quick match in a hidden window at 60 frames a second, thrown by the mouse, recorded.
Recorded RecordMouseGame(const fs::path& dir) {
    Recorded r;
    r.file = dir / "mouse.replay";
    AppOptions options;
    options.seed = 5;
    options.quickMatch = true;
    options.steps = kSteps;
    options.frameRate = 60;
    options.mute = true;
    options.window = std::make_pair(kWindowWidth, kWindowHeight);
    bb::Engine engine(options.seed);
    engine.prefs().Open(dir / "data" / GameBoot::kPreferencesFile, &engine.log());
    const replay::Header header = InputRecorder::HeaderFor(engine, options.seed, true, true, false, true);
    auto writer = std::make_unique<replay::Writer>(r.file, header);
    GameStart::Boot(engine, BRAWLBOX_ASSETS_DIR, std::nullopt, true, true);
    {
        WindowedGame game(engine, options);
        game.Record(std::move(writer));
        MouseHand hand(glm::vec2(kWindowWidth, kWindowHeight));
        game.beforeFrame = [&](uint64_t) {
            if (r.shot.Empty() && engine.Time() + 1e-9 >= kShotAt) {
                game.renderer().Render();
                r.shot = game.renderer().ReadPixels();
            }
            hand.Frame();
        };
        EXPECT_EQ(game.Run(), 0);
        r.hash = Simulator::StateHash(engine);
        r.throws = hand.throws;
    }
    return r;
}

// The whole lines of a file.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Hex(uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

class RecordReplay : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        recorded_ = new Recorded(RecordMouseGame(dir_->path));
    }
    static void TearDownTestSuite() {
        delete recorded_;
        delete dir_;
    }
    static TempDir* dir_;
    static Recorded* recorded_;
};
TempDir* RecordReplay::dir_ = nullptr;
Recorded* RecordReplay::recorded_ = nullptr;

TEST_F(RecordReplay, AMouseGameInAWindowReplaysHeadlessToItsHash) {
    const Recorded& r = *recorded_;
    ASSERT_GE(r.throws, 3) << "the mouse threw the player's dice";
    const std::string text = ReadFile(r.file);
    EXPECT_NE(text.find("\nd "), std::string::npos) << "pointer downs were recorded";
    EXPECT_NE(text.find("= " + std::to_string(kSteps) + " " + Hex(r.hash)), std::string::npos)
        << "the end line holds the steps and the final-state hash";

    testsupport::GameSandbox sandbox;
    const testsupport::GameRun run = sandbox.Run({"--headless", "--replay", r.file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(StatusHash(run.out), Hex(r.hash)) << run.out;
    EXPECT_NE(run.out.find("as recorded"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(sandbox.DefaultDataDir())) << "a replay writes no save of the player's";
}

TEST_F(RecordReplay, AReplayScreenshotIsTheFrameThePlayerSaw) {
    const Recorded& r = *recorded_;
    ASSERT_FALSE(r.shot.Empty());
    const fs::path shot = dir_->path / "replayed.png";
    const testsupport::GameRun run =
        Game({"--replay", r.file.string(), "--screenshot", shot.string(), "--at", "16", "--window", kWindowArg});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const bb::PixelImage replayed = bb::PixelImage::LoadFile(shot);
    ASSERT_EQ(replayed.Size(), r.shot.Size());
    size_t differing = 0;
    for (size_t i = 0; i < replayed.Bytes().size(); ++i)
        differing += replayed.Bytes()[i] != r.shot.Bytes()[i];
    EXPECT_EQ(differing, 0u) << "bytes differing between the recorded and the replayed frame";
}

TEST_F(RecordReplay, ARecordingCutInAStepPlaysToItsLastWholeStep) {
    const std::vector<std::string> lines = Lines(ReadFile(recorded_->file));
    // Cut inside the last line holding a pointer input, as a crash while writing it would.
    size_t cut = lines.size() - 2;
    while (cut > 2 && lines[cut].find("m ") == std::string::npos)
        --cut;
    ASSERT_GT(cut, 2u);
    std::string text;
    for (size_t i = 0; i < cut; ++i)
        text += lines[i] + "\n";
    text += lines[cut].substr(0, lines[cut].size() / 2);
    const fs::path cutFile = dir_->path / "cut.replay";
    WriteFile(cutFile, text);
    const uint64_t wholeSteps = cut - 2; // after the first line and the header

    const testsupport::GameRun run = Game({"--headless", "--replay", cutFile.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("replay: " + std::to_string(wholeSteps) + " steps"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cut short"), std::string::npos) << run.out;
    // The same state the whole recording is in after that many steps.
    const testsupport::GameRun whole =
        Game({"--headless", "--replay", recorded_->file.string(), "--steps", std::to_string(wholeSteps)});
    EXPECT_EQ(StatusHash(run.out), StatusHash(whole.out)) << run.out << whole.out;
}

// The bot plays a quick match to its result; then the mouse asks for three times the gold, so a
// rewarded video covers the game (suspended: input and ad answers go on, steps do not) until it
// ends and pays. The replay goes through the same suspension to the same state.
TEST(RecordedRuns, AGameSuspendedUnderAVideoReplaysToItsHash) {
    TempDir dir;
    const fs::path file = dir.path / "video.replay";
    AppOptions options;
    options.seed = 11;
    options.quickMatch = true;
    options.bot = true;
    options.steps = 3600; // the match ends before 2600, the result comes, the video plays 15 s
    options.frameRate = 30;
    options.mute = true;
    options.window = std::make_pair(64, 114); // the frames all drawn, in the smallest window
    bb::Engine engine(options.seed);
    engine.prefs().Open(dir.path / "data" / GameBoot::kPreferencesFile, &engine.log());
    auto writer =
        std::make_unique<replay::Writer>(file, InputRecorder::HeaderFor(engine, options.seed, true, true, true, true));
    GameStart::Boot(engine, BRAWLBOX_ASSETS_DIR, std::nullopt, true, true);
    bool tapped = false, suspended = false;
    int frameOfTap = -1;
    {
        WindowedGame game(engine, options);
        game.Record(std::move(writer));
        game.beforeFrame = [&](uint64_t frame) {
            suspended = suspended || engine.Suspended();
            const UIManager* menus = UIManager::Instance;
            const bool result = menus && (menus->mMenuIndex == UIManager::EnumMenu::Win ||
                                          menus->mMenuIndex == UIManager::EnumMenu::Failed);
            if (!tapped && result && UIGameOver::Instance && UIGameOver::Instance->BtnContinueX3 &&
                UIGameOver::Instance->BtnContinueX3->gameObject().ActiveInHierarchy() && frameOfTap < 0)
                frameOfTap = static_cast<int>(frame) + 30; // a second to read the result
            if (!tapped && frameOfTap >= 0 && static_cast<int>(frame) >= frameOfTap) {
                const glm::vec2 at = engine.GetSystem<bb::UiSystem>()
                                         ->ScreenRect(UIGameOver::Instance->BtnContinueX3->gameObject())
                                         .Center();
                Mouse(SDL_MOUSEBUTTONDOWN, at);
                Mouse(SDL_MOUSEBUTTONUP, at);
                tapped = true;
            }
        };
        ASSERT_EQ(game.Run(), 0);
    }
    ASSERT_TRUE(tapped) << "the result screen came up";
    ASSERT_TRUE(suspended) << "the video covered the game";
    const uint64_t hash = Simulator::StateHash(engine);
    const testsupport::GameRun run = Game({"--headless", "--replay", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(StatusHash(run.out), Hex(hash)) << run.out;
    EXPECT_NE(run.out.find("as recorded"), std::string::npos) << run.out;
}

TEST(BadReplays, StopWithOneLineAndExitTwo) {
    TempDir dir;
    const fs::path good = dir.path / "good.replay";
    const testsupport::GameRun made = Game({"--headless", "--steps", "20", "--record", good.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::vector<std::string> lines = Lines(ReadFile(good));
    ASSERT_GE(lines.size(), 3u);
    const std::string header = lines[1];
    std::string otherGame = header;
    const auto at = otherGame.find("\"game\":\"");
    ASSERT_NE(at, std::string::npos);
    otherGame.replace(at, otherGame.find('"', at + 8) - at + 1, "\"game\":\"0.0-old\"");

    struct Case {
        const char* name;
        std::optional<std::string> text; // nothing: no file at all
        const char* says;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "cannot read the replay"},
        {"empty", std::string(), "is not a replay"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n garbage"), "is not a replay"},
        {"other format", "brawlbox-replay 2\n" + header + "\n\n= 1 0000000000000000\n", "is a replay of format 2"},
        {"other game", "brawlbox-replay 1\n" + otherGame + "\n\n", "was recorded by game version 0.0-old"},
        {"cut in the header", "brawlbox-replay 1\n" + header.substr(0, header.size() / 2), "truncated"},
        {"unreadable header", std::string("brawlbox-replay 1\n{\"seed\": [\n\n"), "is damaged"},
        {"bad step", "brawlbox-replay 1\n" + header + "\n\nd 10,x,0\n", "is damaged at step 2"},
        {"bad end", "brawlbox-replay 1\n" + header + "\n\n= 7 00000000000000zz\n", "is damaged"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.path / (std::string(c.name) + ".replay");
        if (c.text) WriteFile(file, *c.text);
        const testsupport::GameRun run = Game({"--headless", "--replay", file.string()});
        EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.out << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": one line, " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name << ": " << run.out;
    }
}

TEST(RecordedRuns, BotMatchesReplayHeadlessToTheirHash) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* header; // what the header must hold
    };
    const std::vector<Case> cases = {
        {"headless", {"--headless", "--quick-match", "--bot", "--seed", "3"}, "\"text_metrics\":\"fixed\""},
        // In a window the stand-in leaves closing videos to the player; --ads wins over that.
        // The smallest window: its 540 frames are drawn all the same, in a tenth of the time.
        {"window",
         {"--quick-match", "--bot", "--seed", "3", "--steps", "900", "--frame-rate", "30", "--mute", "--window",
          "64x114", "--ads", "fill_rate=0.5"},
         "\"close_early_rate\":0.0"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path / "bot.replay";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--record", file.string()});
        const testsupport::GameRun made = Game(args);
        ASSERT_EQ(made.exitCode, 0) << c.name << ": " << made.err;
        const std::string header = Lines(ReadFile(file)).at(1);
        EXPECT_NE(header.find(c.header), std::string::npos) << c.name << ": " << header;
        const testsupport::GameRun run = Game({"--headless", "--replay", file.string()});
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.out << run.err;
        EXPECT_EQ(StatusHash(run.out), StatusHash(made.out)) << c.name << ": " << made.out << run.out;
        EXPECT_NE(run.out.find("as recorded"), std::string::npos) << c.name << ": " << run.out;
    }
}

} // namespace
} // namespace replay_test
