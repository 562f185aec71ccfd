/*
 * Defines the identifiers handed to the ad and analytics services as strings built during static
 * initialisation.
 */
#include "game/services/ConstApp.h"

#include <cstdlib>

namespace {
std::string AppKey() {
    const char* key = std::getenv(ConstApp::kAppKeyVariable);
    // A variable that is set but empty counts as unset.
    return key && *key ? key : ConstApp::kDevelopmentAppKey;
}
} // namespace

const std::string ConstApp::Stat_appId = "7F3A9C21D84E4B06A5E2C19F08B7D364";
const std::string ConstApp::Stat_channelId = "official";
const std::string ConstApp::Ads_Android_appId = "a5f2c8e1d09b37";
// Read once at start-up, so changing the variable later in the run has no effect.
const std::string ConstApp::Ads_Android_appKey = AppKey();
const std::string ConstApp::Ads_Android_mPlacementId_rewardvideo_all = "b7e4a19c2d5f80";
const std::string ConstApp::Ads_Android_mPlacementId_interstitial_all = "b3c9f07a1e6d42";
const std::string ConstApp::Ads_Android_mPlacementId_banner_all = "b81d5e3a9f0c67";
