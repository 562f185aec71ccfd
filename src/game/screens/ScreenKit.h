#pragma once
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/services/AudioManager.h"

#include <string>

// The small steps every screen takes on the widgets its layout made; each is a no-op on a missing
// node, so a layout without the widget leaves the screen working.
namespace screenkit {

inline bb::GameObject* ChildOf(bb::GameObject* node, int index) {
    return node ? node->Child(index) : nullptr;
}

inline bb::Text* TextOf(bb::GameObject* node) {
    return node ? node->GetComponent<bb::Text>() : nullptr;
}

inline void SetText(bb::GameObject* node, const std::string& text) {
    if (bb::Text* t = TextOf(node)) t->SetText(text);
}

inline void Show(bb::GameObject* node, bool on) {
    if (node) node->SetActive(on);
}

// The click every button of the screens makes.
inline void PlayButton() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::Button);
}

} // namespace screenkit
