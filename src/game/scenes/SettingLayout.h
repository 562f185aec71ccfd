#pragma once

namespace bb {
class GameObject;
}
class UiKit;
class UISetting;

// The settings panel and the about panel template.
class SettingLayout {
public:
    static UISetting& Build(const UiKit& kit, bb::GameObject* panel);
    // The about panel: a card that is its own button, with the version text; see AboutCo.
    static bb::GameObject* About(const UiKit& kit);
};
