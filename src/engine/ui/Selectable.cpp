/*
 * Keeps a control's pressed and interactable state and turns it into a tint on one target graphic.
 * Pointer events and setters change the state and then call RefreshTint, which also runs on each
 * frame, so a change in a canvas group above shows without a notification. The control registers
 * with the UI system on creation and leaves it on destruction.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace bb {

void Selectable::OnCreate() {
    // A target set before creation, even a null one, is kept because SetTargetGraphic marks it as
    // chosen.
    if (!targetChosen_) target_ = gameObject().GetComponent<Graphic>();
    system_ = engine().GetSystem<UiSystem>();
    if (system_) system_->AddSelectable(*this);
    RefreshTint();
}

void Selectable::OnDestroyed() {
    if (system_) system_->RemoveSelectable(*this);
    system_ = nullptr;
}

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && IsActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // The graphic being let go returns to white, or it would keep its last tint.
    if (target_ && target_ != graphic) target_->SetTint(glm::vec4(1.0f));
    target_ = graphic;
    targetChosen_ = true;
    RefreshTint();
}

void Selectable::SetColors(const Colors& c) {
    colors_ = c;
    RefreshTint();
}

void Selectable::OnHide() {
    pressed_ = false;
    RefreshTint();
}

void Selectable::OnPointerDown(const PointerEvent&) {
    // A press on a disabled control is not recorded, so enabling it mid-press does not make it
    // look pressed.
    pressed_ = IsInteractable();
    RefreshTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    RefreshTint();
}

void Selectable::Forget(const GameObject& object) {
    if (target_ && &target_->gameObject() == &object) target_ = nullptr;
}

void Selectable::RefreshTint() {
    if (!target_) return;
    // Hidden controls keep the tint they would show, so they appear right when shown again.
    const bool usable = interactable_ && CanvasGroup::InteractableAt(gameObject());
    target_->SetTint(!usable ? colors_.disabled : pressed_ ? colors_.pressed : colors_.normal);
}

} // namespace bb
