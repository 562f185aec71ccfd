#pragma once

namespace bb {
class GameObject;
}
class UiKit;
class UIGameOver;

// The result screen's widgets: the win and loss banners (the pairing screen's bar goes under the one
// shown), the trophy ladder, the reward line, the two Continue buttons, the share button and the
// gold counter the coins fly to, drawn above everything else of the panel.
class ResultLayout {
public:
    static UIGameOver& Build(const UiKit& kit, bb::GameObject* panel, bb::GameObject* pairingBar);
    // The coin of the gold flight, as the template UIGameOver::kCoinTemplate.
    static bb::GameObject* Coin(const UiKit& kit);
};
