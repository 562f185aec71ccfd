/*
 * Turns the screen's safe insets into anchor fractions on the object's own rectangle. It registers
 * with the UI system on creation and unregisters on destruction; without a system the anchors
 * cover the whole parent.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace bb {

void SafeArea::OnCreate() {
    system_ = engine().GetSystem<UiSystem>();
    if (system_) system_->AddSafeArea(*this);
    Refresh();
}

void SafeArea::OnDestroyed() {
    if (system_) system_->RemoveSafeArea(*this);
    system_ = nullptr;
}

void SafeArea::Refresh() {
    RectTransform& rect = RectTransform::Of(gameObject());
    glm::vec2 min(0.0f), max(1.0f);
    if (system_) {
        // Anchors count from the bottom-left, the insets are left, bottom, right, top.
        const glm::vec2 screen = system_->ScreenSize();
        const glm::vec4 in = system_->SafeInsets();
        min = glm::clamp(glm::vec2(in.x, in.y) / screen, 0.0f, 1.0f);
        // A top inset of 100 on a screen 2000 high gives max.y = 0.95. The lower bound min keeps
        // oversized insets from turning the rectangle inside out.
        max = glm::clamp(glm::vec2(1.0f) - glm::vec2(in.z, in.w) / screen, min, glm::vec2(1.0f));
    }
    if (rect.AnchorMin() == min && rect.AnchorMax() == max && rect.SizeDelta() == glm::vec2(0.0f) &&
        rect.AnchoredPosition() == glm::vec2(0.0f))
        return;
    rect.SetAnchors(min, max);
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
}

} // namespace bb
