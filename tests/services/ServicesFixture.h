/*
 * Gives service tests an engine they can step by hand and a record of what it did. SetUp builds it
 * with predictable ads, and a test that needs other settings or a clean start calls MakeEngine
 * again. Run then advances time, while log lines and analytics records collect for the query
 * helpers.
 */
#pragma once
// A fresh engine per test with the log captured, an ad SDK on the game clock with settings the test
// chooses, and analytics kept in memory.
#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/services/AdSdkManager.h"
#include "game/services/ConstApp.h"
#include "game/services/StatScenes.h"
#include "sdk/ads/AdSdk.h"
#include "sdk/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class ServicesTest : public ::testing::Test {
protected:
    static bb::sdk::AdSdkSettings QuickAds() {
        bb::sdk::AdSdkSettings s;
        s.fillRate = 1;
        // With rates at 0 or 1 and equal latency bounds, chance plays no part in when or whether
        // an ad succeeds.
        s.loadFailRate = s.playFailRate = s.closeEarlyRate = s.clickRate = 0;
        s.latencyMin = s.latencyMax = 0.5;
        s.initLatency = 0.3;
        s.videoLength = 2;
        s.interstitialLength = 1;
        s.bannerRefresh = 0;
        return s;
    }

    void SetUp() override { MakeEngine(QuickAds()); }

    void MakeEngine(const bb::sdk::AdSdkSettings& ads) {
        // Destroys the old engine before the new one is built; assigning alone would have both
        // alive for a moment. Collected log lines are kept.
        engine.reset();
        engine = std::make_unique<bb::Engine>(42);
        engine->log().SetMinLevel(bb::LogLevel::Debug);
        engine->log().SetSink([this](bb::LogLevel, std::string_view line) { logLines.emplace_back(line); });
        bb::Engine* e = engine.get();
        sdk = &engine->AddSystem<bb::sdk::AdSdk>(ads, 42, [e] { return e->HostTime(); });
    }

    // Done here and not left to the destructor, because the log sink writes to `logLines`, which
    // is destroyed before `engine`.
    void TearDown() override { engine.reset(); }

    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest step, so a quotient such as 54.999 gives 55 steps and
        // not 54.
        const int steps = static_cast<int>(seconds / bb::Engine::kFixedStep + 0.5);
        for (int i = 0; i < steps; ++i)
            engine->StepHeadless();
    }

    bool Logged(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }
    int CountLogged(const std::string& line) const {
        return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
    }

    std::vector<nlohmann::json> Analytics(const std::string& op) const {
        std::vector<nlohmann::json> out;
        for (auto& r : StatScenes::Sdk().Records())
            if (r["op"] == op) out.push_back(r);
        return out;
    }

    std::unique_ptr<bb::Engine> engine;
    bb::sdk::AdSdk* sdk = nullptr;
    std::vector<std::string> logLines;
};
