#pragma once
#include "engine/core/Component.h"

#include <vector>

namespace bb {
class GameObject;
}

// The menu switcher: which of the five top-level panels is visible. Every switch pauses the match;
// the switches into and out of play also choose the camera.
class UIManager : public bb::Component {
public:
    enum class EnumMenu : int { Empty = 0, Start = 1, Ready = 2, Shop = 3, Win = 4, Failed = 5, Setting = 6 };

    static UIManager* Instance;

    // The top-level panels, in creation (and so drawing) order: the scene makes one hidden child of the
    // switcher's canvas a row, the layouts lay each out, the switcher shows the one of the menu.
    struct Panel {
        const char* objectName;
        bb::GameObject* UIManager::*field;
    };
    static const std::vector<Panel>& Panels();

    // What each menu shows: its name (as the status line prints it), its panel (none: all hidden) and
    // the camera it asks for.
    enum class MenuCamera { Keep, Menu, Board };
    struct Menu {
        EnumMenu menu;
        const char* name;
        bb::GameObject* UIManager::*panel;
        MenuCamera camera;
    };
    static const std::vector<Menu>& Menus();
    static const char* MenuName(EnumMenu menu); // "?" for a value without a row

    bb::GameObject* menuStar = nullptr;
    bb::GameObject* menuShop = nullptr;
    bb::GameObject* menuResult = nullptr;
    bb::GameObject* menuSetting = nullptr;
    bb::GameObject* menuReady = nullptr;
    EnumMenu mMenuIndex = EnumMenu::Empty;

    // A switch to the current menu changes nothing, not even the pause flag. The panel is shown
    // before the camera call, so its own creation set-up has run when the match set-up reaches it.
    void SetMenuIndex(EnumMenu _mMenuIndex);

    void OnCreate() override;
    void OnFirstActive() override;
    void OnDestroyed() override;
};
