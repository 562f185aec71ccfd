#pragma once
#include "engine/render/RenderComponent.h"

#include <glm/vec3.hpp>

namespace bb {

// The sun: a directional light shining along its object's +z, with a soft ambient that blends from
// the sky colour (surfaces facing up) to the ground colour (facing down). The renderer uses the
// first active light it finds; with none it lights the scene from above and in front.
class Light : public RenderComponent {
public:
    // Map: a shadow map for every caster; it draws the casters' triangles a second time, which on
    // the software rasteriser more than doubles a board frame. Blob (the default): a soft dark disc
    // under each BlobShadow component, next to free.
    enum class Shadows { None, Map, Blob };

    Light() : RenderComponent(Kind::Light) {}

    glm::vec3 Color() const { return color_; }
    void SetColor(glm::vec3 c) { color_ = c; }
    float Intensity() const { return intensity_; }
    void SetIntensity(float i) { intensity_ = i; }
    glm::vec3 AmbientSky() const { return ambientSky_; }
    glm::vec3 AmbientGround() const { return ambientGround_; }
    void SetAmbient(glm::vec3 sky, glm::vec3 ground) {
        ambientSky_ = sky;
        ambientGround_ = ground;
    }
    Shadows ShadowMode() const { return shadows_; }
    void SetShadowMode(Shadows s) { shadows_ = s; }
    // 0 leaves shadowed surfaces as lit as the rest, 1 takes all the direct light away.
    float ShadowStrength() const { return shadowStrength_; }
    void SetShadowStrength(float s) { shadowStrength_ = s; }
    // Shadows are drawn up to this distance from the camera.
    float ShadowDistance() const { return shadowDistance_; }
    void SetShadowDistance(float d) { shadowDistance_ = d; }

private:
    glm::vec3 color_{1.0f, 0.97f, 0.92f};
    float intensity_ = 0.85f;
    glm::vec3 ambientSky_{0.55f, 0.60f, 0.68f};
    glm::vec3 ambientGround_{0.38f, 0.36f, 0.34f};
    Shadows shadows_ = Shadows::Blob;
    float shadowStrength_ = 0.6f;
    float shadowDistance_ = 40.0f;
};

} // namespace bb
