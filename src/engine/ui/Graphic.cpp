/*
 * Supplies what drawable widgets share: the rectangle lookup, the final colour and a rectangular
 * hit test.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <glm/common.hpp>

namespace bb {

void Graphic::OnCreate() {
    rect_ = &RectTransform::Of(gameObject());
}

RectTransform& Graphic::rectTransform() {
    // Looked up on demand as well, so the accessor also works before OnCreate has run.
    if (!rect_) rect_ = &RectTransform::Of(gameObject());
    return *rect_;
}

const RectTransform& Graphic::rectTransform() const {
    return const_cast<Graphic*>(this)->rectTransform();
}

glm::vec4 Graphic::DrawColour(float groupAlpha) const {
    // The product is clamped, not the factors: a colour of 2 under a tint of 0.5 draws as 1.
    glm::vec4 c = glm::clamp(color_ * tint_, glm::vec4(0.0f), glm::vec4(1.0f));
    c.a *= glm::clamp(groupAlpha, 0.0f, 1.0f);
    return c;
}

bool Graphic::Hit(glm::vec2 local) const {
    return rectTransform().LocalRect().Contains(local);
}

} // namespace bb
