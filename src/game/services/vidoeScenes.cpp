/*
 * Takes a rewarded video from request to reward. showVideo stores the handler, then shows a ready
 * video or raises isTouchLoad and starts a load, whose completion event does the showing.
 * isTouchLoad covers just the wait for that load, while requestOpen_ also covers the playing.
 * onReward runs the stored handler; a close or a failed play ends the request and loads the next
 * video. SDK events reach these methods through VideoCallbackListener and the inbox.
 */
#include "game/services/vidoeScenes.h"

#include "engine/core/Engine.h"
#include "game/services/AdSdkManager.h"
#include "game/services/ServiceInstance.h"
#include "game/services/StatScenes.h"
#include "sdk/ads/AdSdk.h"

vidoeScenes* vidoeScenes::instance = nullptr;
// Static, so it would outlive the component if OnDestroyed did not clear it.
CallBackHandler vidoeScenes::callback;

vidoeScenes* vidoeScenes::Instance() {
    return ServiceInstance(instance, "vidoeScenes", false);
}
vidoeScenes* vidoeScenes::Existing() {
    return ServiceExisting(instance);
}

void vidoeScenes::OnDestroyed() {
    // A destroyed duplicate must leave the live instance its pointer and its handler.
    if (instance != this) return;
    instance = nullptr;
    callback = nullptr; // the handler belongs to this run's screens
}

namespace {
const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}
} // namespace

void vidoeScenes::Init() {
    // Registers the listener once per component; a repeated Init just starts another load.
    if (!callbackListener) {
        callbackListener = std::make_shared<VideoCallbackListener>(AdSdkManager::Inbox());
        engine().log().Debug("Developer init video....placementId:" + AdSdkManager::mPlacementId_rewardvideo_all);
        AdSdkManager::Sdk().SetVideoListener(callbackListener);
    }
    loadVideo();
}

void vidoeScenes::loadVideo() {
    AdSdkManager::Sdk().LoadVideo(AdSdkManager::mPlacementId_rewardvideo_all, {});
}

bool vidoeScenes::isReady() {
    // Asked of the SDK afresh on each call, with no cached answer that could go stale.
    const bool ready = AdSdkManager::Sdk().VideoReady(AdSdkManager::mPlacementId_rewardvideo_all);
    engine().log().Debug(std::string("Developer isReady video....") + TrueFalse(ready));
    return ready;
}

// Expects a ready video, which both callers have just checked. requestOpen_ stays set, because the
// reward is still to come.
void vidoeScenes::Show() {
    engine().log().Debug("Developer show video....");
    StatScenes::event_custom("视频", "展示", "1");
    AdSdkManager::Sdk().ShowVideo(AdSdkManager::mPlacementId_rewardvideo_all);
}

void vidoeScenes::showVideo(CallBackHandler handler) {
    // An empty handler is accepted, since onReward tests it before the call.
    callback = std::move(handler);
    requestOpen_ = true;
    if (isReady()) {
        // Ends an older wait as well, so a load that completes later does not show a second video
        // for it.
        isTouchLoad = false;
        Show();
    } else {
        // Raised before the load starts, so the load event finds the request waiting.
        isTouchLoad = true;
        loadVideo();
    }
}

void vidoeScenes::ForgetPending() {
    // With a video already showing the flag is down, and returning here keeps the handler that its
    // reward needs.
    if (!isTouchLoad) return;
    // The load itself is not cancelled. When it completes, onRewardedVideoAdLoaded finds the flag
    // down and leaves the video ready for the next request.
    isTouchLoad = false;
    requestOpen_ = false;
    callback = nullptr;
    engine().log().Debug("Developer video request dropped: its screen is gone");
}

void vidoeScenes::onRewardedVideoAdLoaded(const std::string&) {
    if (isTouchLoad) {
        // Lowered before Show, so one request leads to at most one showing, however many loads
        // complete afterwards.
        isTouchLoad = false;
        if (isReady()) Show();
    }
    engine().log().Debug("Developer onRewardedVideoAdLoaded------");
}

// Starts no new load. A load that failed with no request waiting must leave requestOpen_ alone,
// because the flag may belong to a video that is already showing.
void vidoeScenes::onRewardedVideoAdFailed(const std::string&, const bb::sdk::AdError& error) {
    // The load a request waits for failed: nothing will show for it.
    if (isTouchLoad) {
        isTouchLoad = false;
        requestOpen_ = false;
    }
    engine().log().Debug("Developer onRewardedVideoAdLoadFail------:code" + error.code + "--message:" + error.message);
}

void vidoeScenes::onRewardedVideoAdPlayStart(const std::string&) {
    engine().log().Debug("Developer onRewardedVideoAdPlayStart------");
}

void vidoeScenes::onRewardedVideoAdPlayEnd(const std::string&) {
    engine().log().Debug("Developer onRewardedVideoAdPlayEnd------");
}

void vidoeScenes::onRewardedVideoAdPlayFailed(const std::string&, const bb::sdk::AdError& error) {
    // The request ends without its reward: the stored handler is not run here.
    requestOpen_ = false;
    loadVideo();
    engine().log().Debug("Developer onRewardedVideoAdPlayFail------code:" + error.code + "---message:" + error.message);
}

void vidoeScenes::onRewardedVideoAdPlayClicked(const std::string&) {
    engine().log().Debug("Developer onRewardVideoAdPlayClicked------");
}

void vidoeScenes::onRewardedVideoAdClosed(const std::string&, bool isReward) {
    // isReward is just logged; the handler runs from onReward, so a close alone grants nothing.
    engine().log().Debug(std::string("Developer onRewardedVideoAdPlayClosed------isReward:") + TrueFalse(isReward));
    requestOpen_ = false;
    loadVideo();
}

void vidoeScenes::onReward(const std::string&) {
    StatScenes::Instance()->ShowCharge("视频");
    StatScenes::event_custom("视频", "激励成功", "1");
    // Cleared before the handler runs, so code called from the handler sees RequestOpen() as
    // false.
    requestOpen_ = false;
    // Empty after ForgetPending or when the request brought no handler.
    if (callback) callback();
    engine().log().Debug("Developer onReward------");
}

// Listener: every event goes to the game loop and finds the wrapper there.
void VideoCallbackListener::OnVideoLoaded(const std::string& p) {
    AdEventQueue::PostTo<vidoeScenes>(inbox_, [p](vidoeScenes& w) { w.onRewardedVideoAdLoaded(p); });
}
void VideoCallbackListener::OnVideoLoadFail(const std::string& p, const bb::sdk::AdError& e) {
    // Placement and error are copied into the lambda, which can run after the SDK's references
    // have gone.
    AdEventQueue::PostTo<vidoeScenes>(inbox_, [p, e](vidoeScenes& w) { w.onRewardedVideoAdFailed(p, e); });
}
void VideoCallbackListener::OnVideoPlayStart(const std::string& p) {
    AdEventQueue::PostTo<vidoeScenes>(inbox_, [p](vidoeScenes& w) { w.onRewardedVideoAdPlayStart(p); });
}
void VideoCallbackListener::OnVideoPlayEnd(const std::string& p) {
    AdEventQueue::PostTo<vidoeScenes>(inbox_, [p](vidoeScenes& w) { w.onRewardedVideoAdPlayEnd(p); });
}
void VideoCallbackListener::OnVideoPlayFail(const std::string& p, const bb::sdk::AdError& e) {
    AdEventQueue::PostTo<vidoeScenes>(inbox_, [p, e](vidoeScenes& w) { w.onRewardedVideoAdPlayFailed(p, e); });
}
void VideoCallbackListener::OnVideoClick(const std::string& p) {
    AdEventQueue::PostTo<vidoeScenes>(inbox_, [p](vidoeScenes& w) { w.onRewardedVideoAdPlayClicked(p); });
}
void VideoCallbackListener::OnVideoClosed(const std::string& p, bool rewarded) {
    AdEventQueue::PostTo<vidoeScenes>(inbox_,
                                      [p, rewarded](vidoeScenes& w) { w.onRewardedVideoAdClosed(p, rewarded); });
}
void VideoCallbackListener::OnReward(const std::string& p) {
    AdEventQueue::PostTo<vidoeScenes>(inbox_, [p](vidoeScenes& w) { w.onReward(p); });
}
