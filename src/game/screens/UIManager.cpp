#include "game/screens/UIManager.h"

#include "game/services/AdManager.h"

#include "engine/core/GameObject.h"
#include "game/match/GameManager.h"
#include "game/screens/UIGameOver.h"

UIManager* UIManager::Instance = nullptr;

namespace {
void Show(bb::GameObject* panel, bool on) {
    if (panel) panel->SetActive(on);
}
} // namespace

void UIManager::OnCreate() {
    Instance = this;
}

void UIManager::OnDestroyed() {
    // The scene reloads: no screen is left for a video still loading.
    AdManager::ForgetPendingVideo();
    if (Instance == this) Instance = nullptr;
}

void UIManager::OnFirstActive() {
    SetMenuIndex(EnumMenu::Start);
}

void UIManager::SetMenuIndex(EnumMenu _mMenuIndex) {
    if (_mMenuIndex == mMenuIndex) return;
    mMenuIndex = _mMenuIndex;
    // A video asked for on the screen that goes now would come too late for its reward.
    AdManager::ForgetPendingVideo();
    GameManager* game = GameManager::Instance;
    if (game) game->isPause = true;
    Show(menuStar, false);
    Show(menuShop, false);
    Show(menuResult, false);
    Show(menuSetting, false);
    Show(menuReady, false);
    switch (_mMenuIndex) {
    case EnumMenu::Start:
        Show(menuStar, true);
        if (game) game->OnGameCamera(false);
        break;
    case EnumMenu::Ready:
        Show(menuReady, true);
        if (game) game->OnGameCamera(true);
        break;
    case EnumMenu::Shop:
        Show(menuShop, true);
        break;
    case EnumMenu::Win:
    case EnumMenu::Failed:
        Show(menuResult, true);
        if (UIGameOver::Instance) UIGameOver::Instance->ToLayer();
        break;
    case EnumMenu::Empty:
    case EnumMenu::Setting:
        break;
    }
}
