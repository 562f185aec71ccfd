/*
 * Checks the ad SDK from outside: requests go in through its methods, and the answers come back
 * later through listeners. Recorder turns each callback into a short text, so a whole exchange can
 * be compared as one list, order included. Host joins a Recorder to an SDK whose clock the test
 * moves by hand, which makes delays exact without waiting. Two tests use the real clock instead
 * and poll until a deadline. The last tests cover how settings are read, checked and layered.
 */
#include "sdk/ads/AdSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using bb::sdk::AdError;
using bb::sdk::AdSdk;
using bb::sdk::AdSdkSettings;

namespace {

const std::string kAppId = "a1b2c3d4e5f6a7";
const std::string kAppKey = "0123456789abcdef0123456789abcdef";
const std::string kVideo = "v0a1b2c3d4e5f6", kInter = "i0a1b2c3d4e5f6", kBanner = "b0a1b2c3d4e5f6";

// Every listener at once; remembers each event as text and the thread it came on.
class Recorder : public bb::sdk::InitListener,
                 public bb::sdk::LocationListener,
                 public bb::sdk::InterstitialListener,
                 public bb::sdk::RewardedVideoListener,
                 public bb::sdk::BannerListener {
public:
    void OnInitSuccess() override { Add("init.success"); }
    void OnInitFail(const std::string& m) override { Add("init.fail:" + m); }
    void OnUserLocation(int l) override { Add("location:" + std::to_string(l)); }
    void OnInterstitialLoaded(const std::string&) override { Add("inter.loaded"); }
    void OnInterstitialLoadFail(const std::string&, const AdError& e) override { Add("inter.loadfail:" + e.message); }
    void OnInterstitialShow(const std::string&) override { Add("inter.show"); }
    void OnInterstitialClose(const std::string&) override { Add("inter.close"); }
    void OnInterstitialVideoStart(const std::string&) override { Add("inter.start"); }
    void OnInterstitialVideoEnd(const std::string&) override { Add("inter.end"); }
    void OnInterstitialVideoFail(const std::string&, const AdError&) override { Add("inter.videofail"); }
    void OnInterstitialFailedToShow(const std::string&) override { Add("inter.failedtoshow"); }
    void OnVideoLoaded(const std::string&) override { Add("video.loaded"); }
    void OnVideoLoadFail(const std::string&, const AdError& e) override { Add("video.loadfail:" + e.message); }
    void OnVideoPlayStart(const std::string&) override { Add("video.start"); }
    void OnVideoPlayEnd(const std::string&) override { Add("video.end"); }
    void OnVideoPlayFail(const std::string&, const AdError& e) override { Add("video.playfail:" + e.message); }
    void OnVideoClosed(const std::string&, bool rewarded) override {
        Add(rewarded ? "video.close:1" : "video.close:0");
    }
    void OnReward(const std::string&) override { Add("video.reward"); }
    void OnBannerLoaded(const std::string&) override { Add("banner.loaded"); }
    void OnBannerLoadFail(const std::string&, const AdError& e) override { Add("banner.loadfail:" + e.message); }
    void OnBannerImpress(const std::string&) override { Add("banner.impress"); }
    void OnBannerAutoRefresh(const std::string&) override { Add("banner.refresh"); }
    void OnBannerAutoRefreshFail(const std::string&, const AdError&) override { Add("banner.refreshfail"); }

    // Returns a copy made under the lock, as the SDK's thread may be adding an event at the same
    // moment.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    // Hands over the events and empties the log in one locked step, so none is lost between
    // reading and clearing and the next check sees only newer ones.
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    // Take leaves this list alone, so it covers the whole run, including the events dropped by
    // InitOk.
    std::vector<std::thread::id> threads;

private:
    void Add(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

// Settings without chance: rates are 1 or 0, and equal latency limits answer a load after 0.5 s.
// Tests change single fields from here, and their Advance times are chosen around these numbers.
AdSdkSettings Quick() {
    AdSdkSettings s;
    s.fillRate = 1;
    s.loadFailRate = s.playFailRate = s.closeEarlyRate = s.clickRate = 0;
    s.latencyMin = s.latencyMax = 0.5;
    s.initLatency = 0.3;
    s.videoLength = 2;
    s.interstitialLength = 1;
    s.bannerRefresh = 0;
    return s;
}

// A host with a game clock it moves by hand.
struct Host {
    explicit Host(AdSdkSettings s, uint64_t seed = 7, AdSdk::Delivery delivery = AdSdk::Delivery::Thread)
        : sdk(s, seed, {}, delivery) {
        sdk.SetVideoListener(rec);
        sdk.SetInterstitialListener(rec);
        sdk.SetBannerListener(rec);
    }
    // Moves the clock in steps of 0.02 s, as a game's frames would, so answers falling due on the
    // way come out in order. The small margin absorbs rounding: twenty steps may add up to
    // slightly less than 0.4, and without it a 21st would run.
    void Advance(double seconds) {
        const double end = now + seconds;
        while (now < end - 1e-9)
            sdk.SyncTo(now += 0.02);
    }
    // Advances 0.4 s, past the 0.3 s of initialisation, and drops init.success, so a test's log
    // starts empty.
    void InitOk() {
        sdk.Init(kAppId, kAppKey, rec);
        Advance(0.4);
        rec->Take();
    }
    // Declared before sdk and therefore destroyed after it, so the listener outlives the SDK that
    // calls it.
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    AdSdk sdk;
    double now = 0;
};

using Events = std::vector<std::string>;

TEST(AdSdk, AnswersComeLaterOnTheSdksOwnThread) {
    Host h(Quick());
    h.sdk.Init(kAppId, kAppKey, h.rec);
    h.sdk.RequestUserLocation(h.rec);
    EXPECT_TRUE(h.rec->Events().empty()) << "no answer inside the call";
    // 0.28 s is just under the 0.3 s initialisation delay. The next advance brings the clock to
    // 0.58 s, when both answers must be out.
    h.Advance(0.28);
    EXPECT_TRUE(h.rec->Events().empty()) << "nothing before its delay";
    h.Advance(0.3);
    EXPECT_EQ(h.rec->Events(), (Events{"init.success", "location:2"}));
    for (auto id : h.rec->threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(h.sdk.IsInitialised());
}

TEST(AdSdk, InitFailuresNameTheCauseButNeverTheKey) {
    struct Case {
        std::string appId, appKey;
        bool forceFail;
        std::string expected;
    };
    // Each refused value differs from a good one in a single way: a capital letter in the id,
    // capitals in the key, or a key of 31 characters instead of 32. The last case has good values
    // and fails on the forced network error.
    const std::vector<Case> cases = {
        {kAppId, kAppKey, false, "init.success"},
        {"A1b2c3d4e5f6a7", kAppKey, false, "init.fail:invalid app id"},
        {kAppId, "0123456789ABCDEF0123456789abcdef", false, "init.fail:invalid app key"},
        {kAppId, kAppKey.substr(1), false, "init.fail:invalid app key"},
        {kAppId, kAppKey, true, "init.fail:network unavailable"},
    };
    for (const auto& c : cases) {
        auto s = Quick();
        s.initFail = c.forceFail;
        Host h(s);
        h.sdk.Init(c.appId, c.appKey, h.rec);
        h.sdk.Init(c.appId, c.appKey, h.rec); // a repeat changes nothing
        h.Advance(1);
        const auto events = h.rec->Events();
        // ASSERT rather than EXPECT, since the next line reads events[0] and needs the list to be
        // non-empty.
        ASSERT_EQ(events, Events{c.expected}) << c.appKey;
        EXPECT_EQ(events[0].find(c.appKey), std::string::npos);
        EXPECT_EQ(h.sdk.IsInitialised(), c.expected == "init.success");
    }
}

TEST(AdSdk, LoadOutcomesFollowTheRates) {
    struct Case {
        double fill, loadFail;
        std::string expected;
        bool ready;
    };
    // In the third case both rates are 1, which shows that a load failure is reported even when an
    // ad would have been there to fill the request.
    for (const Case& c : {Case{1, 0, "video.loaded", true}, Case{0, 0, "video.loadfail:no fill", false},
                          Case{1, 1, "video.loadfail:network error", false}}) {
        auto s = Quick();
        s.fillRate = c.fill;
        s.loadFailRate = c.loadFail;
        Host h(s);
        h.InitOk();
        h.sdk.LoadVideo(kVideo, {});
        h.sdk.LoadVideo(kVideo, {}); // one request in flight: one answer
        // Asking for an ad does not make it ready; that changes only when the answer arrives.
        EXPECT_FALSE(h.sdk.VideoReady(kVideo));
        h.Advance(1);
        EXPECT_EQ(h.rec->Events(), Events{c.expected});
        EXPECT_EQ(h.sdk.VideoReady(kVideo), c.ready);
    }
}

TEST(AdSdk, RewardedVideoPaths) {
    struct Case {
        const char* name;
        double playFail, closeEarly;
        bool load;
        Events expected;
    };
    // A reward comes before the close, and the close repeats it as a flag. A video closed early
    // reports neither an end nor a reward, and a failed play reports just the failure, without a
    // start or a close.
    const std::vector<Case> cases = {
        {"watched", 0, 0, true, {"video.start", "video.end", "video.reward", "video.close:1"}},
        {"closed early", 0, 1, true, {"video.start", "video.close:0"}},
        {"play failure", 1, 0, true, {"video.playfail:video playback error"}},
        {"nothing loaded", 0, 0, false, {"video.playfail:no ad ready to show"}},
    };
    for (const auto& c : cases) {
        auto s = Quick();
        s.playFailRate = c.playFail;
        s.closeEarlyRate = c.closeEarly;
        Host h(s);
        h.InitOk();
        if (c.load) {
            h.sdk.LoadVideo(kVideo, {});
            h.Advance(1);
            h.rec->Take();
        }
        h.sdk.ShowVideo(kVideo);
        EXPECT_FALSE(h.sdk.VideoReady(kVideo)) << c.name << ": a shown video is used up";
        // Four seconds outlast the 2 s video, so a late or doubled event would also be in the log.
        h.Advance(4);
        EXPECT_EQ(h.rec->Events(), c.expected) << c.name;
        // The watched case is the only one with four events, so the length of the list stands for
        // "rewarded".
        EXPECT_EQ(h.sdk.Stats().rewards, c.expected.size() == 4 ? 1 : 0) << c.name;
    }
}

TEST(AdSdk, InterstitialPaths) {
    for (bool loaded : {true, false}) {
        Host h(Quick());
        h.InitOk();
        if (loaded) {
            h.sdk.LoadInterstitial(kInter, {});
            h.Advance(1);
            EXPECT_TRUE(h.sdk.InterstitialReady(kInter));
            h.rec->Take();
        }
        h.sdk.ShowInterstitial(kInter);
        h.Advance(3);
        // With nothing loaded, an interstitial answers through its own failed-to-show event, where
        // a rewarded video reports a play failure with a message.
        const Events expected =
            loaded ? Events{"inter.show", "inter.start", "inter.end", "inter.close"} : Events{"inter.failedtoshow"};
        EXPECT_EQ(h.rec->Events(), expected);
    }
}

TEST(AdSdk, LoadsBeforeInitialisationWaitForItOrFailWithIt) {
    for (bool initFails : {false, true}) {
        auto s = Quick();
        s.initFail = initFails;
        Host h(s);
        // Requested before Init on purpose. The answer has to wait for 0.3 s of initialisation and
        // then for the load, which fits in the 1.5 s below.
        h.sdk.LoadBanner(kBanner, {{"width", "1080"}});
        h.sdk.Init(kAppId, kAppKey, h.rec);
        h.Advance(1.5);
        if (initFails) {
            // The waiting banner load ends silently: init.fail is the only event, with no load
            // failure beside it.
            EXPECT_EQ(h.rec->Events(), Events{"init.fail:network unavailable"});
            h.sdk.LoadVideo(kVideo, {});
            h.Advance(0.2);
            // A load after the failed start is refused within 0.2 s, sooner than the normal 0.5 s.
            // The log still holds init.fail, hence the look at the last event only.
            EXPECT_EQ(h.rec->Take().back(), "video.loadfail:SDK not initialised");
        } else {
            EXPECT_EQ(h.rec->Events(), (Events{"init.success", "banner.loaded"}));
            EXPECT_TRUE(h.sdk.Banner(kBanner).loaded);
            EXPECT_EQ(h.sdk.Banner(kBanner).extras.at("width"), "1080");
        }
    }
}

TEST(AdSdk, BannerShowsWhereAskedAndACleanVoidsTheOlderLoad) {
    auto s = Quick();
    s.bannerRefresh = 5;
    Host h(s);
    h.InitOk();
    h.sdk.ShowBanner(kBanner, AdSdk::BannerPosition::Top); // nothing loaded: nothing shown
    EXPECT_FALSE(h.sdk.Banner(kBanner).visible);
    EXPECT_FALSE(h.sdk.ShownBanner(kBanner));

    h.sdk.LoadBanner(kBanner, {});
    h.Advance(0.2);
    // The first load is due at 0.5 s, but the clean comes at 0.2 s and the second load is then due
    // at 0.7 s. By 0.9 s the log must hold one banner.loaded, not two.
    h.sdk.CleanBanner(kBanner); // the earlier answer must not bring this banner back
    h.sdk.LoadBanner(kBanner, {{"n", "2"}});
    h.Advance(0.2);
    EXPECT_FALSE(h.sdk.Banner(kBanner).loaded);
    h.Advance(0.5);
    EXPECT_EQ(h.rec->Take(), Events{"banner.loaded"});

    h.sdk.ShowBanner(kBanner, AdSdk::BannerPosition::Top);
    h.Advance(0.5);
    auto state = h.sdk.Banner(kBanner);
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.position, AdSdk::BannerPosition::Top);
    // The extras of the second request prove that it was the second load that filled the banner.
    EXPECT_EQ(state.extras.at("n"), "2");
    EXPECT_EQ(h.sdk.ShownBanner(kBanner), AdSdk::BannerPosition::Top);
    // The refresh period is 5 s and the banner has been up for 5.5 s by now, so exactly one
    // refresh has happened, followed by a new impression.
    h.Advance(5);
    EXPECT_EQ(h.rec->Take(), (Events{"banner.impress", "banner.refresh", "banner.impress"}));

    h.sdk.HideBanner(kBanner); // a hidden banner does not refresh
    EXPECT_FALSE(h.sdk.ShownBanner(kBanner)) << "loaded, but hidden";
    // Eleven seconds would hold two refreshes if the timer kept running while hidden.
    h.Advance(11);
    EXPECT_TRUE(h.rec->Take().empty());
    // Showing the banner again needs no new load: hiding keeps the content, while cleaning drops
    // it.
    h.sdk.ReshowBanner(kBanner);
    h.Advance(0.5);
    EXPECT_EQ(h.rec->Take(), Events{"banner.impress"});
    h.sdk.CleanBanner(kBanner);
    EXPECT_FALSE(h.sdk.Banner(kBanner).visible);
    EXPECT_FALSE(h.sdk.Banner(kBanner).loaded);
    EXPECT_FALSE(h.sdk.ShownBanner(kBanner));
}

TEST(AdSdk, ConsentDialogAndLocation) {
    auto s = Quick();
    s.euUser = true;
    s.euTraffic = true;
    Host h(s);
    EXPECT_TRUE(h.sdk.IsEuTraffic());
    EXPECT_EQ(h.sdk.ConsentLevel(), AdSdk::kConsentUnknown);
    h.sdk.RequestUserLocation(h.rec);
    h.Advance(1);
    // With both EU settings on, the location answer is 1, where the first test gets 2 without
    // them.
    EXPECT_EQ(h.rec->Take(), Events{"location:1"});
    h.sdk.ShowConsentDialog();
    h.Advance(1.1);
    EXPECT_EQ(h.sdk.Stats().consentDialogs, 1);
    // The dialog closes by itself within the 1.1 s and moves the consent from unknown to
    // personalized.
    EXPECT_EQ(h.sdk.ConsentLevel(), AdSdk::kConsentPersonalized);
}

// The same seed and the same requests give the same answers; the SDK's draws are its own.
TEST(AdSdk, SameSeedSameAnswers) {
    auto run = [](uint64_t seed) {
        AdSdkSettings s = Quick();
        s.fillRate = s.closeEarlyRate = s.playFailRate = 0.5;
        s.latencyMin = 0.1;
        s.latencyMax = 2;
        Host h(s, seed);
        h.InitOk();
        Events all;
        for (int i = 0; i < 30; ++i) {
            h.sdk.LoadVideo(kVideo, {});
            // 2.1 s is more than the longest latency of 2 s, so each load is answered before the
            // show. The 3 s after it outlast the 2 s video, and no event slips into the next
            // round.
            h.Advance(2.1);
            h.sdk.ShowVideo(kVideo);
            h.Advance(3);
            auto got = h.rec->Take();
            all.insert(all.end(), got.begin(), got.end());
            // Marks the end of a round, so the same events spread differently over the rounds do
            // not compare as equal.
            all.push_back("|");
        }
        return all;
    };
    const auto a = run(11);
    EXPECT_EQ(a, run(11));
    EXPECT_NE(a, run(12));
    // Guards the comparison above: both a reward and a missing fill must occur, or equal runs
    // would prove little.
    EXPECT_NE(std::find(a.begin(), a.end(), "video.reward"), a.end());
    EXPECT_NE(std::find(a.begin(), a.end(), "video.loadfail:no fill"), a.end());
    EXPECT_NE(AdSdk::DeriveSeed(11), 11u);
}

// Where no thread can start (a browser page), the caller of SyncTo delivers: the same answers in
// the same order, on the caller's thread.
TEST(AdSdk, CallerDeliveryMatchesTheEventThread) {
    auto run = [](AdSdk::Delivery delivery) {
        AdSdkSettings s = Quick();
        s.fillRate = s.closeEarlyRate = s.playFailRate = 0.5;
        s.latencyMin = 0.1;
        s.latencyMax = 2;
        s.bannerRefresh = 0.7;
        Host h(s, 5, delivery);
        h.InitOk();
        h.sdk.LoadBanner(kBanner, {});
        Events all;
        for (int i = 0; i < 20; ++i) {
            h.sdk.LoadVideo(kVideo, {});
            h.sdk.LoadInterstitial(kInter, {});
            // Shorter than the longest latency of 2 s, so some loads are still under way when the
            // show calls come. This mixes the orders in which answers can fall due.
            h.Advance(1.3);
            h.sdk.ShowBanner(kBanner, AdSdk::BannerPosition::Top);
            h.sdk.ShowVideo(kVideo);
            h.Advance(0.9);
            h.sdk.ShowInterstitial(kInter);
            h.Advance(2.5);
            // Hides the banner after rounds 0, 3, 6 and so on; the ShowBanner of the next round
            // brings it back.
            if (i % 3 == 0) h.sdk.HideBanner(kBanner);
            auto got = h.rec->Take();
            all.insert(all.end(), got.begin(), got.end());
            all.push_back("|");
        }
        // Holds in both directions: with Caller each event came on this thread, with Thread none
        // did.
        for (auto id : h.rec->threads)
            EXPECT_EQ(id == std::this_thread::get_id(), delivery == AdSdk::Delivery::Caller);
        return all;
    };
    // The threaded run is the reference, and the checks on the kinds of answer below read the same
    // list.
    const Events threaded = run(AdSdk::Delivery::Thread);
    EXPECT_EQ(run(AdSdk::Delivery::Caller), threaded);
    // The script reaches every kind of answer.
    for (const std::string kind : {"video.reward", "inter.close", "banner.", "video.loadfail"})
        EXPECT_TRUE(std::any_of(threaded.begin(), threaded.end(), [&](const std::string& e) {
            return e.starts_with(kind);
        })) << kind;
}

TEST(AdSdk, RealClockDeliversWithoutTheHost) {
    auto s = Quick();
    s.clock = AdSdkSettings::Clock::Real;
    s.initLatency = 0.05;
    s.latencyMin = s.latencyMax = 0.05;
    auto rec = std::make_shared<Recorder>();
    AdSdk sdk(s, 1);
    sdk.SetVideoListener(rec);
    sdk.Init(kAppId, kAppKey, rec);
    sdk.LoadVideo(kVideo, {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Nobody calls SyncTo here; the SDK has to keep time by itself. The deadline turns a missing
    // answer into a failed check instead of an endless loop.
    while (rec->Events().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(rec->Events(), (Events{"init.success", "video.loaded"}));
}

// Requests from the host thread while the SDK thread answers: the path the TSan build checks.
TEST(AdSdk, RequestsWhileAnswersArriveFromTheThread) {
    auto s = Quick();
    s.clock = AdSdkSettings::Clock::Real;
    s.initLatency = 0.001;
    s.latencyMin = 0;
    s.latencyMax = 0.002;
    s.videoLength = 0.003;
    s.bannerRefresh = 0.002;
    s.fillRate = 0.8;
    s.closeEarlyRate = 0.3;
    auto rec = std::make_shared<Recorder>();
    AdSdk sdk(s, 3);
    sdk.SetVideoListener(rec);
    sdk.SetBannerListener(rec);
    sdk.Init(kAppId, kAppKey, rec);
    sdk.LoadBanner(kBanner, {});
    int rewards = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With a fill rate of 0.8 and 0.3 of the videos closed early, about 0.8 * 0.7 = 0.56 of the
    // loads end in a reward, so 20 rewards take some 36 loads of a few milliseconds each.
    while (rewards < 20 && std::chrono::steady_clock::now() < deadline) {
        // Polls without tracking the request: while a load is in flight, asking again adds no
        // second answer.
        if (sdk.VideoReady(kVideo))
            sdk.ShowVideo(kVideo);
        else
            sdk.LoadVideo(kVideo, {});
        sdk.ShowBanner(kBanner, AdSdk::BannerPosition::Bottom);
        // Emptying the log on each pass counts a reward once. One pass may find several events, so
        // the total is checked with "at least".
        for (const auto& e : rec->Take())
            rewards += e == "video.reward";
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_GE(rewards, 20);
}

TEST(AdSdkSettings, FlagsFilesAndBadValues) {
    AdSdkSettings s;
    s.Apply("fill_rate=0.25,clock=real,init_fail=true,consent=1,video_length=3");
    EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
    EXPECT_EQ(s.clock, AdSdkSettings::Clock::Real);
    EXPECT_TRUE(s.initFail);
    EXPECT_EQ(s.consent, 1);
    EXPECT_DOUBLE_EQ(s.videoLength, 3);

    // Writing the settings out and reading them into fresh ones must lose nothing, which the equal
    // JSON shows.
    AdSdkSettings round;
    round.ApplyJson(s.ToJson());
    EXPECT_EQ(round.ToJson(), s.ToJson());

    // In order: an unknown name, a rate above 1, a value that is no number, an unknown word, a
    // minimum above its maximum, a consent level out of range, a negative length, and a name
    // without a value.
    for (const char* bad : {"fill=0.5", "fill_rate=2", "fill_rate=x", "clock=fast", "latency_min=3,latency_max=1",
                            "consent=5", "video_length=-1", "init_fail"}) {
        AdSdkSettings t;
        EXPECT_THROW(t.Apply(bad), std::invalid_argument) << bad;
        // Changes apply as a whole or not at all. Setting latency_min=3 before noticing
        // latency_max=1 would leave half of the pair behind.
        EXPECT_EQ(t.ToJson(), AdSdkSettings().ToJson()) << bad << ": a refused change leaves the settings alone";
    }
    EXPECT_THROW(AdSdkSettings().ApplyJson("[1]"), std::invalid_argument);
    EXPECT_THROW(AdSdkSettings().ApplyFile("/nonexistent/ads.json"), std::invalid_argument);
}

// The settings of a run: the variable's flags between those under it (a window's defaults) and those
// over it (--ads), the three checked as one list, so a pair split across them is judged together.
TEST(AdSdkSettings, RunSettingsGoUnderAndOverTheVariable) {
    const char* old = std::getenv("BRAWLBOX_ADS");
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // the setenv below.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("BRAWLBOX_ADS", "close_early_rate=0.5,latency_min=3,fill_rate=0.3", 1);
    // Later lists win. The close rate goes from 0 to the variable's 0.5, the fill rate from the
    // variable's 0.3 to 1, and the click rate keeps its 0 because nothing later names it.
    const AdSdkSettings s =
        AdSdkSettings::FromEnvironment("close_early_rate=0,click_rate=0", "latency_max=4,fill_rate=1");
    EXPECT_DOUBLE_EQ(s.clickRate, 0) << "under the variable, where it is silent";
    EXPECT_DOUBLE_EQ(s.closeEarlyRate, 0.5) << "the variable over what goes under it";
    EXPECT_DOUBLE_EQ(s.fillRate, 1) << "what goes over it wins";
    EXPECT_DOUBLE_EQ(s.latencyMin, 3);
    EXPECT_DOUBLE_EQ(s.latencyMax, 4);
    // The variable still sets a minimum of 3, so a maximum of 2 laid over it makes the pair
    // invalid, though the 2 is a fine value by itself.
    EXPECT_THROW(AdSdkSettings::FromEnvironment("", "latency_max=2"), std::invalid_argument);
    ::unsetenv("BRAWLBOX_ADS");
    EXPECT_EQ(AdSdkSettings::FromEnvironment().ToJson(), AdSdkSettings().ToJson());
    // Puts back the value from before the test, since the environment is shared with the tests
    // that run after it in this process.
    if (saved) ::setenv("BRAWLBOX_ADS", saved->c_str(), 1);
}

} // namespace
