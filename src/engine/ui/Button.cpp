/*
 * Arms on a press made while interactable and fires onClick if still interactable at the click;
 * hiding disarms it.
 */
#include "engine/ui/Button.h"

namespace bb {

void Button::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    eligible_ = IsInteractable();
}

void Button::OnPointerClick(const PointerEvent&) {
    const bool click = eligible_ && IsInteractable();
    eligible_ = false;
    if (click) onClick.Invoke();
}

void Button::OnHide() {
    Selectable::OnHide();
    eligible_ = false;
}

} // namespace bb
