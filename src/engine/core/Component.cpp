/*
 * Keeps the per-component flags by which the engine's loops choose whom to call.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace bb {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // May run OnShow or OnHide before returning; does nothing until OnCreate has begun.
    engine_->RefreshShown(*this);
}

void Component::OnFixedStep() {
    noFixedStep_ = true;
}

void Component::OnFrame() {
    noFrame_ = true;
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->ActiveInHierarchy();
}

} // namespace bb
