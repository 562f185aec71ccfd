/*
 * Gives the screens one entry point for ads and passes their calls on to AdSdkManager, except for
 * questions about a pending video, which go straight to vidoeScenes.
 */
#include "game/services/AdManager.h"

#include "game/services/AdSdkManager.h"
#include "game/services/ServiceInstance.h"
#include "game/services/vidoeScenes.h"

AdManager* AdManager::instance = nullptr;

AdManager* AdManager::Instance() {
    return ServiceInstance(instance, "AdManager", true);
}

void AdManager::OnDestroyed() {
    if (instance == this) instance = nullptr;
}

void AdManager::showVideo(std::function<void()> action) {
    AdSdkManager::Instance()->showVideo([action = std::move(action)] {
        // Callers may pass an empty action; calling an empty std::function would throw.
        if (action) action();
    });
}

void AdManager::ForgetPendingVideo() {
    if (auto* videos = vidoeScenes::Existing()) videos->ForgetPending();
}

bool AdManager::VideoRequestOpen() {
    const auto* videos = vidoeScenes::Existing();
    return videos && videos->RequestOpen();
}

void AdManager::showChaping() {
    AdSdkManager::Instance()->showChaping();
}

void AdManager::showBanner(int _position) {
    AdSdkManager::Instance()->showBanner(_position);
}
