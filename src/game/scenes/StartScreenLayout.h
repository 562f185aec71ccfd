#pragma once

namespace bb {
class GameObject;
}
class UiKit;
class UIGameStart;

// The start screen's widgets and their wiring, on its panel. The middle of the screen is left
// open for the line-up that the menu camera shows.
class StartScreenLayout {
public:
    // The name field takes at most this many characters.
    static constexpr int kNameLimit = 16;
    static constexpr const char* kAboutTemplate = "Brawlbox/Prefab/AboutPanel";

    static UIGameStart& Build(const UiKit& kit, bb::GameObject* panel);
};
