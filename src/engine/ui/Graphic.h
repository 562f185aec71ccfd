#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Fadable.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bb {

class RectTransform;
struct UiDrawContext;

// Something the UI draws and the pointer can hit. The colour is kept as set (components above 1
// are allowed and drawn as 1); drawing multiplies it by the tint of a button or slider that uses
// this graphic and by the alpha of the canvas groups above it.
class Graphic : public Component, public Fadable {
public:
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 c) { color_ = c; }
    float Alpha() const override { return color_.a; }
    void SetAlpha(float alpha) override { color_.a = alpha; }

    // Whether the pointer stops at this graphic. Off: pointers pass through to what is beneath.
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    glm::vec4 Tint() const { return tint_; }
    void SetTint(glm::vec4 tint) { tint_ = tint; }

    RectTransform& rectTransform();
    const RectTransform& rectTransform() const;

    // Colour as drawn: colour x tint, clamped to 0..1, alpha x the groups' alpha.
    glm::vec4 DrawColour(float groupAlpha) const;
    // Whether a point in local space (canvas units, pivot at the origin) hits the graphic.
    virtual bool Hit(glm::vec2 local) const;
    virtual void Emit(UiDrawContext& context) const = 0;

    void OnCreate() override;

private:
    glm::vec4 color_{1.0f};
    glm::vec4 tint_{1.0f};
    bool raycastTarget_ = true;
    mutable RectTransform* rect_ = nullptr;
};

} // namespace bb
