#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Fadable.h"

namespace bb {

// Settings over a whole subtree: its alpha multiplies the alpha of every graphic below it (nested
// groups multiply), `interactable` off makes every button, slider and field below it inert, and
// `blocksRaycasts` off lets the pointer pass through the subtree to whatever lies beneath.
class CanvasGroup : public Component, public Fadable {
public:
    float Alpha() const override { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float alpha) override;
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

    // Product of the alphas of the active groups on this object and its parents.
    static float AlphaAt(const GameObject& object);
    // No active group on this object or its parents turns interaction off.
    static bool InteractableAt(const GameObject& object);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

} // namespace bb
