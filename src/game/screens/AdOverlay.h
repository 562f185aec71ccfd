#pragma once
#include "engine/core/Component.h"

namespace bb {
class Button;
class GameObject;
class Text;
} // namespace bb

// What the ad SDK puts in front of the game, drawn by the game: the banner as a strip at the top or
// bottom (the board's cameras give it its share of the window), and a rewarded video or an
// interstitial as a full-screen cover with its countdown and a close button. Closing a video before
// its end grants nothing. It only shows the SDK's state; the SDK decides what plays. While the
// cover is up the game is suspended (see AdEventQueue) and the music ducks.
class AdOverlay : public bb::Component {
public:
    // Canvas units of the 720x1280 reference the banner takes.
    static constexpr float kBannerHeight = 150;

    bb::GameObject* banner = nullptr;
    bb::GameObject* cover = nullptr;
    bb::Text* title = nullptr;
    bb::Text* countdown = nullptr;
    bb::Text* hint = nullptr;
    bb::Button* closeButton = nullptr;
    // The cameras whose viewport leaves the banner's strip free.
    bb::GameObject* cameras[2] = {nullptr, nullptr};
    bool chinese = false;

    // Whether a full-screen ad covers the game now.
    bool Covering() const;

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void ShowBanner();
    void ShowCover();
    int watch_ = 0;
};
