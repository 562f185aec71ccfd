/*
 * Passes each panel action straight to AdSdkManager, fetching the singleton anew on every call
 * instead of keeping a pointer to it.
 */
#include "game/services/Main.h"

#include "game/services/AdSdkManager.h"

void Main::OnFirstActive() {
    AdSdkManager::Instance()->Init();
}
void Main::showChaping() {
    AdSdkManager::Instance()->showChaping();
}
void Main::showVideo() {
    // The panel has no reward to give.
    AdSdkManager::Instance()->showVideo([] {});
}
void Main::showBanner() {
    AdSdkManager::Instance()->showBanner(AdSdkManager::Banner_TOP);
}
void Main::bannerVisible(bool visible) {
    AdSdkManager::Instance()->bannerVisible(visible);
}
