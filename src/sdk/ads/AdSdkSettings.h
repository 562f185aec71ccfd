#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace bb::sdk {

// How the ad SDK stand-in behaves. Every path of a real SDK can be forced from here: no fill, load
// failure, play failure, a viewer who closes early, a failed initialisation.
struct AdSdkSettings {
    enum class Clock {
        Game, // delays count the host's game time; events due by a step are delivered before it
        Real, // delays count wall time; events land whenever the thread gets to them
    };

    double fillRate = 0.9;       // chance that a load finds an ad
    double loadFailRate = 0.05;  // chance that a filled load still fails (network)
    double playFailRate = 0.02;  // chance that a shown ad fails to play
    double closeEarlyRate = 0.1; // chance that the viewer closes a video before its reward
    double clickRate = 0.05;     // chance that a shown ad is clicked
    double latencyMin = 0.4;     // seconds from a load to its answer
    double latencyMax = 1.5;
    double initLatency = 0.6;  // seconds from initialise to its answer
    double videoLength = 15.0; // seconds a rewarded video plays
    double interstitialLength = 5.0;
    double bannerRefresh = 30.0; // seconds between banner refreshes; 0 = never
    bool initFail = false;       // initialisation answers failure
    bool euTraffic = false;      // the SDK's own guess, answered at once
    bool euUser = false;         // what the location request answers
    int consent = 2;             // consent level before any dialog (see AdSdk::kConsent...)
    Clock clock = Clock::Game;

    // "key=value,key=value" with the keys of ToJson (fill_rate=0.5,clock=real). Throws
    // std::invalid_argument naming a bad key or value.
    void Apply(std::string_view flags);
    // A JSON object with the same keys; missing keys keep their value.
    void ApplyJson(std::string_view json);
    void ApplyFile(const std::filesystem::path& file);
    std::string ToJson() const;
    // Defaults, then the file named by BRAWLBOX_ADS_SETTINGS, then the flags in BRAWLBOX_ADS. With
    // `before` and `after`, flags that go under and over the variable's (one list, checked as a whole).
    static AdSdkSettings FromEnvironment(std::string_view before = {}, std::string_view after = {});
};

} // namespace bb::sdk
