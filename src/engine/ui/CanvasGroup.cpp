/*
 * Answers subtree questions by walking from an object up to its root on each call, with nothing
 * cached, so changes to a group or the hierarchy show at the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace bb {

void CanvasGroup::SetAlpha(float alpha) {
    // Clamp would let NaN through, and it would then spread into every product in AlphaAt.
    alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::AlphaAt(const GameObject& object) {
    float alpha = 1.0f;
    for (const GameObject* o = &object; o; o = o->Parent())
        for (auto* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled()) alpha *= g->Alpha();
    return alpha;
}

bool CanvasGroup::InteractableAt(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        for (auto* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled() && !g->Interactable()) return false;
    return true;
}

} // namespace bb
