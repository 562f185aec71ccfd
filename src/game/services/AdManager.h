#pragma once
#include "engine/core/Component.h"

#include <functional>
#include <string>

// What the screens call for advertisements. A rewarded video's action never runs at once: it runs
// when the SDK reports the reward, on the game loop, and a later request replaces it.
class AdManager : public bb::Component {
public:
    static constexpr int Banner_TOP = 0;
    static constexpr int Banner_BOTTOM = 1;

    // The kept facade, else a live one, else one on the object "AdManager" (made if missing), which
    // survives scene loads.
    static AdManager* Instance();

    void showVideo(std::function<void()> action);
    // A video request still waiting for its load is dropped (the screen that made it is gone).
    static void ForgetPendingVideo();
    // Whether the last video request may still grant its reward.
    static bool VideoRequestOpen();
    void showChaping();
    void showBanner(int _position);

    // Hooks of other ad services; they do nothing.
    void ShowLuStar() {}
    void ShowLuEnd() {}
    void ShowLuFengxiang(std::function<void()> /*action*/) {}
    void ShowLuFengxiangTest() {}
    void ShowGuanzhu() {}
    void event_custom(const std::string& /*_eventId*/) {}

    void OnDestroyed() override;

private:
    static AdManager* instance;
};
