#pragma once
#include <string>

// Identifiers of the advertising and analytics services. The ad key is a secret: it comes from the
// environment variable BRAWLBOX_AD_APP_KEY when set (release builds), else a development key, and
// is never written to the log.
class ConstApp {
public:
    static const std::string Stat_appId;
    static const std::string Stat_channelId;
    static const std::string Ads_Android_appId;
    static const std::string Ads_Android_appKey;
    static const std::string Ads_Android_mPlacementId_rewardvideo_all;
    static const std::string Ads_Android_mPlacementId_interstitial_all;
    static const std::string Ads_Android_mPlacementId_banner_all;

    static constexpr const char* kAppKeyVariable = "BRAWLBOX_AD_APP_KEY";
    static constexpr const char* kDevelopmentAppKey = "5d0c8a27f3b94e61a2c7d9e04b1f6a38";
};
