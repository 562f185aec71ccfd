/*
 * Sends session, level, custom and charge events to the analytics SDK. A charge is requested at
 * once and entered in ChargeDic with a count of three; OnFixedStep then reports a success for each
 * waiting order at every flush until its count runs out. The map is shared between threads, so
 * chargeMutex covers it and is released before the SDK is called.
 */
#include "game/services/StatScenes.h"

#include "engine/core/Engine.h"
#include "game/services/ConstApp.h"
#include "game/services/ServiceInstance.h"
#include "sdk/analytics/AnalyticsSdk.h"

#include <chrono>
#include <cmath>
#include <vector>

StatScenes* StatScenes::instance = nullptr;

StatScenes* StatScenes::Instance() {
    return ServiceInstance(instance, "StatScenes", false);
}

void StatScenes::OnDestroyed() {
    if (instance == this) instance = nullptr;
}

bb::sdk::AnalyticsSdk& StatScenes::Sdk() {
    // Instance() throws std::logic_error when no engine is live, so the static event calls need
    // one too.
    bb::Engine& engine = Instance()->engine();
    if (auto* sdk = engine.GetSystem<bb::sdk::AnalyticsSdk>()) return *sdk;
    return engine.AddSystem<bb::sdk::AnalyticsSdk>(bb::sdk::AnalyticsSdk::DefaultLogFile(engine.prefs()),
                                                   &engine.prefs(), engine.random().Seed(), &engine.log());
}

void StatScenes::init() {
    engine().log().Debug("StatScenes: analytics init begins");
    auto& sdk = Sdk();
    sdk.StartSession(ConstApp::Stat_appId, ConstApp::Stat_channelId);
    engine().log().Debug("StatScenes: analytics init complete");
    const std::string deviceId = sdk.DeviceId();
    sdk.SetProfile(deviceId).SetProfileType(bb::sdk::AnalyticsSdk::ProfileType::Anonymous);
}

int64_t StatScenes::RoundTimeStamp(double unixSeconds) {
    // 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int64_t>(std::nearbyint(unixSeconds)); // default rounding mode: halves to even
}

int64_t StatScenes::GetTimeStamp() {
    // system_clock counts from 1970-01-01 00:00:00 UTC; no local time enters.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return RoundTimeStamp(std::chrono::duration<double>(now).count());
}

// The caller holds chargeMutex, which also protects lastStamp_ and sameSecond_. Three orders in
// second 100 get 100, 100_2 and 100_3, because the count starts at 1 and is raised before it is
// used.
std::string StatScenes::NextOrderId() {
    const int64_t stamp = unixClock ? RoundTimeStamp(unixClock()) : GetTimeStamp();
    if (stamp != lastStamp_) {
        lastStamp_ = stamp;
        sameSecond_ = 1;
        return std::to_string(stamp);
    }
    return std::to_string(stamp) + "_" + std::to_string(++sameSecond_);
}

void StatScenes::ShowCharge(const std::string& _iapId) {
    std::string orderId;
    {
        // Id and entry are made under one lock, so two threads charging in the same second cannot
        // read the same count.
        std::lock_guard lock(chargeMutex);
        orderId = NextOrderId();
        ChargeDic[orderId] = 3;
    }
    engine().log().Debug("StatScenes: charge " + orderId + " for " + _iapId);
    Sdk().ChargeRequest(orderId, _iapId, 1.0, "CNY", 1.0, "AD");
}

void StatScenes::OnFixedStep() {
    // The sum is tested before this step's time is added. With steps of 0.5 s it stands at 3.5
    // after seven steps and the eighth flushes. The timer runs whether or not orders wait, so a
    // new order's first success may come sooner than 3 s.
    if (_lastTime > 3.0f) {
        std::vector<std::string> due;
        {
            // The ids are copied so that the SDK can be called without the lock; an order added
            // meanwhile waits for the next flush.
            std::lock_guard lock(chargeMutex);
            for (const auto& [orderId, left] : ChargeDic)
                due.push_back(orderId);
        }
        for (const auto& orderId : due) {
            Sdk().ChargeSuccess(orderId);
            std::lock_guard lock(chargeMutex);
            // Looked up again because the map was unlocked in between. The count goes 3, 2, 1 and
            // the entry is erased at the third success.
            auto it = ChargeDic.find(orderId);
            if (it != ChargeDic.end() && --it->second <= 0) ChargeDic.erase(it);
        }
        _lastTime = 0;
    }
    _lastTime += static_cast<float>(engine().DeltaTime());
}

void StatScenes::event_lv(int state, const std::string& missionId, const std::string& cause) {
    StatScenes* self = Instance();
    bb::Log& log = self->engine().log();
    auto& sdk = Sdk();
    switch (state) {
    case LV_BEGIN:
        log.Debug("StatScenes: level begun " + missionId);
        sdk.MissionBegin(missionId);
        break;
    case LV_COMPLET:
        log.Debug("StatScenes: level completed " + missionId);
        sdk.MissionCompleted(missionId);
        break;
    case LV_FAILED:
        log.Debug("StatScenes: level failed " + missionId + " cause " + cause);
        sdk.MissionFailed(missionId, cause);
        break;
    // An unknown state sends nothing.
    default:
        break;
    }
}

void StatScenes::event_custom(const std::string& _eventId, const std::string& _key, const std::string& _value) {
    Instance()->engine().log().Debug("StatScenes: event " + _eventId + " " + _key + "=" + _value);
    // The double braces make a JSON object with one member; single braces would make an array of
    // two strings.
    Sdk().CustomEvent(_eventId, nlohmann::json{{_key, _value}});
}

void StatScenes::event_dic(const std::string& _eventId, const std::map<std::string, nlohmann::json>& parameters) {
    Instance()->engine().log().Debug("StatScenes: event " + _eventId);
    Sdk().CustomEvent(_eventId, nlohmann::json(parameters));
}
