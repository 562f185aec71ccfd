/*
 * Loads and shows interstitials for one shared placement and handles what the SDK reports about
 * them. Init registers the listener and starts a first load; showInterstitialAd shows a ready ad
 * at once, or raises isTouchLoad so that the next load to complete shows it. SDK events come in
 * through InterstitalCallback, which posts them to the inbox as lambdas that later call the
 * matching method on the component. A close or a failed show starts another load, so that the next
 * request can find an ad ready.
 */
#include "game/services/interstitialScenes.h"

#include "engine/core/Engine.h"
#include "game/services/AdSdkManager.h"
#include "game/services/ServiceInstance.h"
#include "game/services/StatScenes.h"
#include "sdk/ads/AdSdk.h"

interstitialScenes* interstitialScenes::instance = nullptr;

interstitialScenes* interstitialScenes::Instance() {
    return ServiceInstance(instance, "interstitialScenes", false);
}
interstitialScenes* interstitialScenes::Existing() {
    return ServiceExisting(instance);
}

void interstitialScenes::OnDestroyed() {
    // A destroyed duplicate must not clear the pointer to a different, live instance.
    if (instance == this) instance = nullptr;
}

void interstitialScenes::Init() {
    // The listener is created and registered once per component; a repeated Init just starts
    // another load.
    if (!callback) {
        callback = std::make_shared<InterstitalCallback>(AdSdkManager::Inbox());
        AdSdkManager::Sdk().SetInterstitialListener(callback);
    }
    loadInterstitialAd();
}

void interstitialScenes::loadInterstitialAd() {
    // Returns before the ad is there; the outcome arrives later as onInterstitialAdLoaded or
    // onInterstitialAdLoadFail.
    AdSdkManager::Sdk().LoadInterstitial(AdSdkManager::mPlacementId_interstitial_all, {});
}

// Does not test readiness itself: both callers do so just before. The statistics calls run when
// the show is requested, not when onInterstitialAdShow reports it.
void interstitialScenes::Show() {
    StatScenes::Instance()->ShowCharge("插屏");
    StatScenes::event_custom("插屏", "展示", "1");
    AdSdkManager::Sdk().ShowInterstitial(AdSdkManager::mPlacementId_interstitial_all);
}

void interstitialScenes::showInterstitialAd() {
    if (AdSdkManager::Sdk().InterstitialReady(AdSdkManager::mPlacementId_interstitial_all)) {
        // Ends an older wait too, so a load that completes later does not bring up a second ad by
        // itself.
        isTouchLoad = false;
        Show();
    } else {
        // Raised before the load starts, so it is set by the time the load event is handled. Two
        // requests during one wait still give one ad, since the first completed load lowers the
        // flag.
        isTouchLoad = true;
        loadInterstitialAd();
    }
}

void interstitialScenes::onInterstitialAdLoaded(const std::string& id) {
    engine().log().Debug("Developer callback onInterstitialAdLoad :" + id);
    // Nobody is waiting, as with the load from Init or the one after a close: the ad just stays
    // ready for the next request.
    if (!isTouchLoad) return;
    // Lowered before the readiness test, so the request is used up even if the ad turns out not to
    // be ready.
    isTouchLoad = false;
    if (AdSdkManager::Sdk().InterstitialReady(AdSdkManager::mPlacementId_interstitial_all)) Show();
}

// Leaves isTouchLoad as it is and starts no new load: a waiting request outlives the failure and
// is met by the next load that completes.
void interstitialScenes::onInterstitialAdLoadFail(const std::string& id, const bb::sdk::AdError& e) {
    engine().log().Debug("Developer callback onInterstitialAdLoadFail :" + id + "--code:" + e.code +
                         "--msg:" + e.message);
}

void interstitialScenes::onInterstitialAdShow(const std::string& id) {
    engine().log().Debug("Developer callback onInterstitialAdShow :" + id);
}

void interstitialScenes::onInterstitialAdClicked(const std::string& id) {
    engine().log().Debug("Developer callback onInterstitialAdClick :" + id);
}

void interstitialScenes::onInterstitialAdClose(const std::string& id) {
    loadInterstitialAd();
    engine().log().Debug("Developer callback onInterstitialAdClose :" + id);
}

void interstitialScenes::onInterstitialAdVideoStart(const std::string& id) {
    engine().log().Debug("Developer callback onInterstitialAdStartPlayingVideo :" + id);
}

void interstitialScenes::onInterstitialAdVideoEnd(const std::string& id) {
    engine().log().Debug("Developer callback onInterstitialAdEndPlayingVideo :" + id);
}

void interstitialScenes::onInterstitialAdVideoError(const std::string& id, const bb::sdk::AdError& e) {
    engine().log().Debug("Developer callback onInterstitialAdFailedToPlayVideo :" + id + "--code:" + e.code +
                         "--msg:" + e.message);
}

void interstitialScenes::onInterstitialAdFailedToShow(const std::string& id) {
    // The failed show is not repeated by itself: isTouchLoad was lowered before Show, so this load
    // refills the placement without showing anything unless a new request comes in.
    loadInterstitialAd();
    engine().log().Debug("Developer callback onInterstitialAdFailedToShow :" + id);
}

void InterstitalCallback::OnInterstitialLoaded(const std::string& p) {
    // The string is captured by copy because the lambda can run after the SDK's reference has
    // gone. The component arrives as an argument, so the listener keeps no pointer to something
    // that may have been destroyed.
    AdEventQueue::PostTo<interstitialScenes>(inbox_, [p](interstitialScenes& w) { w.onInterstitialAdLoaded(p); });
}
void InterstitalCallback::OnInterstitialLoadFail(const std::string& p, const bb::sdk::AdError& e) {
    // The error is copied along with the placement, for the same reason.
    AdEventQueue::PostTo<interstitialScenes>(inbox_,
                                             [p, e](interstitialScenes& w) { w.onInterstitialAdLoadFail(p, e); });
}
void InterstitalCallback::OnInterstitialShow(const std::string& p) {
    AdEventQueue::PostTo<interstitialScenes>(inbox_, [p](interstitialScenes& w) { w.onInterstitialAdShow(p); });
}
void InterstitalCallback::OnInterstitialClick(const std::string& p) {
    AdEventQueue::PostTo<interstitialScenes>(inbox_, [p](interstitialScenes& w) { w.onInterstitialAdClicked(p); });
}
void InterstitalCallback::OnInterstitialClose(const std::string& p) {
    AdEventQueue::PostTo<interstitialScenes>(inbox_, [p](interstitialScenes& w) { w.onInterstitialAdClose(p); });
}
void InterstitalCallback::OnInterstitialVideoStart(const std::string& p) {
    AdEventQueue::PostTo<interstitialScenes>(inbox_, [p](interstitialScenes& w) { w.onInterstitialAdVideoStart(p); });
}
void InterstitalCallback::OnInterstitialVideoEnd(const std::string& p) {
    AdEventQueue::PostTo<interstitialScenes>(inbox_, [p](interstitialScenes& w) { w.onInterstitialAdVideoEnd(p); });
}
void InterstitalCallback::OnInterstitialVideoFail(const std::string& p, const bb::sdk::AdError& e) {
    AdEventQueue::PostTo<interstitialScenes>(inbox_,
                                             [p, e](interstitialScenes& w) { w.onInterstitialAdVideoError(p, e); });
}
void InterstitalCallback::OnInterstitialFailedToShow(const std::string& p) {
    AdEventQueue::PostTo<interstitialScenes>(inbox_, [p](interstitialScenes& w) { w.onInterstitialAdFailedToShow(p); });
}
