#pragma once
#include "engine/core/Random.h"
#include "engine/core/System.h"
#include "sdk/ads/AdListeners.h"
#include "sdk/ads/AdSdkSettings.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bb::sdk {

// The advertising SDK stand-in. Calls return at once; every answer comes later through a listener,
// on the SDK's own event thread, after a delay drawn from its settings. Its randomness is its own
// generator, seeded from the game seed but apart from the game's generator: its draws happen on
// requests from either thread and must not shift the match's draws.
//
// A System only so the engine owns it (and joins its thread before the world goes); the host finds it
// with engine.GetSystem<AdSdk>().
class AdSdk : public bb::System {
public:
    static constexpr int kConsentPersonalized = 0;
    static constexpr int kConsentNonpersonalized = 1;
    static constexpr int kConsentUnknown = 2;
    static constexpr int kLocationInEu = 1;
    static constexpr int kLocationOutOfEu = 2;
    enum class BannerPosition { Top, Bottom };
    using Extras = std::map<std::string, std::string>;

    // Who delivers the answers: the SDK's own event thread, or the caller of SyncTo (where threads
    // cannot start, as in a browser page without cross-origin isolation). Both deliver the same
    // events in the same order: by due time, then by the order they were posted.
    enum class Delivery { Thread, Caller };
#ifdef __EMSCRIPTEN__
    static constexpr Delivery kPlatformDelivery = Delivery::Caller;
#else
    static constexpr Delivery kPlatformDelivery = Delivery::Thread;
#endif

    // gameClock is read when settings.clock is Game; the host then calls SyncTo every step.
    AdSdk(AdSdkSettings settings, uint64_t gameSeed, std::function<double()> gameClock = {},
          Delivery delivery = kPlatformDelivery);
    ~AdSdk() override;
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;

    static uint64_t DeriveSeed(uint64_t gameSeed);
    const AdSdkSettings& Settings() const {
        return settings_;
    }

    // Start-up.
    void SetChannel(const std::string& channel);
    void SetDebugLog(bool on);
    int ConsentLevel() const;
    bool IsEuTraffic() const;
    void RequestUserLocation(std::shared_ptr<LocationListener> listener);
    void ShowConsentDialog();
    void Init(const std::string& appId, const std::string& appKey, std::shared_ptr<InitListener> listener);
    bool IsInitialised() const;

    // Loads asked for before initialisation has succeeded wait for it, then start; after a failed
    // initialisation they are dropped.
    void SetInterstitialListener(std::shared_ptr<InterstitialListener> listener);
    bool InterstitialReady(const std::string& placement) const;
    void LoadInterstitial(const std::string& placement, const Extras& extras);
    void ShowInterstitial(const std::string& placement);

    void SetVideoListener(std::shared_ptr<RewardedVideoListener> listener);
    bool VideoReady(const std::string& placement) const;
    void LoadVideo(const std::string& placement, const Extras& extras);
    void ShowVideo(const std::string& placement);

    void SetBannerListener(std::shared_ptr<BannerListener> listener);
    void LoadBanner(const std::string& placement, const Extras& extras);
    void ShowBanner(const std::string& placement, BannerPosition position);
    void ReshowBanner(const std::string& placement);
    void HideBanner(const std::string& placement);
    void CleanBanner(const std::string& placement);

    // Game clock: lets the SDK's time reach `now` and waits until every answer due by then has been
    // delivered to its listener. Returns at once in the Real clock. With Caller delivery it delivers
    // those answers itself, on the calling thread (in the Real clock, those due by the wall clock).
    void SyncTo(double now);
    // Events waiting to be delivered.
    size_t PendingEvents() const;

    // What the player would see, for tests and tools.
    struct BannerState {
        bool loaded = false;
        bool visible = false;
        BannerPosition position = BannerPosition::Bottom;
        Extras extras;
    };
    BannerState Banner(const std::string& placement) const;
    // Where the banner shows, when it is loaded and shown: what the game's overlay asks every frame,
    // without a copy of the extras.
    std::optional<BannerPosition> ShownBanner(const std::string& placement) const;
    struct Counters {
        int loadsStarted = 0;
        int interstitialsShown = 0;
        int videosShown = 0;
        int rewards = 0;
        int consentDialogs = 0;
        int initCalls = 0;
    };
    Counters Stats() const;
    std::string Channel() const;

    // The full-screen ad the viewer has in front of the game, as the SDK's own ad screen shows it:
    // from the show until its close. A host draws it and passes the viewer's close button on.
    enum class AdKind { Interstitial, Video };
    struct ScreenAd {
        AdKind kind = AdKind::Video;
        std::string placement;
        double startsAt = 0; // on the SDK's clock; the ad is up from then
        double length = 0;   // seconds it plays; a video rewards only when played to the end
    };
    std::optional<ScreenAd> OnScreen() const;
    // The viewer closes the ad on screen. A video closed before its end reports its close without a
    // reward (the pending end and reward never come); a finished one closes as it would anyway.
    void CloseOnScreen();
    // The SDK's clock: game time in the Game clock, seconds since start in the Real one.
    double Clock() const;

private:
    enum class Kind { Interstitial, Video, Banner };
    struct Listeners {
        std::shared_ptr<InitListener> init;
        std::shared_ptr<LocationListener> location;
        std::shared_ptr<InterstitialListener> interstitial;
        std::shared_ptr<RewardedVideoListener> video;
        std::shared_ptr<BannerListener> banner;
    };
    struct Event {
        double due;
        uint64_t order;
        std::function<bool()> apply;                   // state change, under the lock; false voids it
        std::function<void(const Listeners&)> deliver; // listener call, outside the lock
    };
    struct Later {
        bool operator()(const Event& a, const Event& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    struct Slot {
        bool loading = false;
        bool ready = false;
        bool showing = false;
        bool visible = false;
        BannerPosition position = BannerPosition::Bottom;
        uint64_t generation = 0; // bumped by a clean: answers for an older banner are void
        uint64_t showId = 0;     // bumped by every show, hide and clean: ends the older refresh chain
        Extras extras;
    };

    double NowLocked() const;
    void Post(double due, std::function<bool()> apply, std::function<void(const Listeners&)> deliver);
    double Latency();
    bool Chance(double p);
    void Load(Kind kind, const std::string& placement, const Extras& extras);
    void StartLoadLocked(Kind kind, const std::string& placement, const Extras& extras, double at);
    void BannerShownLocked(const std::string& placement, Slot& slot, double at);
    void ScheduleRefreshLocked(const std::string& placement, uint64_t showId, double at);
    Slot& SlotLocked(Kind kind, const std::string& placement);
    void Run();
    // Pops the next event, applies it and calls its listener with the lock released.
    void DeliverNext(std::unique_lock<std::mutex>& lock);
    // Caller delivery: every event due by the SDK's clock.
    void DeliverDue();

    const AdSdkSettings settings_;
    std::function<double()> gameClock_;
    const Delivery delivery_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();

    mutable std::mutex mutex_;
    std::condition_variable wake_;    // the event thread: new event or clock moved
    std::condition_variable settled_; // SyncTo: nothing more due
    std::priority_queue<Event, std::vector<Event>, Later> events_;
    Listeners listeners_;
    std::map<std::pair<Kind, std::string>, Slot> slots_;
    std::vector<std::tuple<Kind, std::string, Extras>> heldLoads_;
    bb::Random random_;
    std::optional<ScreenAd> screen_;
    uint64_t screenId_ = 0;             // the show on screen_
    std::set<uint64_t> closedByViewer_; // shows whose later events are void
    Counters counters_;
    std::string channel_;
    double clock_ = 0; // game clock as last published
    uint64_t nextOrder_ = 0;
    int consent_;
    bool initStarted_ = false;
    bool initialised_ = false;
    bool initFailed_ = false;
    bool delivering_ = false;
    bool debugLog_ = true;
    bool stop_ = false;
    std::thread thread_; // last: starts after every field above exists
};

} // namespace bb::sdk
