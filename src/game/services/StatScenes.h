#pragma once
#include "engine/core/Component.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace bb::sdk {
class AnalyticsSdk;
}

// The game's one door to analytics: session, level states, custom events, and ad views reported as
// charge orders, each followed by three success reports one flush (just over 3 s) apart.
class StatScenes : public bb::Component {
public:
    static constexpr int LV_BEGIN = 0;
    static constexpr int LV_COMPLET = 1;
    static constexpr int LV_FAILED = 2;

    // The kept facade, else a live one, else a new object "StatScenes" that survives scene loads.
    static StatScenes* Instance();

    void init();
    // Order id: the Unix second; a second order in the same second gets "_2", "_3", ... so that
    // every order keeps its own three successes.
    void ShowCharge(const std::string& _iapId);
    static void event_lv(int state, const std::string& missionId, const std::string& cause);
    static void event_custom(const std::string& _eventId, const std::string& _key, const std::string& _value);
    static void event_dic(const std::string& _eventId, const std::map<std::string, nlohmann::json>& parameters);
    // Now in Unix seconds (UTC whatever the time zone), rounded to the nearest second, halves to even.
    static int64_t GetTimeStamp();
    static int64_t RoundTimeStamp(double unixSeconds);

    // Order id -> success reports still to send. Guarded by chargeMutex: charges may be reported
    // from any thread, the flush runs on the game loop.
    std::map<std::string, int> ChargeDic;
    std::mutex chargeMutex;
    // Seconds since the last flush.
    float _lastTime = 0;
    // The Unix clock of ShowCharge; replaceable for tests.
    std::function<double()> unixClock;

    // The analytics SDK of the current engine, installed on first use (log beside the preferences).
    static bb::sdk::AnalyticsSdk& Sdk();

    void OnFixedStep() override;
    void OnDestroyed() override;

private:
    std::string NextOrderId();
    static StatScenes* instance;
    int64_t lastStamp_ = -1;
    int sameSecond_ = 0;
};
