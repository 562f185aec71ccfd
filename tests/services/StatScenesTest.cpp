/*
 * Checks what the analytics layer records: session start, charges, missions, custom events and
 * time stamps. Tests call StatScenes, step the engine where flushing matters, and read the records
 * back from the SDK, often through the fixture's Analytics filter. A charge gives a request and an
 * entry in ChargeDic; flushes driven by engine steps then send its successes until the entry is
 * gone. Tests that compare order ids replace unixClock so that the ids are known beforehand.
 */
#include "ServicesFixture.h"

#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

std::vector<std::string> Ops(const std::vector<nlohmann::json>& records) {
    std::vector<std::string> ops;
    for (const auto& r : records)
        ops.push_back(r["op"]);
    return ops;
}

TEST_F(ServicesTest, InitStartsTheSessionWithAnAnonymousProfile) {
    StatScenes::Instance()->init();
    const auto records = StatScenes::Sdk().Records();
    // An assert, because the lines below index the records; the anonymous profile must be the last
    // of the three.
    ASSERT_EQ(Ops(records), (std::vector<std::string>{"start_session", "set_profile", "set_profile"}));
    EXPECT_EQ(records[0]["app_id"], ConstApp::Stat_appId);
    EXPECT_EQ(records[0]["channel"], ConstApp::Stat_channelId);
    EXPECT_EQ(records[2]["profile_type"], "anonymous");
    EXPECT_EQ(records[2]["profile_id"], engine->prefs().GetString(bb::sdk::AnalyticsSdk::kDeviceIdKey));
}

// One charge: a request, then three successes for its order, one per flush, the flushes a constant
// number of steps apart (just over three seconds).
TEST_F(ServicesTest, OneChargeGivesThreeSuccessesOneFlushApart) {
    auto* stats = StatScenes::Instance();
    Run(1.1); // somewhere inside a flush period
    // The order id is this time rounded to whole seconds, so the .2 is dropped and the id is
    // 1700000000.
    stats->unixClock = [] { return 1700000000.2; };
    stats->ShowCharge("视频");
    std::vector<int> successSteps;
    for (int step = 1; step <= 700; ++step) {
        engine->StepHeadless();
        // Notes at most one step per pass. If one flush sent two successes, the second would be
        // noted a step later, and the period check below would fail on a gap of one step.
        if (Analytics("charge_success").size() > successSteps.size()) successSteps.push_back(step);
    }
    const auto requests = Analytics("charge_request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["order_id"], "1700000000");
    EXPECT_EQ(requests[0]["currency_type"], "CNY");
    EXPECT_EQ(requests[0]["payment_type"], "AD");
    EXPECT_EQ(requests[0]["currency_amount"], 1.0);
    const auto successes = Analytics("charge_success");
    ASSERT_EQ(successes.size(), 3u);
    for (const auto& s : successes)
        EXPECT_EQ(s["order_id"], "1700000000");
    ASSERT_EQ(successSteps.size(), 3u);
    EXPECT_GE(successSteps[0], 1);
    // The charge lands partway through a flush period, so its first success may come at any point
    // up to a full period later. At 0.02 s a step, 152 steps are 3.04 s.
    EXPECT_LE(successSteps[0], 152);
    const int period = successSteps[1] - successSteps[0];
    EXPECT_EQ(successSteps[2] - successSteps[1], period);
    EXPECT_GE(period * bb::Engine::kFixedStep, 3.0);
    EXPECT_LE(period * bb::Engine::kFixedStep, 3.1);
    EXPECT_TRUE(stats->ChargeDic.empty());
}

TEST_F(ServicesTest, ChargesInTheSameSecondKeepTheirOwnOrders) {
    auto* stats = StatScenes::Instance();
    // A frozen clock gives the three charges the same base id, so the later ones must be told
    // apart by the suffixes _2 and _3.
    stats->unixClock = [] { return 1700000000.4; };
    stats->ShowCharge("视频");
    stats->ShowCharge("插屏");
    stats->ShowCharge("视频");
    EXPECT_EQ(stats->ChargeDic.size(), 3u);
    // Ten seconds hold about three flushes, so nine successes arrive only if one flush serves all
    // waiting orders, not one order at a time.
    Run(10);
    std::map<std::string, int> perOrder;
    for (const auto& s : Analytics("charge_success"))
        ++perOrder[s["order_id"]];
    EXPECT_EQ(perOrder, (std::map<std::string, int>{{"1700000000", 3}, {"1700000000_2", 3}, {"1700000000_3", 3}}));
}

TEST_F(ServicesTest, LevelStatesMapToMissions) {
    struct Case {
        int state;
        const char* op;
    };
    // A null `op` marks a state that must record nothing; 3 and -1 lie outside the known states.
    for (Case c : {Case{StatScenes::LV_BEGIN, "mission_begin"}, Case{StatScenes::LV_COMPLET, "mission_complete"},
                   Case{StatScenes::LV_FAILED, "mission_failed"}, Case{3, nullptr}, Case{-1, nullptr}}) {
        // A new engine for each case empties the analytics records, so the counts below belong to
        // this state alone.
        MakeEngine(QuickAds());
        StatScenes::event_lv(c.state, "Level4", c.state == StatScenes::LV_FAILED ? "失败" : "");
        StatScenes::event_lv(c.state, "TrophyLevel2", c.state == StatScenes::LV_FAILED ? "失败" : "");
        const auto records = StatScenes::Sdk().Records();
        if (!c.op) {
            EXPECT_TRUE(records.empty()) << c.state;
            continue;
        }
        ASSERT_EQ(records.size(), 2u) << c.state;
        EXPECT_EQ(records[0]["op"], c.op);
        EXPECT_EQ(records[0]["mission_id"], "Level4");
        EXPECT_EQ(records[1]["mission_id"], "TrophyLevel2");
        if (c.state == StatScenes::LV_FAILED) {
            for (const auto& r : records)
                EXPECT_EQ(r["cause"], "失败");
        }
    }
}

TEST_F(ServicesTest, CustomEventsKeepTheirValuesAsText) {
    StatScenes::event_custom("视频", "激励成功", "1");
    StatScenes::event_dic("dic", {{"count", 3}, {"name", "x"}});
    const auto events = Analytics("custom_event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["parameters"], (nlohmann::json{{"激励成功", "1"}}));
    // event_custom must keep "1" as a string and not turn it into a number, while event_dic below
    // passes JSON types through, so its count stays the number 3.
    EXPECT_TRUE(events[0]["parameters"]["激励成功"].is_string());
    EXPECT_EQ(events[1]["parameters"], (nlohmann::json{{"count", 3}, {"name", "x"}}));
}

TEST(StatScenesTime, TimeStampRoundsHalvesToEvenInUtc) {
    struct Case {
        double seconds;
        int64_t expected;
    };
    // Ties go to the even second: 1700000000.5 goes down to 1700000000, while 1700000001.5 goes up
    // to 1700000002. Just off the half, .49 and .51 round to the nearest as usual.
    for (Case c : {Case{1700000000.5, 1700000000}, Case{1700000001.5, 1700000002}, Case{1700000000.49, 1700000000},
                   Case{1700000000.51, 1700000001}, Case{2.5, 2}, Case{3.5, 4}})
        EXPECT_EQ(StatScenes::RoundTimeStamp(c.seconds), c.expected) << c.seconds;

    const char* oldTz = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = oldTz ? oldTz : "";
    // Shanghai is eight hours ahead of UTC, so a stamp built from local time would be off by 28800
    // seconds, far beyond the one second allowed below.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    const int64_t stamp = StatScenes::GetTimeStamp();
    const int64_t utc = static_cast<int64_t>(std::time(nullptr));
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The zone is restored before the check, so later tests in this program run with the original
    // setting.
    tzset();
    EXPECT_LE(std::llabs(stamp - utc), 1);
}

// Charges reported off the game loop while the flush runs on it.
TEST_F(ServicesTest, ChargesFromAnotherThreadWhileFlushing) {
    engine->log().SetMinLevel(bb::LogLevel::Info); // the log itself is the game loop's
    auto* stats = StatScenes::Instance();
    // First use of the SDK happens here, before the second thread starts, and not in a race
    // between the two.
    StatScenes::Sdk();
    std::thread other([stats] {
        for (int i = 0; i < 50; ++i) {
            stats->ShowCharge("视频");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < 200; ++i)
        engine->StepHeadless();
    // Joined before the records are read, and before the last run, so no charge can arrive after
    // it.
    other.join();
    // 600 steps cover the three flushes that even the last charge needs: 50 charges times three
    // successes make 150.
    Run(12);
    EXPECT_EQ(Analytics("charge_request").size(), 50u);
    EXPECT_EQ(Analytics("charge_success").size(), 150u);
}

} // namespace
