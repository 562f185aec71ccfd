/*
 * Sets up the ad SDK and routes ad requests to the video, interstitial and banner wrappers. Init
 * copies the ids, creates the SDK through Sdk and hands it two listeners. These post their results
 * to the AdEventQueue inbox, so the manager's callbacks run later on the game loop. Only a
 * reported success initialises the three wrappers; a failure is just logged.
 */
#include "game/services/AdSdkManager.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/services/ConstApp.h"
#include "game/services/ServiceInstance.h"
#include "game/services/StatScenes.h"
#include "game/services/bannerScenes.h"
#include "game/services/interstitialScenes.h"
#include "sdk/ads/AdSdk.h"

#include <stdexcept>

AdSdkManager* AdSdkManager::instance = nullptr;
// When set, these settings replace the ones read from the environment. Sdk reads them only when it
// creates the SDK, so a later change does not reach an SDK that already exists.
std::optional<bb::sdk::AdSdkSettings> AdSdkManager::runSettings;
std::string AdSdkManager::appId;
std::string AdSdkManager::appKey;
std::string AdSdkManager::mPlacementId_rewardvideo_all;
std::string AdSdkManager::mPlacementId_interstitial_all;
std::string AdSdkManager::mPlacementId_banner_all;

AdSdkManager* AdSdkManager::Instance() {
    return ServiceInstance(instance, "AdSdkManager", true);
}
AdSdkManager* AdSdkManager::Existing() {
    return ServiceExisting(instance);
}

void AdSdkManager::OnDestroyed() {
    // Only the kept instance clears the pointer; another copy being destroyed must not drop it.
    if (instance == this) instance = nullptr;
}

bb::sdk::AdSdk& AdSdkManager::Sdk() {
    bb::Engine* engine = bb::Engine::Current();
    if (!engine) throw std::logic_error("AdSdkManager::Sdk needs a live engine");
    // The queue is what advances the SDK's clock and runs the posted work, so it is put in place
    // before the SDK.
    AdEventQueue::Of(*engine);
    if (auto* sdk = engine->GetSystem<bb::sdk::AdSdk>()) return *sdk;
    bb::sdk::AdSdkSettings settings;
    try {
        settings = runSettings ? *runSettings : bb::sdk::AdSdkSettings::FromEnvironment();
    } catch (const std::invalid_argument& e) {
        // The exception leaves the assignment undone, so settings still holds its default values
        // and the game goes on with them.
        engine->log().Error(std::string(e.what()) + "; the ad SDK runs with its defaults");
    }
    // The clock is host time, which keeps running while the engine is suspended; otherwise an ad
    // that suspends the game could never reach its end.
    return engine->AddSystem<bb::sdk::AdSdk>(settings, engine->random().Seed(),
                                             [engine] { return engine->HostTime(); });
}

void AdSdkManager::UseSettings(std::optional<bb::sdk::AdSdkSettings> settings) {
    runSettings = std::move(settings);
}

bb::sdk::AdSdkSettings AdSdkManager::SettingsInUse() {
    // Unlike Sdk, this does not catch std::invalid_argument, so a bad environment value reaches
    // the caller.
    return runSettings ? *runSettings : bb::sdk::AdSdkSettings::FromEnvironment();
}

std::shared_ptr<AdEventQueue::Inbox> AdSdkManager::Inbox() {
    bb::Engine* engine = bb::Engine::Current();
    if (!engine) throw std::logic_error("AdSdkManager::Inbox needs a live engine");
    return AdEventQueue::Of(*engine).inbox();
}

std::pair<int, int> AdSdkManager::ScreenSize() {
    if (bb::Engine* engine = bb::Engine::Current())
        if (auto* ui = engine->GetSystem<bb::UiSystem>()) {
            // The size is cut to whole pixels; without an engine or a UI system, the 720 by 1280
            // below stands in.
            const auto size = ui->ScreenSize();
            return {static_cast<int>(size.x), static_cast<int>(size.y)};
        }
    return {720, 1280};
}

void AdSdkManager::Init() {
    if (isInit) return;
    // Set before the work starts, so a second call returns at once and the listeners are
    // registered a single time.
    isInit = true;
    StatScenes::Instance()->init();
    appId = ConstApp::Ads_Android_appId;
    appKey = ConstApp::Ads_Android_appKey;
    mPlacementId_rewardvideo_all = ConstApp::Ads_Android_mPlacementId_rewardvideo_all;
    mPlacementId_interstitial_all = ConstApp::Ads_Android_mPlacementId_interstitial_all;
    mPlacementId_banner_all = ConstApp::Ads_Android_mPlacementId_banner_all;

    bb::Log& log = engine().log();
    const auto [width, height] = ScreenSize();
    log.Debug("Developer Version of the runtime: " + std::string(bb::Engine::kVersion));
    log.Debug("Developer init sdk");
    log.Debug(" Developer Screen size : {" + std::to_string(width) + ", " + std::to_string(height) + "}");
    auto& sdk = Sdk();
    sdk.SetChannel(ConstApp::Stat_channelId);
    sdk.SetDebugLog(false);
    log.Debug("Developer DataConsent: " + std::to_string(sdk.ConsentLevel()));
    log.Debug(std::string("Developer isEUTrafic: ") + (sdk.IsEuTraffic() ? "True" : "False"));
    sdk.RequestUserLocation(std::make_shared<GetLocationListener>(Inbox()));
    sdk.Init(appId, appKey, std::make_shared<InitListener>(Inbox()));
}

void AdSdkManager::didGetUserLocation(int location) {
    engine().log().Debug("Developer callback didGetUserLocation(): " + std::to_string(location));
    auto& sdk = Sdk();
    // The dialog is for players in the EU who have not answered yet; a known consent level is left
    // as it is.
    if (location == bb::sdk::AdSdk::kLocationInEu && sdk.ConsentLevel() == bb::sdk::AdSdk::kConsentUnknown)
        sdk.ShowConsentDialog();
}

void AdSdkManager::onInitSuccess() {
    engine().log().Debug("Developer Develop callback SDK initSuccess");
    interstitialScenes::Instance()->Init();
    vidoeScenes::Instance()->Init();
    bannerScenes::Instance()->Init();
}

void AdSdkManager::onInitFail(const std::string& message) {
    engine().log().Debug("Developer callback SDK initFail:" + message);
}

void AdSdkManager::showVideo(CallBackHandler handler) {
    vidoeScenes::Instance()->showVideo(std::move(handler));
}
void AdSdkManager::showChaping() {
    interstitialScenes::Instance()->showInterstitialAd();
}
void AdSdkManager::showBanner(int _position) {
    bannerScenes::Instance()->loadBannerAd(_position);
}

void AdSdkManager::bannerVisible(bool visible) {
    if (visible)
        bannerScenes::Instance()->reshowBannerAd();
    else
        bannerScenes::Instance()->hideBannerAd();
}

void InitListener::OnInitSuccess() {
    // The manager is looked up when the work runs, not when it is posted. If it has been destroyed
    // in between, the event is dropped instead of reaching a dead object.
    inbox_->Post([] {
        if (auto* manager = AdSdkManager::Existing()) manager->onInitSuccess();
    });
}

void InitListener::OnInitFail(const std::string& message) {
    // The text is captured by copy, because the SDK's string may be gone by the time the game loop
    // runs this.
    inbox_->Post([message] {
        if (auto* manager = AdSdkManager::Existing()) manager->onInitFail(message);
    });
}

void GetLocationListener::OnUserLocation(int location) {
    inbox_->Post([location] {
        if (auto* manager = AdSdkManager::Existing()) manager->didGetUserLocation(location);
    });
}
