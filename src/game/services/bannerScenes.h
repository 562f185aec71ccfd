#pragma once
#include "engine/core/Component.h"
#include "game/services/AdEventQueue.h"
#include "sdk/ads/AdListeners.h"

#include <cstdint>
#include <memory>
#include <string>

// The banner listener: hands every SDK event to the game loop, where bannerScenes handles it.
class BannerCallback : public bb::sdk::BannerListener {
public:
    explicit BannerCallback(std::shared_ptr<AdEventQueue::Inbox> inbox) : inbox_(std::move(inbox)) {}
    void OnBannerLoaded(const std::string& placement) override;
    void OnBannerLoadFail(const std::string& placement, const bb::sdk::AdError& error) override;
    void OnBannerImpress(const std::string& placement) override;
    void OnBannerClick(const std::string& placement) override;
    void OnBannerClose(const std::string& placement) override;
    void OnBannerCloseButtonTapped(const std::string& placement) override;
    void OnBannerAutoRefresh(const std::string& placement) override;
    void OnBannerAutoRefreshFail(const std::string& placement, const bb::sdk::AdError& error) override;

private:
    std::shared_ptr<AdEventQueue::Inbox> inbox_;
};

// The banner: each request removes the previous banner, loads a new one and shows it where the
// request asked once it has loaded (0 top, anything else bottom). A failed load is tried again
// after kFirstRetry seconds, the wait doubling after every failure up to kLongestRetry; a load
// that succeeds starts the wait afresh.
class bannerScenes : public bb::Component {
public:
    static bannerScenes* Instance();
    static bannerScenes* Existing();

    static constexpr double kFirstRetry = 5.0;
    static constexpr double kLongestRetry = 60.0;

    int position = 1;
    // The wait before the next retry after a failure.
    double retryDelay = kFirstRetry;
    std::shared_ptr<BannerCallback> bannerCallback;

    void Init();
    void loadBannerAd(int _position);
    void showBannerAd();
    void hideBannerAd();
    void reshowBannerAd();
    void removeBannerAd();

    // SDK events, on the game loop.
    void onAdLoaded(const std::string& placement);
    void onAdLoadFail(const std::string& placement, const bb::sdk::AdError& error);
    void onAdImpress(const std::string& placement);
    void onAdClick(const std::string& placement);
    void onAdClose(const std::string& placement);
    void onAdCloseButtonTapped(const std::string& placement);
    void onAdAutoRefresh(const std::string& placement);
    void onAdAutoRefreshFail(const std::string& placement, const bb::sdk::AdError& error);

    void OnDestroyed() override;

private:
    void Load();
    uint64_t retry_ = 0;
    static bannerScenes* instance;
};
