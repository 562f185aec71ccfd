/*
 * Loads the banner ad, shows it and retries failed loads. SDK callbacks arrive in BannerCallback,
 * which posts each one to the inbox as a closure that calls the matching handler on bannerScenes.
 * A load event shows the banner at the stored position, while a load failure schedules another
 * load after a growing delay. Init has to register the listener before the first load, since the
 * banner is shown from its load event.
 */
#include "game/services/bannerScenes.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/services/AdSdkManager.h"
#include "game/services/ServiceInstance.h"
#include "game/services/StatScenes.h"
#include "sdk/ads/AdSdk.h"

bannerScenes* bannerScenes::instance = nullptr;

bannerScenes* bannerScenes::Instance() {
    return ServiceInstance(instance, "bannerScenes", false);
}
bannerScenes* bannerScenes::Existing() {
    return ServiceExisting(instance);
}

void bannerScenes::OnDestroyed() {
    if (instance == this) instance = nullptr;
}

void bannerScenes::Init() {
    // The callback doubles as the mark that the listener is registered, so repeated calls keep the
    // first one.
    if (bannerCallback) return;
    bannerCallback = std::make_shared<BannerCallback>(AdSdkManager::Inbox());
    AdSdkManager::Sdk().SetBannerListener(bannerCallback);
}

void bannerScenes::loadBannerAd(int _position) {
    // A request of its own replaces a retry still waiting.
    engine().scheduler().Cancel(retry_);
    // Zero stands for no retry waiting.
    retry_ = 0;
    auto& sdk = AdSdkManager::Sdk();
    const std::string& id = AdSdkManager::mPlacementId_banner_all;
    sdk.ReshowBanner(id);
    sdk.CleanBanner(id);
    // Stored because the load finishes later: showBannerAd reads it when the banner arrives, and a
    // failure hands it to the retry.
    position = _position;
    const std::string width = std::to_string(AdSdkManager::ScreenSize().first);
    // A window 1080 pixels wide asks for the size 1080x150.
    sdk.LoadBanner(id,
                   {{"banner_size", width + "x150"}, {"adaptive_width", width}, {"adaptive_orientation", "portrait"}});
}

void bannerScenes::showBannerAd() {
    engine().log().Debug("Developer is banner ready....");
    AdSdkManager::Sdk().ShowBanner(AdSdkManager::mPlacementId_banner_all, position == 0
                                                                              ? bb::sdk::AdSdk::BannerPosition::Top
                                                                              : bb::sdk::AdSdk::BannerPosition::Bottom);
}

void bannerScenes::hideBannerAd() {
    AdSdkManager::Sdk().HideBanner(AdSdkManager::mPlacementId_banner_all);
}
void bannerScenes::reshowBannerAd() {
    AdSdkManager::Sdk().ReshowBanner(AdSdkManager::mPlacementId_banner_all);
}
void bannerScenes::removeBannerAd() {
    AdSdkManager::Sdk().CleanBanner(AdSdkManager::mPlacementId_banner_all);
}

void bannerScenes::onAdLoaded(const std::string& id) {
    retryDelay = kFirstRetry;
    showBannerAd();
    engine().log().Debug("Developer callback onAdLoad :" + id);
}

void bannerScenes::onAdLoadFail(const std::string& id, const bb::sdk::AdError& e) {
    engine().log().Debug("Developer callback onAdLoadFail : : " + id + "--code:" + e.code + "--msg:" + e.message);
    // One failure must not mean no banner for the rest of the run; a network that is down is not
    // asked every moment either.
    engine().scheduler().Cancel(retry_);
    // The retry repeats the request with the position as it stands at the failure.
    const int at = position;
    retry_ = engine().scheduler().After(&gameObject(), retryDelay, [this, at] {
        // This task is already running, so its handle is dropped before loadBannerAd would cancel
        // it.
        retry_ = 0;
        loadBannerAd(at);
    });
    // Doubled only after scheduling, so this failure still waits the old delay. Failures in a row
    // wait 5, 10, 20, 40 and then 60 seconds, since 80 is cut to the limit.
    retryDelay = std::min(retryDelay * 2.0, kLongestRetry);
}

void bannerScenes::onAdImpress(const std::string& id) {
    // The Chinese words, for banner and shown, are the event's name and key in analytics; they are
    // data, not text to translate.
    StatScenes::event_custom("横幅", "展示", "1");
    engine().log().Debug("Developer callback onAdImpress :" + id);
}

void bannerScenes::onAdClick(const std::string& id) {
    engine().log().Debug("Developer callback onAdClick :" + id);
}
void bannerScenes::onAdClose(const std::string& id) {
    engine().log().Debug("Developer callback onAdClose :" + id);
}

void bannerScenes::onAdCloseButtonTapped(const std::string& id) {
    engine().log().Debug("Developer callback onAdCloseButtonTapped :" + id);
}

void bannerScenes::onAdAutoRefresh(const std::string& id) {
    engine().log().Debug("Developer callback onAdAutoRefresh :" + id);
}

// Unlike a failed load, a failed refresh is only logged: it schedules no retry and leaves
// retryDelay as it is.
void bannerScenes::onAdAutoRefreshFail(const std::string& id, const bb::sdk::AdError& e) {
    engine().log().Debug("Developer callback onAdAutoRefreshFail : " + id + "--code:" + e.code + "--msg:" + e.message);
}

// The closure takes its own copy of the placement, because it may run after this callback has
// returned and the reference has expired. The other callbacks do the same.
void BannerCallback::OnBannerLoaded(const std::string& p) {
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p](bannerScenes& w) { w.onAdLoaded(p); });
}
void BannerCallback::OnBannerLoadFail(const std::string& p, const bb::sdk::AdError& e) {
    // The error is copied as well, since onAdLoadFail reads its code and message later.
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p, e](bannerScenes& w) { w.onAdLoadFail(p, e); });
}
void BannerCallback::OnBannerImpress(const std::string& p) {
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p](bannerScenes& w) { w.onAdImpress(p); });
}
void BannerCallback::OnBannerClick(const std::string& p) {
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p](bannerScenes& w) { w.onAdClick(p); });
}
void BannerCallback::OnBannerClose(const std::string& p) {
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p](bannerScenes& w) { w.onAdClose(p); });
}
void BannerCallback::OnBannerCloseButtonTapped(const std::string& p) {
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p](bannerScenes& w) { w.onAdCloseButtonTapped(p); });
}
void BannerCallback::OnBannerAutoRefresh(const std::string& p) {
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p](bannerScenes& w) { w.onAdAutoRefresh(p); });
}
void BannerCallback::OnBannerAutoRefreshFail(const std::string& p, const bb::sdk::AdError& e) {
    AdEventQueue::PostTo<bannerScenes>(inbox_, [p, e](bannerScenes& w) { w.onAdAutoRefreshFail(p, e); });
}
