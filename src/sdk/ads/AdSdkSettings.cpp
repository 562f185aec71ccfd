#include "sdk/ads/AdSdkSettings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bb::sdk {

namespace {

using nlohmann::json;

// The negated test also refuses NaN, for which both comparisons are false.
double Rate(const json& v, const std::string& key) {
    const double r = v.get<double>();
    if (!(r >= 0.0 && r <= 1.0)) throw std::invalid_argument("ad settings: " + key + " must be within 0..1");
    return r;
}

// The upper bound is exclusive: 3599.9 passes and 3600 is refused.
double Seconds(const json& v, const std::string& key) {
    const double s = v.get<double>();
    if (!(s >= 0.0 && s < 3600.0)) throw std::invalid_argument("ad settings: " + key + " must be 0..3600 seconds");
    return s;
}

// Matches the key and converts the value to its field's type. A key missing from this chain is an
// error, so a new setting needs a branch here as well as an entry in ToJson.
void Set(AdSdkSettings& s, const std::string& key, const json& v) {
    try {
        if (key == "fill_rate")
            s.fillRate = Rate(v, key);
        else if (key == "load_fail_rate")
            s.loadFailRate = Rate(v, key);
        else if (key == "play_fail_rate")
            s.playFailRate = Rate(v, key);
        else if (key == "close_early_rate")
            s.closeEarlyRate = Rate(v, key);
        else if (key == "click_rate")
            s.clickRate = Rate(v, key);
        else if (key == "latency_min")
            s.latencyMin = Seconds(v, key);
        else if (key == "latency_max")
            s.latencyMax = Seconds(v, key);
        else if (key == "init_latency")
            s.initLatency = Seconds(v, key);
        else if (key == "video_length")
            s.videoLength = Seconds(v, key);
        else if (key == "interstitial_length")
            s.interstitialLength = Seconds(v, key);
        else if (key == "banner_refresh")
            s.bannerRefresh = Seconds(v, key);
        else if (key == "init_fail")
            s.initFail = v.get<bool>();
        else if (key == "eu_traffic")
            s.euTraffic = v.get<bool>();
        else if (key == "eu_user")
            s.euUser = v.get<bool>();
        else if (key == "consent") {
            // Stored before it is checked, so a refused level is left in s; callers must pass a
            // copy they can drop.
            s.consent = v.get<int>();
            if (s.consent < 0 || s.consent > 2) throw std::invalid_argument("ad settings: consent must be 0, 1 or 2");
        } else if (key == "clock") {
            const auto c = v.get<std::string>();
            if (c == "game")
                s.clock = AdSdkSettings::Clock::Game;
            else if (c == "real")
                s.clock = AdSdkSettings::Clock::Real;
            else
                throw std::invalid_argument("ad settings: clock must be game or real");
        } else {
            throw std::invalid_argument("ad settings: unknown key '" + key + "'");
        }
    } catch (const json::exception&) {
        // Turns the library's type errors into the exception callers expect. The range errors
        // thrown above are not json exceptions and pass through unchanged.
        throw std::invalid_argument("ad settings: bad value for " + key);
    }
}

// Runs after the last key, since a pair may be out of order halfway. From the defaults 0.4 and
// 1.5, latency_min=2 alone is too high until latency_max=3 follows it.
void CheckLatency(const AdSdkSettings& s) {
    if (s.latencyMin > s.latencyMax) throw std::invalid_argument("ad settings: latency_min is above latency_max");
}

// Gives flag text the type it would have in JSON: "true" a bool, "2" an integer, "0.5" and "1e3"
// doubles, "game" a string.
json FlagValue(const std::string& text) {
    if (text == "true" || text == "false") return text == "true";
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // The number must use up the whole text, so "5s" stays a string. Empty text would also end at
    // the terminator, hence the separate test.
    if (!text.empty() && end && *end == '\0') {
        if (text.find_first_of(".eE") == std::string::npos) return static_cast<int>(d);
        return d;
    }
    return text;
}

} // namespace

// Items apply from left to right, so the last of a repeated key wins. Spaces are not trimmed and
// become part of the key or value.
void AdSdkSettings::Apply(std::string_view flags) {
    AdSdkSettings next = *this;
    std::stringstream in{std::string(flags)};
    std::string item;
    while (std::getline(in, item, ',')) {
        // Lets doubled or trailing commas pass.
        if (item.empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("ad settings: '" + item + "' is not key=value");
        Set(next, item.substr(0, eq), FlagValue(item.substr(eq + 1)));
    }
    CheckLatency(next);
    *this = next;
}

void AdSdkSettings::ApplyJson(std::string_view text) {
    // With exceptions off, bad text gives a discarded value, which is not an object either, so one
    // check covers both cases.
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) throw std::invalid_argument("ad settings: not a JSON object");
    AdSdkSettings next = *this;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        Set(next, it.key(), it.value());
    CheckLatency(next);
    *this = next;
}

void AdSdkSettings::ApplyFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::invalid_argument("ad settings: cannot read " + file.string());
    std::stringstream text;
    // An empty file leaves the text empty, and ApplyJson then refuses it.
    text << in.rdbuf();
    ApplyJson(text.str());
}

// Uses the same keys and value forms that Set accepts, so the result can go back through
// ApplyJson.
std::string AdSdkSettings::ToJson() const {
    return json{{"fill_rate", fillRate},
                {"load_fail_rate", loadFailRate},
                {"play_fail_rate", playFailRate},
                {"close_early_rate", closeEarlyRate},
                {"click_rate", clickRate},
                {"latency_min", latencyMin},
                {"latency_max", latencyMax},
                {"init_latency", initLatency},
                {"video_length", videoLength},
                {"interstitial_length", interstitialLength},
                {"banner_refresh", bannerRefresh},
                {"init_fail", initFail},
                {"eu_traffic", euTraffic},
                {"eu_user", euUser},
                {"consent", consent},
                {"clock", clock == Clock::Game ? "game" : "real"}}
        .dump();
}

// The file is applied and checked on its own first, so its latencies must already be in order. The
// flags are then joined into one list, which lets latency_min come from one source and latency_max
// from another.
AdSdkSettings AdSdkSettings::FromEnvironment(std::string_view before, std::string_view after) {
    AdSdkSettings s;
    // A variable set to nothing counts as unset.
    if (const char* file = std::getenv("BRAWLBOX_ADS_SETTINGS"); file && *file) s.ApplyFile(file);
    std::string flags(before);
    for (std::string_view more :
         {std::string_view(std::getenv("BRAWLBOX_ADS") ? std::getenv("BRAWLBOX_ADS") : ""), after})
        if (!more.empty()) flags += (flags.empty() ? "" : ",") + std::string(more);
    if (!flags.empty()) s.Apply(flags);
    return s;
}

} // namespace bb::sdk
