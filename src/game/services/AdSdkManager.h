#pragma once
#include "engine/core/Component.h"
#include "game/services/AdEventQueue.h"
#include "game/services/vidoeScenes.h"
#include "sdk/ads/AdListeners.h"
#include "sdk/ads/AdSdkSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bb::sdk {
class AdSdk;
}

// Start-up listeners: they hand their event to the game loop, where AdSdkManager handles it.
class InitListener : public bb::sdk::InitListener {
public:
    explicit InitListener(std::shared_ptr<AdEventQueue::Inbox> inbox) : inbox_(std::move(inbox)) {}
    void OnInitSuccess() override;
    void OnInitFail(const std::string& message) override;

private:
    std::shared_ptr<AdEventQueue::Inbox> inbox_;
};

class GetLocationListener : public bb::sdk::LocationListener {
public:
    explicit GetLocationListener(std::shared_ptr<AdEventQueue::Inbox> inbox) : inbox_(std::move(inbox)) {}
    void OnUserLocation(int location) override;

private:
    std::shared_ptr<AdEventQueue::Inbox> inbox_;
};

// The ad SDK bootstrap: starts analytics and the SDK once per run and forwards each ad kind to its
// wrapper.
class AdSdkManager : public bb::Component {
public:
    static constexpr int Banner_TOP = 0;
    static constexpr int Banner_BOTTOM = 1;

    // The kept bootstrap, else a live one, else one on the object "AdSdkManager" (made if missing),
    // which survives scene loads.
    static AdSdkManager* Instance();
    static AdSdkManager* Existing();

    std::string sdkVer = "v1.4.0";
    static std::string appId;
    static std::string appKey;
    static std::string mPlacementId_rewardvideo_all;
    static std::string mPlacementId_interstitial_all;
    static std::string mPlacementId_banner_all;
    bool isInit = false;

    void Init();
    void showVideo(CallBackHandler handler);
    void showChaping();
    void showBanner(int _position);
    void bannerVisible(bool visible);

    // Start-up events, on the game loop.
    void didGetUserLocation(int location);
    void onInitSuccess();
    void onInitFail(const std::string& message);

    // The engine's ad SDK, installed on first use with the run's settings (UseSettings), else those of
    // AdSdkSettings::FromEnvironment, and the engine's seed; and the queue that brings its events onto
    // the game loop.
    static bb::sdk::AdSdk& Sdk();
    // The settings every engine of this run installs its ad SDK with (the simulators make engines of
    // their own); none: the environment's.
    static void UseSettings(std::optional<bb::sdk::AdSdkSettings> settings);
    // The settings an engine's ad SDK made now would get (a replay's header records them). Throws
    // std::invalid_argument for a bad variable, as the SDK's installation would meet it.
    static bb::sdk::AdSdkSettings SettingsInUse();
    static std::shared_ptr<AdEventQueue::Inbox> Inbox();
    // Window size in pixels (the UI's, else a portrait phone's).
    static std::pair<int, int> ScreenSize();

    void OnDestroyed() override;

private:
    static AdSdkManager* instance;
    static std::optional<bb::sdk::AdSdkSettings> runSettings;
};
