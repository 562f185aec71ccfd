/*
 * Fits a root screen canvas to the window. Each setter that affects the fit, the creation hook and
 * a switch back to screen mode all end in Fit, which derives the scale, drives the rectangle's
 * size in canvas units and then places the Transform so that world units are pixels. World and
 * nested canvases are left alone by it. The UI system pointer is taken at creation and dropped on
 * destruction.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace bb {

void Canvas::OnCreate() {
    RectTransform::Of(gameObject());
    system_ = engine().GetSystem<UiSystem>();
    if (system_) {
        system_->AddCanvas(*this);
        Fit(system_->ScreenSize());
    } else {
        // Without a UI system the reference stands in for the window, so both ratios are 1 and so
        // is the scale.
        Fit(referenceResolution_);
    }
}

void Canvas::OnDestroyed() {
    if (system_) system_->RemoveCanvas(*this);
    system_ = nullptr;
}

void Canvas::SetRenderMode(RenderMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    if (mode_ == RenderMode::World) {
        // The size is released so that the canvas no longer keeps the window's dimensions.
        if (auto* rect = gameObject().GetComponent<RectTransform>()) rect->ClearDrivenSize();
        if (scale_ != 1.0f) transform().SetLocalScale(glm::vec3(1.0f));
        scale_ = 1.0f;
    } else {
        Fit(system_ ? system_->ScreenSize() : referenceResolution_);
    }
}

void Canvas::SetReferenceResolution(glm::vec2 r) {
    // The floor of 1 keeps Fit's divisions and logarithms finite.
    referenceResolution_ = glm::max(r, glm::vec2(1.0f));
    if (mode_ == RenderMode::Screen) Fit(system_ ? system_->ScreenSize() : referenceResolution_);
}

void Canvas::SetMatchWidthOrHeight(float m) {
    match_ = std::clamp(m, 0.0f, 1.0f);
    if (mode_ == RenderMode::Screen) Fit(system_ ? system_->ScreenSize() : referenceResolution_);
}

void Canvas::SetScaleMode(ScaleMode mode) {
    scaleMode_ = mode;
    if (mode_ == RenderMode::Screen) Fit(system_ ? system_->ScreenSize() : referenceResolution_);
}

bool Canvas::IsRoot() const {
    for (GameObject* p = gameObject().Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Fit(glm::vec2 window) {
    if (mode_ != RenderMode::Screen || !IsRoot()) return;
    window = glm::max(window, glm::vec2(1.0f));
    if (scaleMode_ == ScaleMode::Expand) {
        scale_ = std::min(window.x / referenceResolution_.x, window.y / referenceResolution_.y);
    } else {
        // Geometric blend: a window twice as wide and half as tall keeps the scale at match 0.5.
        const float logW = std::log2(window.x / referenceResolution_.x);
        const float logH = std::log2(window.y / referenceResolution_.y);
        // A 1440x1280 window over a 720x1280 reference gives logW 1 and logH 0, so match 0.5
        // yields 2^0.5, about 1.41. Expand would take the smaller ratio, 1, and make the canvas
        // 1440x1280 units.
        scale_ = std::exp2(logW + (logH - logW) * match_);
    }
    RectTransform& rect = RectTransform::Of(gameObject());
    rect.SetDrivenSize(window / scale_);
    const glm::vec2 pivot = rect.Pivot();
    transform().SetRotation(glm::quat(1, 0, 0, 0));
    // Puts the pivot where the rectangle's bottom-left corner falls on the world origin: pivot
    // 0.5, 0.5 in a 1440x1280 window lands at 720, 640.
    transform().SetPosition({window.x * pivot.x, window.y * pivot.y, 0.0f});
    const GameObject* parent = gameObject().Parent();
    const glm::vec3 parentScale = parent ? parent->transform().LossyScale() : glm::vec3(1.0f);
    // Cancels the parent's world scale: a scale of 1.5 under a parent scaled by 2 becomes 0.75
    // locally. The floor avoids dividing by zero.
    transform().SetLocalScale(glm::vec3(scale_) / glm::max(parentScale, glm::vec3(1e-6f)));
}

} // namespace bb
