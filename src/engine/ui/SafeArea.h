#pragma once
#include "engine/core/Component.h"

namespace bb {

class UiSystem;

// Keeps its rectangle on the screen's safe area (see UiSystem::SafeRect): anchors at the safe
// area's fractions of the screen, no offsets. For a child of a screen canvas (or of a panel that
// covers one); what it holds, laid out against its edges, stays clear of notches and system bars.
class SafeArea : public Component {
public:
    // Sets the anchors from the UI system's screen and safe area; changes nothing when they match.
    void Refresh();

    void OnCreate() override;
    void OnDestroyed() override;

private:
    UiSystem* system_ = nullptr;
};

} // namespace bb
