// The same seed and inputs play the same match headless and in a window, at any frame rate.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace replay_test {
namespace {

// Far enough for the bot's throws, soldiers meeting and the result screen: seed 2 is won at about
// step 2450, and by 2600 the result screen has counted its trophies up.
constexpr const char* kWindowSteps = "2600";

TEST(Modes, AWindowAtAnyFrameRateEndsInTheHeadlessState) {
    const testsupport::GameRun headless =
        Game({"--headless", "--quick-match", "--bot", "--seed", "2", "--steps", kWindowSteps});
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    ASSERT_EQ(StatusHash(headless.out).size(), 16u) << headless.out;
    const bool over =
        headless.out.find("menu=Failed") != std::string::npos || headless.out.find("menu=Win") != std::string::npos;
    EXPECT_TRUE(over) << "the match has ended: " << headless.out;
    // 30 runs two steps in most frames, 60 one in five frames none, 144 mostly none. The smallest
    // window: the frames are drawn all the same (about 12,000 of them) at a seventieth of the pixels,
    // and the match does not depend on the window's size.
    for (const char* rate : {"30", "60", "144"}) {
        const testsupport::GameRun windowed = Game({"--quick-match", "--bot", "--seed", "2", "--steps", kWindowSteps,
                                                    "--frame-rate", rate, "--mute", "--window", "64x114"});
        ASSERT_EQ(windowed.exitCode, 0) << rate << ": " << windowed.err;
        EXPECT_EQ(StatusHash(windowed.out), StatusHash(headless.out)) << rate << " frames a second: " << windowed.out;
    }
}

TEST(Modes, AScreenshotRunIsInTheHeadlessState) {
    testsupport::TempDir dir;
    const testsupport::GameRun headless =
        Game({"--headless", "--quick-match", "--bot", "--seed", "2", "--steps", "1500"});
    const testsupport::GameRun shot =
        Game({"--quick-match", "--bot", "--seed", "2", "--screenshot", (dir.path / "s.png").string(), "--at", "30"});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    EXPECT_EQ(StatusHash(shot.out), StatusHash(headless.out)) << headless.out << shot.out;
}

} // namespace
} // namespace replay_test
