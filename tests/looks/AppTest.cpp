// The executable's windowed side, run as a script would: screenshots with no display, the quick
// match with the bot, the portraits, and the flags that do not go together.
#include "../support/GameRun.h"
#include "../support/TempFiles.h"
#include "LooksFixture.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace looks_test {
namespace {

namespace fs = std::filesystem;

using testsupport::TempDir;

using testsupport::GameRun;
using testsupport::ReadFile;
using testsupport::RunGame;

bool Lawn(glm::u8vec4 q) {
    return q.g > 120 && q.g > q.r + 30 && q.g > q.b + 60;
}

TEST(App, QuickMatchWithTheBotCapturesAMidMatchFrame) {
    TempDir dir;
    const fs::path shot = dir.path / "f.png";
    const GameRun r = RunGame({"--quick-match", "--bot", "--seed", "1", "--screenshot", shot.string(), "--at", "20",
                               "--data-dir", (dir.path / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("steps=1000 menu=Ready"), std::string::npos) << "20 s of game time, in the match: " << r.out;
    const bb::PixelImage img = bb::PixelImage::LoadFile(shot);
    ASSERT_EQ(img.Size(), glm::ivec2(540, 960));
    const int lawn = CountPixels(img, {0, 0, 540, 960}, Lawn);
    // The bottom banner (its failed first load is retried) takes its strip of the window.
    EXPECT_GT(lawn, 540 * 960 / 5) << "the board fills much of the picture";
    // The player's blue soldiers and tower stand out on it.
    const int blue = CountPixels(img, {0, 0, 540, 960}, [](glm::u8vec4 q) {
        return SameHue(q, {0.2f, 0.45f, 0.95f, 1});
    });
    EXPECT_GT(blue, 2000);
}

TEST(App, TheSameSeedDrawsTheSamePicture) {
    TempDir dir;
    std::vector<bb::PixelImage> pictures;
    for (int i = 0; i < 2; ++i) {
        const fs::path shot = dir.path / ("s" + std::to_string(i) + ".png");
        const GameRun r =
            RunGame({"--quick-match", "--bot", "--seed", "4", "--screenshot", shot.string(), "--at", "12"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        pictures.push_back(bb::PixelImage::LoadFile(shot));
    }
    ASSERT_EQ(pictures[0].Size(), glm::ivec2(540, 960));
    ASSERT_EQ(pictures[0].Size(), pictures[1].Size());
    // The software GL driver rounds a few edge pixels differently from run to run (with a cold
    // shader cache most of all); a soldier or the die elsewhere would change hundreds.
    int differing = 0;
    for (int y = 0; y < pictures[0].Height(); ++y)
        for (int x = 0; x < pictures[0].Width(); ++x) {
            const glm::ivec4 d = glm::abs(glm::ivec4(pictures[0].At(x, y)) - glm::ivec4(pictures[1].At(x, y)));
            if (std::max({d.r, d.g, d.b, d.a}) > 16) ++differing;
        }
    EXPECT_LT(differing, 40);
}

TEST(App, WithoutQuickMatchTheScreenshotShowsTheStartScreen) {
    TempDir dir;
    const fs::path shot = dir.path / "start.png";
    const GameRun r = RunGame({"--screenshot", shot.string(), "--at", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("menu=Start"), std::string::npos) << r.out;
    const bb::PixelImage img = bb::PixelImage::LoadFile(shot);
    EXPECT_LT(CountPixels(img, {0, 0, img.Width(), img.Height()}, Lawn), img.Width() * img.Height() / 10)
        << "no board before the menu camera";
}

TEST(App, HeadlessQuickMatchRunsToTheMatchsEnd) {
    const GameRun r = RunGame({"--headless", "--quick-match", "--bot", "--seed", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("level=3"), std::string::npos) << "no tutorial: " << r.out;
    // Boot and pairing take about 5 s (250 steps); the match itself goes on well past them.
    const auto at = r.out.find("steps=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoi(r.out.substr(at + 6)), 500) << r.out;
}

TEST(App, PortraitsGiveOnePictureASkin) {
    TempDir dir;
    const GameRun r = RunGame({"--portraits", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int id = 0; id < 27; ++id) {
        const fs::path file = dir.path / ("enemyIcon_" + std::to_string(id) + ".png");
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(bb::PixelImage::LoadFile(file).Size(), glm::ivec2(336, 292));
    }
    EXPECT_FALSE(fs::exists(dir.path / "enemyIcon_27.png"));
}

TEST(App, FlagsThatDoNotGoTogetherStopWithTheUsage) {
    const std::vector<std::vector<std::string>> lines = {
        {"--screenshot", "x.png", "--headless"},
        {"--at", "3"},
        {"--screenshot", "x.png", "--at", "-1"},
        {"--screenshot", "x.png", "--at", "soon"},
        {"--headless", "--simulate", "1", "--bot"},
        {"--portraits", "d", "--headless"},
        {"--screenshot"},
    };
    for (const auto& line : lines) {
        const GameRun r = RunGame(line);
        std::string joined;
        for (const auto& a : line)
            joined += a + " ";
        EXPECT_EQ(r.exitCode, 2) << joined;
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << joined;
    }
}

TEST(App, AnUnwritableScreenshotIsAFailure) {
    const GameRun r = RunGame({"--screenshot", "/nonexistent/dir/f.png", "--at", "0.1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write the screenshot"), std::string::npos) << r.err;
}

} // namespace
} // namespace looks_test
