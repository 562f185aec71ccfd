#pragma once
#include "engine/core/PointerEvent.h"

namespace bb {

// Implemented by components that take pointer events from the UI (buttons, sliders, the match's
// touch input on a screen-covering element). The handler that takes a pointer's down also gets
// its drags and its up, wherever the pointer moves; the click follows an up over the same handler.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
};

} // namespace bb
