#pragma once
#include "engine/render/RenderComponent.h"

namespace bb {

// A soft round shadow on the ground plane under its object, drawn when the light's shadow mode is
// Blob. It fades as the object rises, and is gone above `fadeHeight`.
class BlobShadow : public RenderComponent {
public:
    BlobShadow() : RenderComponent(Kind::BlobShadow) {}
    explicit BlobShadow(float radius) : RenderComponent(Kind::BlobShadow), radius_(radius) {}

    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float GroundHeight() const { return ground_; }
    void SetGroundHeight(float y) { ground_ = y; }
    float FadeHeight() const { return fadeHeight_; }
    void SetFadeHeight(float h) { fadeHeight_ = h; }
    float Opacity() const { return opacity_; }
    void SetOpacity(float a) { opacity_ = a; }

private:
    float radius_ = 0.5f;
    float ground_ = 0.0f;
    float fadeHeight_ = 6.0f;
    float opacity_ = 0.45f;
};

} // namespace bb
