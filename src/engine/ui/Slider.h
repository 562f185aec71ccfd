#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace bb {

class RectTransform;

// A bar showing a value from 0 to 1 by stretching its fill rectangle across the fill area (the
// fill's parent). While interactable, pressing and dragging sets the value from the pointer.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UiEvent<float> onValueChanged;

    float Value() const { return value_; }
    // Clamped to 0..1 (not-a-number reads as 0); tells the listeners when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    RectTransform* FillRect() const { return fill_; }
    void SetFillRect(RectTransform* fill);
    RectTransform* HandleRect() const { return handle_; }
    void SetHandleRect(RectTransform* handle);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);

    void OnShow() override { UpdateVisuals(); }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void Forget(const GameObject& object) override;

private:
    static float Clamp(float v);
    void SetFromPointer(const PointerEvent& e);
    void UpdateVisuals();

    float value_ = 0.0f;
    Direction direction_ = Direction::LeftToRight;
    RectTransform* fill_ = nullptr;
    RectTransform* handle_ = nullptr;
};

} // namespace bb
