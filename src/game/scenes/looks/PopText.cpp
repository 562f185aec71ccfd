/*
 * Pop restarts a reusable world text, and OnFrame derives its size, opacity and height from Age
 * each frame until it goes back to the pool. Age is negative while the delay runs, which keeps the
 * text transparent.
 */
#include "game/scenes/looks/PopText.h"

#include "engine/core/Engine.h"
#include "engine/render/TextMesh.h"

#include <algorithm>

void PopText::Pop(const std::string& words, const glm::vec4& colour, float size, double delay) {
    start_ = engine().Time() + delay;
    size_ = size;
    colour_ = colour;
    // Taken once, as the base the rise is added to each frame, so the object must be placed before
    // Pop.
    baseY_ = transform().Position().y;
    if (text) {
        text->SetText(words);
        text->SetSize(size);
    }
    OnFrame();
}

double PopText::Age() const {
    return engine().Time() - start_;
}

void PopText::OnFrame() {
    const double age = Age();
    if (age >= kLife) {
        engine().pool().Release(&gameObject());
        return;
    }
    if (!text) return;
    if (age < 0) {
        // Waiting for its turn: not drawn yet.
        text->SetColor(glm::vec4(0.0f));
        text->SetOutline(glm::vec4(0.0f), kOutline);
        return;
    }
    // Overshoot to 1.35 of its size, then settle at 1.
    float scale = 1.0f;
    if (age < kPopTime) {
        const float k = static_cast<float>(age / kPopTime);
        // Both halves meet at 1.35 when k is 0.6; k = 0.3 gives 0.675 and k = 0.8 gives 1.175.
        scale = k < 0.6f ? 1.35f * k / 0.6f : 1.35f - 0.35f * (k - 0.6f) / 0.4f;
    }
    text->SetSize(size_ * std::max(scale, 0.05f));
    const float fadeFrom = 0.65f;
    const float life = static_cast<float>(age / kLife);
    glm::vec4 c = colour_;
    if (life > fadeFrom) c.a *= 1.0f - (life - fadeFrom) / (1.0f - fadeFrom);
    text->SetColor(c);
    glm::vec4 ink = text->OutlineColor();
    ink.a = c.a;
    text->SetOutline(ink, kOutline);
    glm::vec3 p = transform().Position();
    p.y = baseY_ + kRise * life;
    transform().SetPosition(p);
}
