/*
 * Simulates an ad network in-process: requests become timed events on one queue, and fills,
 * failures, clicks and early closes are random draws. A request takes mutex_, changes state and
 * posts its events; DeliverNext later pops them one by one, running the state change under the
 * lock and the listener call outside it. Either the thread in Run or the caller of SyncTo drives
 * that. Cancelling never takes an event off the queue: a show is marked closed or a slot's number
 * is bumped, and the event voids itself when it comes due. The usual order is listeners, Init,
 * load, then show once the placement is ready.
 */
#include "sdk/ads/AdSdk.h"

#include <algorithm>

namespace bb::sdk {

namespace {

constexpr double kShowDelay = 0.2;     // show call -> the ad is on screen
constexpr double kCloseDelay = 0.5;    // end of the ad -> the viewer taps close
constexpr double kQuickAnswer = 0.05;  // answers that need no network
constexpr double kHeldLoadDelay = 0.1; // a load held for initialisation starts this long after it

// Accepts lowercase digits only, and an empty range passes, so both callers check the length
// first; from must not exceed the size.
bool IsHex(const std::string& s, size_t from) {
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
// One letter a to z, then 13 hex digits; the first letter need not be a hex digit itself.
bool ValidAppId(const std::string& id) {
    return id.size() == 14 && id[0] >= 'a' && id[0] <= 'z' && IsHex(id, 1);
}
bool ValidAppKey(const std::string& key) {
    return key.size() == 32 && IsHex(key, 0);
}

// The splitmix64 mixing step. Unsigned overflow wraps by design, and each operation can be
// inverted, so two different inputs never give the same result.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

// Deterministic, so a replay with the same game seed and the same requests draws the same ad
// outcomes.
uint64_t AdSdk::DeriveSeed(uint64_t gameSeed) {
    return SplitMix(gameSeed ^ 0x61645F73646B5F31ull);
}

// consent_ reads settings_, not the parameter, which has already been moved from; this relies on
// settings_ being declared before consent_.
AdSdk::AdSdk(AdSdkSettings settings, uint64_t gameSeed, std::function<double()> gameClock, Delivery delivery)
    : settings_(std::move(settings)), gameClock_(std::move(gameClock)), delivery_(delivery),
      random_(DeriveSeed(gameSeed)), consent_(settings_.consent) {
    // Start from the game's present time, so that delays count from now and not from zero. No lock
    // is needed, as the event thread does not exist yet.
    if (settings_.clock == AdSdkSettings::Clock::Game && gameClock_) clock_ = gameClock_();
    if (delivery_ == Delivery::Thread) thread_ = std::thread([this] { Run(); });
}

// Events still queued are dropped without reaching their listeners. With thread delivery this must
// not run inside a listener, because the event thread cannot join itself.
AdSdk::~AdSdk() {
    {
        // Setting stop_ under the lock keeps Run from testing it, missing the change and then
        // sleeping through the notify. The lock must be released again before the join, since Run
        // needs it to leave its wait.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    settled_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// The caller holds mutex_, which guards clock_. In the Game clock time stands still between SyncTo
// calls; in the Real clock it is seconds since construction, immune to changes of the system time.
double AdSdk::NowLocked() const {
    if (settings_.clock == AdSdkSettings::Clock::Game) return clock_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// The caller holds mutex_. The growing order number keeps events with equal due times in posting
// order, which the heap alone would not. Either function may be null: no apply means the event
// always counts, no deliver means it only changes state.
void AdSdk::Post(double due, std::function<bool()> apply, std::function<void(const Listeners&)> deliver) {
    events_.push(Event{due, nextOrder_++, std::move(apply), std::move(deliver)});
    wake_.notify_one();
}

double AdSdk::Latency() {
    return random_.Range(static_cast<float>(settings_.latencyMin), static_cast<float>(settings_.latencyMax));
}

bool AdSdk::Chance(double p) {
    // Always one draw, so the sequence of draws does not depend on the rates.
    const bool hit = random_.Range(0.0f, 1.0f) < p;
    // A rate of 1 must be certain even if the draw came out at exactly 1.0, where the comparison
    // above is false.
    return p >= 1.0 || hit;
}

// Event thread loop. Every wait is followed by a fresh look at the queue, because a wake-up may be
// spurious or come from a new event that is due before the one waited for.
void AdSdk::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (events_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const double due = events_.top().due;
        if (due > NowLocked()) {
            if (settings_.clock == AdSdkSettings::Clock::Real) {
                // Sleeps until the head is due, unless Post wakes it earlier. The due time in
                // seconds is turned back into a point on the steady clock, counted from started_.
                wake_.wait_until(lock, started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(due)));
            } else {
                wake_.wait(lock); // SyncTo moves the clock
            }
            continue;
        }
        DeliverNext(lock);
        // Told after each event, not only the last: SyncTo tests its whole condition again and
        // goes back to sleep if more is due.
        settled_.notify_all();
    }
}

// Enters and returns with the lock held. An apply function runs under it, so it may call Post or
// the Locked helpers but no public method that locks mutex_, which is not recursive.
void AdSdk::DeliverNext(std::unique_lock<std::mutex>& lock) {
    Event event = events_.top();
    // Popped before apply runs, since apply may post further events and so change the head of the
    // queue.
    events_.pop();
    const bool live = !event.apply || event.apply();
    if (live && event.deliver) {
        // The copied shared pointers keep the listeners alive during the call even if another
        // thread replaces them meanwhile. With the lock released, a listener may call load and
        // show methods; delivering_ tells SyncTo that the queue is not settled yet.
        const Listeners snapshot = listeners_;
        delivering_ = true;
        lock.unlock();
        event.deliver(snapshot);
        lock.lock();
        delivering_ = false;
    }
}

void AdSdk::DeliverDue() {
    std::unique_lock lock(mutex_);
    // A listener calling back into the SDK from a delivery posts events: they come in this loop
    // too when due, as the event thread would deliver them.
    if (delivering_) return;
    // The clock and the head are read anew each round, so events that a listener has just posted
    // are included if they are due as well.
    while (!stop_ && !events_.empty() && events_.top().due <= NowLocked())
        DeliverNext(lock);
}

// With thread delivery in the Game clock, call this from outside the listeners: it waits for
// delivering_ to fall, which happens only after the running listener returns.
void AdSdk::SyncTo(double now) {
    if (delivery_ == Delivery::Caller) {
        if (settings_.clock == AdSdkSettings::Clock::Game) {
            std::lock_guard lock(mutex_);
            // Time never runs backwards: after SyncTo(5.0), SyncTo(4.0) leaves the clock at 5.0.
            // The lock ends with this block because DeliverDue takes it again.
            clock_ = std::max(clock_, now);
        }
        DeliverDue();
        return;
    }
    if (settings_.clock != AdSdkSettings::Clock::Game) return;
    std::unique_lock lock(mutex_);
    clock_ = std::max(clock_, now);
    const auto settled = [this] { return stop_ || (!delivering_ && (events_.empty() || events_.top().due > clock_)); };
    // Most steps have nothing due: the event thread sleeps on until a post or a due time wakes it.
    if (settled()) return;
    // In the Game clock the event thread sleeps without a timeout, so it must be woken to see the
    // new time.
    wake_.notify_one();
    settled_.wait(lock, settled);
}

// Includes events that will turn out void or that only change state; one being delivered has
// already left the queue.
size_t AdSdk::PendingEvents() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

// Start-up ----------------------------------------------------------------------------------------

void AdSdk::SetChannel(const std::string& channel) {
    std::lock_guard lock(mutex_);
    channel_ = channel;
}

std::string AdSdk::Channel() const {
    std::lock_guard lock(mutex_);
    return channel_;
}

void AdSdk::SetDebugLog(bool on) {
    std::lock_guard lock(mutex_);
    debugLog_ = on;
}

int AdSdk::ConsentLevel() const {
    std::lock_guard lock(mutex_);
    return consent_;
}

// Needs no lock, as settings_ is const after construction.
bool AdSdk::IsEuTraffic() const {
    return settings_.euTraffic;
}

// Works without Init. The listener is looked up at delivery, so if a second request replaces it
// before the first answer arrives, both answers go to the new one.
void AdSdk::RequestUserLocation(std::shared_ptr<LocationListener> listener) {
    std::lock_guard lock(mutex_);
    listeners_.location = std::move(listener);
    const int location = settings_.euUser ? kLocationInEu : kLocationOutOfEu;
    Post(NowLocked() + Latency(), nullptr, [location](const Listeners& l) {
        if (l.location) l.location->OnUserLocation(location);
    });
}

void AdSdk::ShowConsentDialog() {
    std::lock_guard lock(mutex_);
    ++counters_.consentDialogs;
    // The stand-in's viewer agrees after reading for a second.
    Post(
        NowLocked() + 1.0,
        [this] {
            // Until this runs, ConsentLevel reports the old value. Returning false ends the event
            // here, as no listener is told.
            consent_ = kConsentPersonalized;
            return false;
        },
        nullptr);
}

void AdSdk::Init(const std::string& appId, const std::string& appKey, std::shared_ptr<InitListener> listener) {
    std::lock_guard lock(mutex_);
    ++counters_.initCalls;
    listeners_.init = std::move(listener);
    // A repeated call only swaps the listener; if the first answer is still pending, the new
    // listener receives it.
    if (initStarted_) return; // the first call decides
    initStarted_ = true;
    // The messages never carry the key: it is a secret and listeners log what they get.
    std::string failure;
    if (!ValidAppId(appId))
        failure = "invalid app id";
    else if (!ValidAppKey(appKey))
        failure = "invalid app key";
    else if (settings_.initFail)
        failure = "network unavailable";
    const double at = NowLocked() + settings_.initLatency;
    Post(
        at,
        [this, ok = failure.empty(), at] {
            if (ok) {
                initialised_ = true;
                // Held loads count from the due time of the initialisation, not from when it was
                // handled: due at 2.0, they start at 2.1 and answer one latency later. Two held
                // loads for one placement become one request, because the first marks the slot as
                // loading.
                for (auto& [kind, placement, extras] : heldLoads_)
                    StartLoadLocked(kind, placement, extras, at + kHeldLoadDelay);
            } else {
                initFailed_ = true;
            }
            heldLoads_.clear();
            return true;
        },
        [failure](const Listeners& l) {
            if (!l.init) return;
            if (failure.empty())
                l.init->OnInitSuccess();
            else
                l.init->OnInitFail(failure);
        });
}

bool AdSdk::IsInitialised() const {
    std::lock_guard lock(mutex_);
    return initialised_;
}

// Loading -----------------------------------------------------------------------------------------

AdSdk::Slot& AdSdk::SlotLocked(Kind kind, const std::string& placement) {
    // Creates an empty slot on first use. Kind is part of the key, so a banner and a video with
    // the same placement name stay apart. Slots are never erased, so the reference stays valid
    // when others are added.
    return slots_[{kind, placement}];
}

// The caller holds mutex_. Only a banner clean changes the generation, so interstitial and video
// answers always match their slot.
void AdSdk::StartLoadLocked(Kind kind, const std::string& placement, const Extras& extras, double at) {
    Slot& slot = SlotLocked(kind, placement);
    // Stored before the in-flight check, so a second banner load still updates the extras although
    // it starts no request.
    if (kind == Kind::Banner) slot.extras = extras;
    if (slot.loading) return; // one request in flight per placement; its answer serves both
    ++counters_.loadsStarted;
    // An interstitial or video that is already loaded is confirmed after 0.05 s without any draw:
    // asked at 10.0, answered at 10.05. A banner always fetches a new ad.
    const bool cached = slot.ready && kind != Kind::Banner;
    AdError error;
    if (!cached) {
        // Both draws are made before either is used, so a missing fill does not shift later draws.
        // When both go wrong, no fill is what gets reported.
        const bool filled = Chance(settings_.fillRate);
        const bool failed = Chance(settings_.loadFailRate);
        if (!filled)
            error = {"4001", "no fill"};
        else if (failed)
            error = {"4002", "network error"};
    }
    const bool ok = error.code.empty();
    const uint64_t generation = slot.generation;
    slot.loading = true;
    Post(
        at + (cached ? kQuickAnswer : Latency()),
        [this, kind, placement, ok, generation] {
            Slot& s = SlotLocked(kind, placement);
            // Leaves loading alone here, since after a clean that flag may belong to a newer
            // request.
            if (s.generation != generation) return false; // cleaned meanwhile
            s.loading = false;
            // A failed load does not clear ready: a banner loaded earlier can still be shown.
            if (ok) s.ready = true;
            return true;
        },
        [kind, placement, ok, error](const Listeners& l) {
            switch (kind) {
            case Kind::Interstitial:
                if (!l.interstitial) return;
                if (ok)
                    l.interstitial->OnInterstitialLoaded(placement);
                else
                    l.interstitial->OnInterstitialLoadFail(placement, error);
                break;
            case Kind::Video:
                if (!l.video) return;
                if (ok)
                    l.video->OnVideoLoaded(placement);
                else
                    l.video->OnVideoLoadFail(placement, error);
                break;
            case Kind::Banner:
                if (!l.banner) return;
                if (ok)
                    l.banner->OnBannerLoaded(placement);
                else
                    l.banner->OnBannerLoadFail(placement, error);
                break;
            }
        });
}

// Calls made before Init are held as well, since only a finished initialisation sets either flag.
// After a failed one the answer is an error 0.05 s later, and no slot is touched.
void AdSdk::Load(Kind kind, const std::string& placement, const Extras& extras) {
    std::lock_guard lock(mutex_);
    if (initialised_) {
        StartLoadLocked(kind, placement, extras, NowLocked());
    } else if (!initFailed_) {
        heldLoads_.emplace_back(kind, placement, extras);
    } else {
        const AdError error{"1001", "SDK not initialised"};
        Post(NowLocked() + kQuickAnswer, nullptr, [kind, placement, error](const Listeners& l) {
            if (kind == Kind::Interstitial && l.interstitial) l.interstitial->OnInterstitialLoadFail(placement, error);
            if (kind == Kind::Video && l.video) l.video->OnVideoLoadFail(placement, error);
            if (kind == Kind::Banner && l.banner) l.banner->OnBannerLoadFail(placement, error);
        });
    }
}

void AdSdk::LoadInterstitial(const std::string& placement, const Extras& extras) {
    Load(Kind::Interstitial, placement, extras);
}
void AdSdk::LoadVideo(const std::string& placement, const Extras& extras) {
    Load(Kind::Video, placement, extras);
}
void AdSdk::LoadBanner(const std::string& placement, const Extras& extras) {
    Load(Kind::Banner, placement, extras);
}

// Interstitials -----------------------------------------------------------------------------------

void AdSdk::SetInterstitialListener(std::shared_ptr<InterstitialListener> listener) {
    std::lock_guard lock(mutex_);
    listeners_.interstitial = std::move(listener);
}

bool AdSdk::InterstitialReady(const std::string& placement) const {
    std::lock_guard lock(mutex_);
    // Uses find because operator[] would create a slot, which a const query cannot do.
    auto it = slots_.find({Kind::Interstitial, placement});
    return initialised_ && it != slots_.end() && it->second.ready;
}

void AdSdk::ShowInterstitial(const std::string& placement) {
    std::lock_guard lock(mutex_);
    Slot& slot = SlotLocked(Kind::Interstitial, placement);
    const double now = NowLocked();
    // Wraps a call on the listener into a delivery that does nothing when no listener is
    // registered.
    auto on = [](auto call) {
        return [call](const Listeners& l) {
            if (l.interstitial) call(*l.interstitial);
        };
    };
    if (!initialised_ || !slot.ready) {
        Post(now + kQuickAnswer, nullptr,
             on([placement](InterstitialListener& l) { l.OnInterstitialFailedToShow(placement); }));
        return;
    }
    // One load pays for one show; the placement must be loaded again before the next.
    slot.ready = false;
    ++counters_.interstitialsShown;
    const bool fail = Chance(settings_.playFailRate);
    const bool click = Chance(settings_.clickRate);
    // With an interstitialLength of 5, a show at 10.0 is up at 10.2, may be clicked at 12.7, ends
    // at 15.2 and closes at 15.7. A failing one reports the error at 10.7 and closes at 11.2.
    const double t0 = now + kShowDelay, length = settings_.interstitialLength;
    // The id ties the events below to this show, so that CloseOnScreen can void them without
    // searching the queue.
    const uint64_t id = ++screenId_;
    screen_ = ScreenAd{AdKind::Interstitial, placement, t0, fail ? 0.5 : length};
    auto current = [this, id] { return !closedByViewer_.count(id); };
    auto closing = [this, id] {
        if (closedByViewer_.count(id)) return false;
        // Clears the screen only if it still holds this show; a later one may have replaced it.
        if (screenId_ == id) screen_.reset();
        return true;
    };
    Post(t0, nullptr, on([placement](InterstitialListener& l) { l.OnInterstitialShow(placement); }));
    Post(t0 + 0.01, nullptr, on([placement](InterstitialListener& l) { l.OnInterstitialVideoStart(placement); }));
    if (fail) {
        Post(t0 + 0.5, current, on([placement](InterstitialListener& l) {
                 l.OnInterstitialVideoFail(placement, {"3001", "video playback error"});
             }));
        Post(t0 + 0.5 + kCloseDelay, closing,
             on([placement](InterstitialListener& l) { l.OnInterstitialClose(placement); }));
        return;
    }
    if (click)
        Post(t0 + length / 2, current, on([placement](InterstitialListener& l) { l.OnInterstitialClick(placement); }));
    Post(t0 + length, current, on([placement](InterstitialListener& l) { l.OnInterstitialVideoEnd(placement); }));
    Post(t0 + length + kCloseDelay, closing,
         on([placement](InterstitialListener& l) { l.OnInterstitialClose(placement); }));
}

// Rewarded videos ---------------------------------------------------------------------------------

void AdSdk::SetVideoListener(std::shared_ptr<RewardedVideoListener> listener) {
    std::lock_guard lock(mutex_);
    listeners_.video = std::move(listener);
}

bool AdSdk::VideoReady(const std::string& placement) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find({Kind::Video, placement});
    return initialised_ && it != slots_.end() && it->second.ready;
}

void AdSdk::ShowVideo(const std::string& placement) {
    std::lock_guard lock(mutex_);
    Slot& slot = SlotLocked(Kind::Video, placement);
    const double now = NowLocked();
    auto on = [](auto call) {
        return [call](const Listeners& l) {
            if (l.video) call(*l.video);
        };
    };
    if (!initialised_ || !slot.ready) {
        Post(now + kQuickAnswer, nullptr, on([placement](RewardedVideoListener& l) {
                 l.OnVideoPlayFail(placement, {"2002", "no ad ready to show"});
             }));
        return;
    }
    slot.ready = false;
    ++counters_.videosShown;
    // All four draws are made before any branch, so every video that starts uses up the same
    // number whatever its outcome.
    const bool fail = Chance(settings_.playFailRate);
    const bool early = Chance(settings_.closeEarlyRate);
    const bool click = Chance(settings_.clickRate);
    const double watched = random_.Range(0.2f, 0.7f);
    const double t0 = now + kShowDelay, length = settings_.videoLength;
    // A failing video never takes the screen: it gets no id, and its only answer is the play
    // failure.
    if (fail) {
        Post(t0, nullptr, on([placement](RewardedVideoListener& l) {
                 l.OnVideoPlayFail(placement, {"3001", "video playback error"});
             }));
        return;
    }
    const uint64_t id = ++screenId_;
    screen_ = ScreenAd{AdKind::Video, placement, t0, length};
    auto current = [this, id] { return !closedByViewer_.count(id); };
    auto closing = [this, id] {
        if (closedByViewer_.count(id)) return false;
        if (screenId_ == id) screen_.reset();
        return true;
    };
    Post(t0, nullptr, on([placement](RewardedVideoListener& l) { l.OnVideoPlayStart(placement); }));
    if (click) Post(t0 + length / 3, current, on([placement](RewardedVideoListener& l) { l.OnVideoClick(placement); }));
    if (early) {
        // With a videoLength of 30 and watched at 0.5, a show at 10.0 starts at 10.2 and closes at
        // 25.2 with rewarded false. Neither the end nor the reward is posted.
        Post(t0 + length * watched, closing,
             on([placement](RewardedVideoListener& l) { l.OnVideoClosed(placement, false); }));
        return;
    }
    Post(t0 + length, current, on([placement](RewardedVideoListener& l) { l.OnVideoPlayEnd(placement); }));
    // Comes between the end and the close: with a length of 30 and a show at 10.0, the end is at
    // 40.2, the reward at 40.21 and the close at 40.7. The reward is counted only when it is
    // really granted, so a video the viewer closed early adds nothing.
    Post(
        t0 + length + 0.01,
        [this, id] {
            if (closedByViewer_.count(id)) return false;
            ++counters_.rewards;
            return true;
        },
        on([placement](RewardedVideoListener& l) { l.OnReward(placement); }));
    Post(t0 + length + kCloseDelay, closing,
         on([placement](RewardedVideoListener& l) { l.OnVideoClosed(placement, true); }));
}

// Filled from the show call on, so startsAt may still lie up to 0.2 s ahead; compare it with
// Clock().
std::optional<AdSdk::ScreenAd> AdSdk::OnScreen() const {
    std::lock_guard lock(mutex_);
    return screen_;
}

double AdSdk::Clock() const {
    std::lock_guard lock(mutex_);
    return NowLocked();
}

void AdSdk::CloseOnScreen() {
    std::lock_guard lock(mutex_);
    if (!screen_) return;
    const double now = NowLocked();
    // A copy, because screen_ is reset below while the placement is still needed.
    const ScreenAd ad = *screen_;
    // Played to the end: its own close is already on the way.
    if (ad.kind == AdKind::Video && now >= ad.startsAt + ad.length) return;
    // From here the show's own pending close is void, and the one posted below takes its place, so
    // the listener hears of one close. For a video up at 10.2 with a length of 30, closing at 20.0
    // reports it at 20.05 without a reward, while closing at 40.3 returns above and leaves the
    // close due at 40.7.
    closedByViewer_.insert(screenId_);
    screen_.reset();
    const std::string placement = ad.placement;
    if (ad.kind == AdKind::Video) {
        Post(now + kQuickAnswer, nullptr, [placement](const Listeners& l) {
            if (l.video) l.video->OnVideoClosed(placement, false);
        });
    } else {
        Post(now + kQuickAnswer, nullptr, [placement](const Listeners& l) {
            if (l.interstitial) l.interstitial->OnInterstitialClose(placement);
        });
    }
}

// Banners -----------------------------------------------------------------------------------------

void AdSdk::SetBannerListener(std::shared_ptr<BannerListener> listener) {
    std::lock_guard lock(mutex_);
    listeners_.banner = std::move(listener);
}

// The caller holds mutex_, and slot must be the banner slot of this placement. The new showId goes
// into each event, so hiding the banner within 0.3 s means no impression is reported.
void AdSdk::BannerShownLocked(const std::string& placement, Slot& slot, double at) {
    slot.visible = true;
    const uint64_t showId = ++slot.showId;
    Post(
        at + 0.3, [this, placement, showId] { return SlotLocked(Kind::Banner, placement).showId == showId; },
        [placement](const Listeners& l) {
            if (l.banner) l.banner->OnBannerImpress(placement);
        });
    if (Chance(settings_.clickRate))
        Post(
            at + 2.0, [this, placement, showId] { return SlotLocked(Kind::Banner, placement).showId == showId; },
            [placement](const Listeners& l) {
                if (l.banner) l.banner->OnBannerClick(placement);
            });
    ScheduleRefreshLocked(placement, showId, at);
}

void AdSdk::ScheduleRefreshLocked(const std::string& placement, uint64_t showId, double at) {
    // Also keeps a zero interval from posting events that are due at once without end.
    if (settings_.bannerRefresh <= 0) return;
    const double due = at + settings_.bannerRefresh;
    // Apply and deliver are separate functions, and the event is copied when popped; the shared
    // flag carries the outcome drawn in the first to the second.
    auto failed = std::make_shared<bool>(false);
    Post(
        due,
        [this, placement, showId, due, failed] {
            if (SlotLocked(Kind::Banner, placement).showId != showId) return false; // hidden, shown anew or cleaned
            *failed = Chance(settings_.loadFailRate);
            // Posts the next refresh from this one's due time, so late handling adds no drift:
            // with an interval of 30, a show at 10 refreshes at 40, 70 and 100. A failed refresh
            // keeps the chain going and the banner up.
            ScheduleRefreshLocked(placement, showId, due);
            return true;
        },
        [placement, failed](const Listeners& l) {
            if (!l.banner) return;
            if (*failed) {
                l.banner->OnBannerAutoRefreshFail(placement, {"4002", "network error"});
            } else {
                l.banner->OnBannerAutoRefresh(placement);
                l.banner->OnBannerImpress(placement);
            }
        });
}

void AdSdk::ShowBanner(const std::string& placement, BannerPosition position) {
    std::lock_guard lock(mutex_);
    Slot& slot = SlotLocked(Kind::Banner, placement);
    if (!slot.ready) return; // nothing loaded, nothing to show
    // Set even when the banner is already visible: it then moves without counting as a new show,
    // and its refresh chain runs on.
    slot.position = position;
    if (!slot.visible) BannerShownLocked(placement, slot, NowLocked());
}

// Shows the banner again where it last was, or at the bottom if no position was ever set.
void AdSdk::ReshowBanner(const std::string& placement) {
    std::lock_guard lock(mutex_);
    Slot& slot = SlotLocked(Kind::Banner, placement);
    if (slot.ready && !slot.visible) BannerShownLocked(placement, slot, NowLocked());
}

// The slot stays ready, so the banner can come back without a load. The new showId voids its
// pending impression, click and refresh.
void AdSdk::HideBanner(const std::string& placement) {
    std::lock_guard lock(mutex_);
    Slot& slot = SlotLocked(Kind::Banner, placement);
    if (!slot.visible) return;
    slot.visible = false;
    ++slot.showId;
}

// Everything is reset except the two numbers, which continue from their old values. If they
// restarted at zero, an old event could match again. A load sent with generation 0 finds 1 after
// the clean and ends silently, while a new load can start at once because loading is false again.
void AdSdk::CleanBanner(const std::string& placement) {
    std::lock_guard lock(mutex_);
    Slot& slot = SlotLocked(Kind::Banner, placement);
    Slot cleaned;
    cleaned.generation = slot.generation + 1;
    cleaned.showId = slot.showId + 1;
    slot = cleaned;
}

AdSdk::BannerState AdSdk::Banner(const std::string& placement) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find({Kind::Banner, placement});
    // A placement never asked for reads as not loaded and hidden.
    if (it == slots_.end()) return {};
    return BannerState{it->second.ready, it->second.visible, it->second.position, it->second.extras};
}

std::optional<AdSdk::BannerPosition> AdSdk::ShownBanner(const std::string& placement) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find({Kind::Banner, placement});
    if (it == slots_.end() || !it->second.ready || !it->second.visible) return std::nullopt;
    return it->second.position;
}

AdSdk::Counters AdSdk::Stats() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

} // namespace bb::sdk
