#pragma once
#include "engine/core/Component.h"
#include "game/services/AdEventQueue.h"
#include "sdk/ads/AdListeners.h"

#include <functional>
#include <memory>
#include <string>

// A reward handler: runs when a rewarded video grants its reward.
using CallBackHandler = std::function<void()>;

// The rewarded-video listener: hands every SDK event to the game loop, where vidoeScenes handles it.
class VideoCallbackListener : public bb::sdk::RewardedVideoListener {
public:
    explicit VideoCallbackListener(std::shared_ptr<AdEventQueue::Inbox> inbox) : inbox_(std::move(inbox)) {}
    void OnVideoLoaded(const std::string& placement) override;
    void OnVideoLoadFail(const std::string& placement, const bb::sdk::AdError& error) override;
    void OnVideoPlayStart(const std::string& placement) override;
    void OnVideoPlayEnd(const std::string& placement) override;
    void OnVideoPlayFail(const std::string& placement, const bb::sdk::AdError& error) override;
    void OnVideoClick(const std::string& placement) override;
    void OnVideoClosed(const std::string& placement, bool rewarded) override;
    void OnReward(const std::string& placement) override;

private:
    std::shared_ptr<AdEventQueue::Inbox> inbox_;
};

// Rewarded videos: one stored reward handler, replaced by each request and kept after it runs; a
// request with no video ready starts a load and the first load to complete shows the video, unless
// the request has been forgotten first: a video that comes after the screen that asked for it has
// gone is not shown, so no one watches a video whose reward has nowhere to go.
class vidoeScenes : public bb::Component {
public:
    static vidoeScenes* Instance();
    static vidoeScenes* Existing();

    static CallBackHandler callback;
    bool isTouchLoad = false;
    std::shared_ptr<VideoCallbackListener> callbackListener;

    void Init();
    void loadVideo();
    bool isReady();
    void showVideo(CallBackHandler handler);
    // Drops a request still waiting for its video to load (its screen closed, its scene reloads).
    // A video already showing plays on and rewards as asked.
    void ForgetPending();
    // From a request until its reward, its close or its failure: the reward may still come.
    bool RequestOpen() const { return requestOpen_; }

    // SDK events, on the game loop.
    void onRewardedVideoAdLoaded(const std::string& placement);
    void onRewardedVideoAdFailed(const std::string& placement, const bb::sdk::AdError& error);
    void onRewardedVideoAdPlayStart(const std::string& placement);
    void onRewardedVideoAdPlayEnd(const std::string& placement);
    void onRewardedVideoAdPlayFailed(const std::string& placement, const bb::sdk::AdError& error);
    void onRewardedVideoAdPlayClicked(const std::string& placement);
    void onRewardedVideoAdClosed(const std::string& placement, bool isReward);
    void onReward(const std::string& placement);

    void OnDestroyed() override;

private:
    void Show();
    bool requestOpen_ = false;
    static vidoeScenes* instance;
};
