/*
 * Turns a value from 0 to 1 into anchors for a fill and a handle, and turns a pointer position
 * back into a value. Both mappings use the same axis and reversal rules, so they have to change
 * together. Pointer input ends in SetValue and so notifies listeners, while changing a part or the
 * direction only moves the visuals.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace bb {

float Slider::Clamp(float v) {
    // Clamping can let not-a-number through, as comparisons with it are false, and the equality
    // test in SetValue would then never match.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void Slider::SetValue(float value) {
    const float v = Clamp(value);
    // The comparison uses the clamped value: at 1.0, setting 1.7 calls no listener.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* fill) {
    fill_ = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* handle) {
    handle_ = handle;
    UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (fill_) {
        glm::vec2 lo = fill_->AnchorMin(), hi = fill_->AnchorMax();
        // At 0.25 the fill spans anchors 0 to 0.25, or 0.75 to 1 when reversed; the other axis
        // keeps its anchors.
        lo[axis] = reversed ? 1.0f - value_ : 0.0f;
        hi[axis] = reversed ? 1.0f : value_;
        fill_->SetAnchors(lo, hi);
    }
    if (handle_) {
        glm::vec2 lo = handle_->AnchorMin(), hi = handle_->AnchorMax();
        lo[axis] = hi[axis] = reversed ? 1.0f - value_ : value_;
        handle_->SetAnchors(lo, hi);
    }
}

void Slider::OnPointerDown(const PointerEvent& e) {
    // The base records the press first, which OnDrag requires later.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable() && IsPressed()) SetFromPointer(e);
}

void Slider::SetFromPointer(const PointerEvent& e) {
    if (!ui()) return;
    // The fill area is the space the fill stretches over; without one, the slider's own rectangle.
    RectTransform* area = fill_ ? fill_->ParentRect() : nullptr;
    if (!area) area = &RectTransform::Of(gameObject());
    const auto local = ui()->ScreenToLocal(area->gameObject(), e.position);
    if (!local) return;
    const UiRect r = area->LocalRect();
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (r.size[axis] <= 0) return;
    // In an area 200 long starting at -100, a pointer at -50 gives 0.25, or 0.75 when reversed.
    // Positions outside the area are clamped by SetValue.
    float t = ((*local)[axis] - r.min[axis]) / r.size[axis];
    SetValue(reversed ? 1.0f - t : t);
}

void Slider::Forget(const GameObject& object) {
    Selectable::Forget(object);
    if (fill_ && &fill_->gameObject() == &object) fill_ = nullptr;
    if (handle_ && &handle_->gameObject() == &object) handle_ = nullptr;
}

} // namespace bb
