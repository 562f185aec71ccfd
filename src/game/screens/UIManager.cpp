#include "game/screens/UIManager.h"

#include "game/services/AdManager.h"

#include "engine/core/GameObject.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/UIGameOver.h"

using namespace screenkit;

UIManager* UIManager::Instance = nullptr;

void UIManager::OnCreate() {
    Instance = this;
    // The match ends at the wall; the result screen is this switcher's to show.
    CenterWall::OnResult([this](bool won) { SetMenuIndex(won ? EnumMenu::Win : EnumMenu::Failed); });
}

void UIManager::OnDestroyed() {
    // The scene reloads: no screen is left for a video still loading.
    AdManager::ForgetPendingVideo();
    if (Instance != this) return;
    Instance = nullptr;
    CenterWall::OnResult(nullptr);
}

void UIManager::OnFirstActive() {
    SetMenuIndex(EnumMenu::Start);
}

const std::vector<UIManager::Panel>& UIManager::Panels() {
    static const std::vector<Panel> panels = {
        {"UIGameStart", &UIManager::menuStar}, {"UIShop", &UIManager::menuShop},
        {"UIResult", &UIManager::menuResult},  {"UISetting", &UIManager::menuSetting},
        {"UIReady", &UIManager::menuReady},
    };
    return panels;
}

const std::vector<UIManager::Menu>& UIManager::Menus() {
    using C = MenuCamera;
    static const std::vector<Menu> menus = {
        {EnumMenu::Empty, "Empty", nullptr, C::Keep},
        {EnumMenu::Start, "Start", &UIManager::menuStar, C::Menu},
        {EnumMenu::Ready, "Ready", &UIManager::menuReady, C::Board},
        {EnumMenu::Shop, "Shop", &UIManager::menuShop, C::Keep},
        {EnumMenu::Win, "Win", &UIManager::menuResult, C::Keep},
        {EnumMenu::Failed, "Failed", &UIManager::menuResult, C::Keep},
        {EnumMenu::Setting, "Setting", nullptr, C::Keep},
    };
    return menus;
}

const char* UIManager::MenuName(EnumMenu menu) {
    for (const Menu& row : Menus())
        if (row.menu == menu) return row.name;
    return "?";
}

void UIManager::SetMenuIndex(EnumMenu _mMenuIndex) {
    if (_mMenuIndex == mMenuIndex) return;
    mMenuIndex = _mMenuIndex;
    // A video asked for on the screen that goes now would come too late for its reward.
    AdManager::ForgetPendingVideo();
    GameManager* game = GameManager::Instance;
    if (game) game->isPause = true;
    for (const Panel& panel : Panels())
        Show(this->*panel.field, false);
    for (const Menu& row : Menus()) {
        if (row.menu != _mMenuIndex) continue;
        if (row.panel) Show(this->*row.panel, true);
        if (game && row.camera != MenuCamera::Keep) game->OnGameCamera(row.camera == MenuCamera::Board);
        // The result panel draws above the board's texts while it is up.
        if (row.panel == &UIManager::menuResult && UIGameOver::Instance) UIGameOver::Instance->ToLayer();
    }
}
