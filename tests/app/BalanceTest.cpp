// A small balance report end to end: one short career per skill through the real executable, then
// its tables and the plotting script's pictures.
#include "../support/GameRun.h"
#include "../support/TempFiles.h"

#include "engine/render/PixelImage.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Splits on every comma and knows no quoting. An empty line gives a row with no cells, and an
// empty last cell is lost: "a,,b" gives three cells, "a,b," only two. The header stays as row 0,
// so callers start their data loops at 1.
std::vector<std::vector<std::string>> Csv(const fs::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(testsupport::ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

TEST(Balance, SmallReportWritesItsTablesAndPictures) {
    testsupport::GameSandbox sandbox;
    const fs::path out = sandbox.Root() / "report";
    sandbox.SetEnv("BRAWLBOX_JOBS", "3");
    const testsupport::GameRun r = sandbox.Run({"--assets", BRAWLBOX_ASSETS_DIR, "--headless", "--balance",
                                                out.string(), "--careers", "1", "--max-matches", "5", "--seed", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("balance: 3/3 careers, 15 matches played"), std::string::npos) << "progress line: " << r.err;

    const auto balance = Csv(out / "balance.csv");
    // The header plus at least one row for each of the three skills. Being an ASSERT, it also
    // guards the index into row 0 below.
    ASSERT_GE(balance.size(), 4u);
    EXPECT_EQ(balance[0],
              (std::vector<std::string>{"skill", "stage", "matches", "win_rate", "median_seconds", "p90_seconds",
                                        "dice_thrown", "soldiers_spawned", "gold_earned", "upgrades_bought"}));
    std::set<std::string> skills;
    int matches = 0;
    for (size_t i = 1; i < balance.size(); ++i) {
        const auto& row = balance[i];
        // Stops here on a short row, because the checks below index as far as row[7].
        ASSERT_EQ(row.size(), 10u);
        skills.insert(row[0]);
        // This table leaves the tutorial matches out: each of the 3 careers adds 5 - 3 = 2, which
        // makes the 6 expected below, while matches.csv lists all 15.
        matches += std::stoi(row[2]);
        EXPECT_GE(std::stod(row[3]), 0.0);
        EXPECT_LE(std::stod(row[3]), 1.0);
        EXPECT_GT(std::stod(row[4]), 0.0) << "matches take time";
        EXPECT_GE(std::stod(row[5]), std::stod(row[4])) << "the 90th percentile is not below the median";
        EXPECT_GT(std::stod(row[6]), 0.0) << "dice were thrown";
        EXPECT_GT(std::stod(row[7]), 0.0) << "soldiers were spawned";
    }
    EXPECT_EQ(skills, (std::set<std::string>{"novice", "casual", "expert"}));
    EXPECT_EQ(matches, 3 * 2) << "five matches a career, the first three of them the tutorial";
    const auto played = Csv(out / "matches.csv");
    ASSERT_EQ(played.size(), 1u + 15u);
    ASSERT_EQ(played[0].back(), "contacts");
    for (size_t i = 1; i < played.size(); ++i) {
        // Equal width makes back() the "contacts" cell in each data row, as checked on the header
        // above.
        ASSERT_EQ(played[i].size(), played[0].size());
        EXPECT_GT(std::stod(played[i].back()), 1.0) << "row " << i << ": soldiers touch the wall in every match";
    }
    // One header and one row per career: one career for each of three skills.
    EXPECT_EQ(Csv(out / "careers.csv").size(), 1u + 3u);

    const std::string report = testsupport::ReadFile(out / "report.html");
    for (const char* picture : {"winrate.png", "match_length.png", "trophies.png", "gold.png", "faces.png"}) {
        SCOPED_TRACE(picture);
        // The page must refer to the picture with single quotes around its name, exactly as built
        // here.
        EXPECT_NE(report.find(std::string("src='") + picture + "'"), std::string::npos);
        const bb::PixelImage image = bb::PixelImage::LoadFile(out / picture);
        EXPECT_GE(image.Width(), 400);
        EXPECT_GE(image.Height(), 300);
    }
}

// The same seed gives the same careers, whatever the number of processes playing them.
TEST(Balance, SameSeedSameTablesInOneProcessOrThree) {
    // One matches.csv per job count, filled through k in loop order. A failed run leaves the test
    // at the ASSERT, so a missing table is not compared.
    std::string tables[2];
    int k = 0;
    for (const char* jobs : {"1", "3"}) {
        testsupport::GameSandbox sandbox;
        sandbox.SetEnv("BRAWLBOX_JOBS", jobs);
        const fs::path out = sandbox.Root() / "report";
        const testsupport::GameRun r = sandbox.Run({"--assets", BRAWLBOX_ASSETS_DIR, "--headless", "--balance",
                                                    out.string(), "--careers", "2", "--max-matches", "4"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        tables[k++] = testsupport::ReadFile(out / "matches.csv");
    }
    EXPECT_EQ(tables[0], tables[1]);
    // Two empty tables would also be equal, so this asks for a row that must exist.
    EXPECT_NE(tables[0].find("expert,2,4,"), std::string::npos) << "seeds 1 and 2 for every skill";
}

} // namespace
