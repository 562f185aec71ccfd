#pragma once

namespace bb {
class GameObject;
}
class GameManager;
class UiKit;
class UIShop;

// The shop's widgets: a window at the top through which the preview soldier is seen, three pages of
// nine cells with their titles, the page arrows, the close button, the gold-for-video button and
// the floating message. The preview soldier stands in the world in front of the menu camera and is
// shown with the panel.
class ShopLayout {
public:
    static UIShop& Build(const UiKit& kit, bb::GameObject* panel, GameManager& game);
};
