#include "ScreenTestKit.h"

#include "harness/CareerSimulator.h"

#include <sstream>

using namespace screens_test;

namespace {
std::string Career(const fs::path& data, uint64_t matches) {
    CareerSimulator::Options o;
    o.assets = kBuiltAssets;
    o.dataDir = data;
    o.seed = 1;
    std::ostringstream out;
    EXPECT_EQ(CareerSimulator::Main(o, matches, out), 0);
    return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

// A new record begins with the three tutorial matches; every match goes through the start screen,
// the pairing, the result and its reload, and is counted once.
TEST(Career, SixMatchesFromAnEmptyFolderPlayTheTutorialThenThreeNormalOnesAndCountSix) {
    TempDir data;
    const auto lines = Lines(Career(data.path, 6));
    ASSERT_EQ(lines.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].rfind("match " + std::to_string(i + 1) + ": stage ", 0), 0u);
        EXPECT_EQ(lines[i].find("(tutorial)") != std::string::npos, i < 3);
        EXPECT_EQ(lines[i].find("unfinished"), std::string::npos);
    }
    EXPECT_EQ(lines[6].rfind("career 6 matches: ", 0), 0u);

    auto engine = Scenarios::NewEngine(kBuiltAssets, data.path);
    const auto record = ReqData::FromJson(engine->prefs().GetString("BrawlboxSave"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->Level, 6);
    EXPECT_NE(lines[6].find("trophies " + std::to_string(static_cast<int>(record->mTrophy))), std::string::npos);
    EXPECT_NE(lines[6].find("gold " + std::to_string(record->mGold)), std::string::npos);
}

TEST(Career, TheSameSeedPlaysTheSameCareerAndACareerGoesOnFromItsRecord) {
    TempDir a, b;
    const std::string first = Career(a.path, 2);
    EXPECT_EQ(Career(b.path, 2), first);
    // Two more in the first folder continue from where it stopped: no more tutorial.
    const auto more = Lines(Career(a.path, 2));
    ASSERT_EQ(more.size(), 3u);
    EXPECT_NE(more[0].find("(tutorial)"), std::string::npos) << "the third match is still a tutorial";
    EXPECT_EQ(more[1].find("(tutorial)"), std::string::npos);
}
