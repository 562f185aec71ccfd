/*
 * Exercises the analytics log end to end: an SDK instance writes operations as JSON lines, and
 * `ReadLog` parses the file back for comparison. The tests that write a log do so in an inner
 * block, so the instance is destroyed before the file is read. Others look at the in-memory
 * records or at the device id kept in a preference store. The fixture gives each test its own
 * temporary directory, so no log carries over between tests.
 */
#include "sdk/analytics/AnalyticsSdk.h"

#include "engine/core/PreferenceStore.h"

#include "../support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

using bb::sdk::AnalyticsSdk;
using nlohmann::json;

namespace {

// `temp` must stay the first member: `dir` and `file` are initialised from it, and members are
// initialised in declaration order.
class AnalyticsSdkTest : public ::testing::Test {
protected:
    testsupport::TempDir temp;
    const std::filesystem::path dir = temp.path / "data";
    const std::filesystem::path file = dir / "analytics.jsonl";
};

TEST_F(AnalyticsSdkTest, OneLinePerOperationWithItsArguments) {
    {
        AnalyticsSdk sdk(file, nullptr, 1);
        // A fixed clock makes the `t` field of each record predictable, so whole records can be
        // compared.
        sdk.clock = [] { return int64_t{1700000000}; };
        sdk.StartSession("APPID", "web");
        // The chained calls write two records, and the second repeats the profile id beside the
        // type.
        sdk.SetProfile("dev1").SetProfileType(AnalyticsSdk::ProfileType::Anonymous);
        sdk.MissionBegin("Level3");
        sdk.MissionCompleted("Level3");
        sdk.MissionFailed("TrophyLevel2", "失败");
        sdk.ChargeRequest("1700000000", "视频", 1.0, "CNY", 1.0, "AD");
        sdk.ChargeSuccess("1700000000");
        sdk.CustomEvent("横幅", {{"展示", "1"}});
    }
    const auto lines = AnalyticsSdk::ReadLog(file);
    // Objects of type `json` compare by content, whatever the order of their keys, so this list
    // can't check the order in which fields are written. The raw first line is checked for that
    // below.
    const std::vector<json> expected = {
        {{"t", 1700000000}, {"op", "start_session"}, {"app_id", "APPID"}, {"channel", "web"}},
        {{"t", 1700000000}, {"op", "set_profile"}, {"profile_id", "dev1"}},
        {{"t", 1700000000}, {"op", "set_profile"}, {"profile_id", "dev1"}, {"profile_type", "anonymous"}},
        {{"t", 1700000000}, {"op", "mission_begin"}, {"mission_id", "Level3"}},
        {{"t", 1700000000}, {"op", "mission_complete"}, {"mission_id", "Level3"}},
        {{"t", 1700000000}, {"op", "mission_failed"}, {"mission_id", "TrophyLevel2"}, {"cause", "失败"}},
        {{"t", 1700000000},
         {"op", "charge_request"},
         {"order_id", "1700000000"},
         {"iap_id", "视频"},
         {"currency_amount", 1.0},
         {"currency_type", "CNY"},
         {"virtual_currency_amount", 1.0},
         {"payment_type", "AD"}},
        {{"t", 1700000000}, {"op", "charge_success"}, {"order_id", "1700000000"}},
        {{"t", 1700000000}, {"op", "custom_event"}, {"event_id", "横幅"}, {"parameters", {{"展示", "1"}}}},
    };
    EXPECT_EQ(lines, expected);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    // `rfind` with position 0 can match only at the start of the line, which makes this a prefix
    // test.
    EXPECT_EQ(first.rfind("{\"t\":1700000000,\"op\":\"start_session\"", 0), 0u) << first;
}

// After a crash mid-line the torn line is skipped, and the next run's first record stays whole.
TEST_F(AnalyticsSdkTest, TornLastLineIsSkippedAndDoesNotSwallowTheNext) {
    {
        AnalyticsSdk sdk(file, nullptr, 1);
        sdk.MissionBegin("Level1");
    }
    // The fragment has no closing brace and no newline, so a plain append by the next run would
    // join its record to this text.
    std::ofstream(file, std::ios::app) << R"({"t":1,"op":"mission_be)";
    EXPECT_EQ(AnalyticsSdk::ReadLog(file).size(), 1u);
    {
        AnalyticsSdk sdk(file, nullptr, 1);
        sdk.MissionBegin("Level2");
    }
    const auto lines = AnalyticsSdk::ReadLog(file);
    // Level1 and Level2 remain and the fragment between them is dropped. The assertion also guards
    // the index below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["mission_id"], "Level2");
}

// The id is 32 lowercase hex digits, and it is stored in the preferences rather than derived again
// from the seed.
TEST_F(AnalyticsSdkTest, DeviceIdIsMadeOnceAndKept) {
    bb::PreferenceStore prefs;
    ASSERT_TRUE(prefs.Open(dir / "prefs.json", nullptr));
    std::string id;
    {
        AnalyticsSdk sdk(AnalyticsSdk::DefaultLogFile(prefs), &prefs, 5);
        id = sdk.DeviceId();
        EXPECT_EQ(sdk.DeviceId(), id);
    }
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // `prefs` is still alive here, so the id has to be on disk already, without waiting for the
    // first store to be destroyed.
    bb::PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(dir / "prefs.json", nullptr));
    AnalyticsSdk again(AnalyticsSdk::DefaultLogFile(reopened), &reopened, 99); // another seed: the kept id wins
    EXPECT_EQ(again.DeviceId(), id);
    EXPECT_EQ(AnalyticsSdk::DefaultLogFile(prefs), dir / "analytics.jsonl");
}

TEST_F(AnalyticsSdkTest, WritersOnSeveralThreadsLeaveWholeLines) {
    {
        AnalyticsSdk sdk(file, nullptr, 1);
        std::vector<std::thread> threads;
        // `t` is captured by value because the loop changes it while earlier threads run; `sdk` is
        // shared by reference, so the joins must come before the block ends.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&sdk, t] {
                for (int i = 0; i < 200; ++i)
                    sdk.ChargeSuccess(std::to_string(t) + ":" + std::to_string(i));
            });
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(sdk.Records().size(), std::min<size_t>(800, AnalyticsSdk::kKeptRecords));
    }
    // `ReadLog` skips lines it can't parse, so two records mixed together would lower the count
    // below 4 x 200 = 800.
    EXPECT_EQ(AnalyticsSdk::ReadLog(file).size(), 800u);
}

// A store that was never opened has no directory to put a log in, so the default path is empty,
// yet it still holds the device id in memory.
TEST_F(AnalyticsSdkTest, WithoutAFileRecordsStayInMemory) {
    bb::PreferenceStore memoryOnly;
    EXPECT_TRUE(AnalyticsSdk::DefaultLogFile(memoryOnly).empty());
    AnalyticsSdk sdk({}, &memoryOnly, 1);
    sdk.MissionBegin("Level1");
    ASSERT_EQ(sdk.Records().size(), 1u);
    EXPECT_EQ(sdk.Records()[0]["op"], "mission_begin");
    const std::string id = sdk.DeviceId();
    EXPECT_EQ(id, memoryOnly.GetString(AnalyticsSdk::kDeviceIdKey));
}

} // namespace

// A long session keeps only the latest records in memory (the file has them all): memory stays
// flat over thousands of matches.
TEST_F(AnalyticsSdkTest, MemoryKeepsOnlyTheLatestRecordsAndTheFileAll) {
    // Ten records past the limit push out the ten oldest, ids 0 to 9, which leaves "10" at the
    // front.
    const size_t written = AnalyticsSdk::kKeptRecords + 10;
    {
        AnalyticsSdk sdk(file, nullptr, 1);
        for (size_t i = 0; i < written; ++i)
            sdk.ChargeSuccess(std::to_string(i));
        const auto kept = sdk.Records();
        ASSERT_EQ(kept.size(), AnalyticsSdk::kKeptRecords);
        EXPECT_EQ(kept.front()["order_id"], "10");
        EXPECT_EQ(kept.back()["order_id"], std::to_string(written - 1));
    }
    EXPECT_EQ(AnalyticsSdk::ReadLog(file).size(), written);
}
