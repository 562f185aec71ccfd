/*
 * Fits the game's screen around ads. Each frame it asks the ad SDK which banner and which
 * full-screen ad are showing, then sets the nodes, texts and camera viewports from the answer. A
 * missing SDK counts as no ad. A watcher registered in OnCreate also refreshes the cover and ducks
 * the music when the covered state changes, and OnDestroyed takes it off again.
 */
#include "game/screens/AdOverlay.h"

#include "game/services/AdEventQueue.h"
#include "game/services/AudioManager.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/services/AdSdkManager.h"
#include "sdk/ads/AdSdk.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Skips missing nodes and calls SetActive only on a change, since the frame update repeats these
// calls.
void Show(bb::GameObject* node, bool on) {
    if (node && node->ActiveSelf() != on) node->SetActive(on);
}
} // namespace

void AdOverlay::OnCreate() {
    Show(banner, false);
    Show(cover, false);
    // The suspended game runs no frames of ours: the queue brings the cover up to date.
    watch_ = AdEventQueue::Of(engine()).WatchCover([this](bool covered) {
        ShowCover();
        if (AudioManager::Instance) AudioManager::Instance->SetMusicDucked(covered);
    });
    if (closeButton)
        closeButton->onClick.AddListener([this] {
            if (auto* sdk = engine().GetSystem<bb::sdk::AdSdk>()) sdk->CloseOnScreen();
            // Brings the cover in line with the SDK at once instead of on the next frame.
            ShowCover();
        });
}

void AdOverlay::OnDestroyed() {
    if (auto* queue = engine().GetSystem<AdEventQueue>()) queue->Unwatch(watch_);
    // Without this the music would stay ducked if the overlay went away under an ad.
    if (AudioManager::Instance) AudioManager::Instance->SetMusicDucked(false);
}

bool AdOverlay::Covering() const {
    return cover && cover->ActiveSelf();
}

void AdOverlay::OnFrame() {
    ShowBanner();
    ShowCover();
}

void AdOverlay::ShowBanner() {
    // Never creates the SDK: a scene without ads shows none.
    auto* sdk = engine().GetSystem<bb::sdk::AdSdk>();
    const auto shown = sdk ? sdk->ShownBanner(AdSdkManager::mPlacementId_banner_all) : std::nullopt;
    const bool visible = shown.has_value();
    const bool top = visible && *shown == bb::sdk::AdSdk::BannerPosition::Top;
    Show(banner, visible);
    if (visible && banner) {
        auto& rect = bb::RectTransform::Of(*banner);
        // The anchors span the parent's full width, and the pivot shares their y, so the strip
        // sits flush with its edge.
        rect.SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
        rect.SetPivot({0.5f, top ? 1.0f : 0.0f});
        rect.SetAnchoredPosition({0, 0});
    }
    // The board and the line-up are drawn in the rest of the window.
    float share = 0;
    // The share is capped at half the window, so a tall banner can't squeeze the cameras out.
    if (visible)
        if (auto* ui = engine().GetSystem<bb::UiSystem>(); ui && banner)
            share = std::min(0.5f, ui->ScreenRect(*banner).size.y / ui->ScreenSize().y);
    // A banner 120 high in a window of 1200 makes share 0.1: top gives (0, 0.1, 1, 0.9), bottom
    // (0, 0, 1, 0.9). Without a banner share is 0, which restores the full window.
    const glm::vec4 viewport = top ? glm::vec4(0, share, 1, 1 - share) : glm::vec4(0, 0, 1, 1 - share);
    for (bb::GameObject* camera : cameras)
        if (auto* c = camera ? camera->GetComponent<bb::Camera>() : nullptr) c->SetViewportRect(viewport);
}

void AdOverlay::ShowCover() {
    auto* sdk = engine().GetSystem<bb::sdk::AdSdk>();
    const auto ad = sdk ? sdk->OnScreen() : std::nullopt;
    const double now = sdk ? sdk->Clock() : 0;
    // An ad can be reported before its start time; the cover stays down until then.
    const bool up = ad && now >= ad->startsAt;
    Show(cover, up);
    if (!up) return;
    const bool video = ad->kind == bb::sdk::AdSdk::AdKind::Video;
    const double left = std::max(0.0, ad->startsAt + ad->length - now);
    // Rounded up, so 0 is not shown while time remains: startsAt 10, length 15 and now 12.4 leave
    // 12.6, shown as 13.
    const int seconds = static_cast<int>(std::ceil(left));
    if (title) title->SetText(video ? (chinese ? "奖励视频" : "REWARDED VIDEO") : (chinese ? "广告" : "ADVERTISEMENT"));
    if (countdown) {
        if (left > 0)
            countdown->SetText(video ? (chinese ? std::to_string(seconds) + " 秒后获得奖励"
                                                : "Reward in " + std::to_string(seconds) + " s")
                                     : (chinese ? "广告 " + std::to_string(seconds) + " 秒"
                                                : "Ad ends in " + std::to_string(seconds) + " s"));
        else
            countdown->SetText(video ? (chinese ? "奖励已获得" : "Reward earned!")
                                     : (chinese ? "广告结束" : "Ad finished"));
    }
    if (hint) hint->SetText(video && left > 0 ? (chinese ? "现在关闭将没有奖励" : "Closing now gives no reward") : "");
}
