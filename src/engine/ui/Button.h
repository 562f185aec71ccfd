#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace bb {

// A click is a pointer down and up on the button, both while it is interactable.
class Button : public Selectable {
public:
    UiEvent<> onClick;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnHide() override;

private:
    bool eligible_ = false; // the current press began while interactable
};

} // namespace bb
