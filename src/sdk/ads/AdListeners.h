#pragma once
#include <string>

namespace bb::sdk {

// What a failed load or play reports.
struct AdError {
    std::string code;
    std::string message;
};

// Listener interfaces of the ad SDK. Every call arrives on the SDK's own event thread, never on the
// caller's; a listener that touches game state must hand the event over to its game loop.
class InitListener {
public:
    virtual ~InitListener() = default;
    virtual void OnInitSuccess() {}
    virtual void OnInitFail(const std::string& /*message*/) {}
};

class LocationListener {
public:
    virtual ~LocationListener() = default;
    virtual void OnUserLocation(int /*location*/) {}
};

class InterstitialListener {
public:
    virtual ~InterstitialListener() = default;
    virtual void OnInterstitialLoaded(const std::string& /*placement*/) {}
    virtual void OnInterstitialLoadFail(const std::string& /*placement*/, const AdError& /*error*/) {}
    virtual void OnInterstitialShow(const std::string& /*placement*/) {}
    virtual void OnInterstitialClick(const std::string& /*placement*/) {}
    virtual void OnInterstitialClose(const std::string& /*placement*/) {}
    virtual void OnInterstitialVideoStart(const std::string& /*placement*/) {}
    virtual void OnInterstitialVideoEnd(const std::string& /*placement*/) {}
    virtual void OnInterstitialVideoFail(const std::string& /*placement*/, const AdError& /*error*/) {}
    virtual void OnInterstitialFailedToShow(const std::string& /*placement*/) {}
};

class RewardedVideoListener {
public:
    virtual ~RewardedVideoListener() = default;
    virtual void OnVideoLoaded(const std::string& /*placement*/) {}
    virtual void OnVideoLoadFail(const std::string& /*placement*/, const AdError& /*error*/) {}
    virtual void OnVideoPlayStart(const std::string& /*placement*/) {}
    virtual void OnVideoPlayEnd(const std::string& /*placement*/) {}
    virtual void OnVideoPlayFail(const std::string& /*placement*/, const AdError& /*error*/) {}
    virtual void OnVideoClick(const std::string& /*placement*/) {}
    virtual void OnVideoClosed(const std::string& /*placement*/, bool /*rewarded*/) {}
    virtual void OnReward(const std::string& /*placement*/) {}
};

class BannerListener {
public:
    virtual ~BannerListener() = default;
    virtual void OnBannerLoaded(const std::string& /*placement*/) {}
    virtual void OnBannerLoadFail(const std::string& /*placement*/, const AdError& /*error*/) {}
    virtual void OnBannerImpress(const std::string& /*placement*/) {}
    virtual void OnBannerClick(const std::string& /*placement*/) {}
    virtual void OnBannerClose(const std::string& /*placement*/) {}
    virtual void OnBannerCloseButtonTapped(const std::string& /*placement*/) {}
    virtual void OnBannerAutoRefresh(const std::string& /*placement*/) {}
    virtual void OnBannerAutoRefreshFail(const std::string& /*placement*/, const AdError& /*error*/) {}
};

} // namespace bb::sdk
