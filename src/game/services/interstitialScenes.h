/*
 * Splits interstitial handling in two: a listener that the SDK calls, and a component on the game
 * loop that decides when to load and show. The listener knows the inbox but not the component, so
 * the two can have different lifetimes. The component keeps its listener in a shared pointer and a
 * single flag for a request that waits on a load.
 */
#pragma once
#include "engine/core/Component.h"
#include "game/services/AdEventQueue.h"
#include "sdk/ads/AdListeners.h"

#include <memory>
#include <string>

// The interstitial listener: hands every SDK event to the game loop, where interstitialScenes
// handles it.
class InterstitalCallback : public bb::sdk::InterstitialListener {
public:
    // Takes a share in the inbox, which keeps it alive for as long as the listener exists.
    explicit InterstitalCallback(std::shared_ptr<AdEventQueue::Inbox> inbox) : inbox_(std::move(inbox)) {}
    void OnInterstitialLoaded(const std::string& placement) override;
    void OnInterstitialLoadFail(const std::string& placement, const bb::sdk::AdError& error) override;
    void OnInterstitialShow(const std::string& placement) override;
    void OnInterstitialClick(const std::string& placement) override;
    void OnInterstitialClose(const std::string& placement) override;
    void OnInterstitialVideoStart(const std::string& placement) override;
    void OnInterstitialVideoEnd(const std::string& placement) override;
    void OnInterstitialVideoFail(const std::string& placement, const bb::sdk::AdError& error) override;
    void OnInterstitialFailedToShow(const std::string& placement) override;

private:
    std::shared_ptr<AdEventQueue::Inbox> inbox_;
};

// Interstitials: shown when ready, else loaded and shown by the first load that completes.
class interstitialScenes : public bb::Component {
public:
    static interstitialScenes* Instance();
    static interstitialScenes* Existing();

    // Null until the first Init, which also uses it to tell whether the listener is already
    // registered.
    std::shared_ptr<InterstitalCallback> callback;
    // True while a request waits for a load; lowered when a load completes or an ad is shown
    // directly.
    bool isTouchLoad = false;

    void Init();
    void loadInterstitialAd();
    // Does not wait for a load: the ad may come up later, from onInterstitialAdLoaded.
    void showInterstitialAd();

    // SDK events, on the game loop.
    void onInterstitialAdLoaded(const std::string& placement);
    void onInterstitialAdLoadFail(const std::string& placement, const bb::sdk::AdError& error);
    void onInterstitialAdShow(const std::string& placement);
    void onInterstitialAdClicked(const std::string& placement);
    void onInterstitialAdClose(const std::string& placement);
    void onInterstitialAdVideoStart(const std::string& placement);
    void onInterstitialAdVideoEnd(const std::string& placement);
    void onInterstitialAdVideoError(const std::string& placement, const bb::sdk::AdError& error);
    void onInterstitialAdFailedToShow(const std::string& placement);

    void OnDestroyed() override;

private:
    // Call with an ad ready; it makes no check of its own.
    void Show();
    static interstitialScenes* instance;
};
