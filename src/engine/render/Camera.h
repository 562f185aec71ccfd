#pragma once
#include "engine/render/RenderComponent.h"

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

namespace bb {

class RenderTexture;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
};

// A view into the world from its object's transform, looking along its +z with +y up. The world is
// left-handed as seen (+x right, +y up, +z into the screen), so nothing appears mirrored.
// Every active, enabled camera renders each frame, in ascending depth, into its target texture or
// the screen. Only objects whose layer bit is in the culling mask are drawn.
class Camera : public RenderComponent {
public:
    enum class Clear { Color, Depth, Nothing };

    Camera() : RenderComponent(Kind::Camera) {}

    // Vertical field of view in degrees.
    float FieldOfView() const { return fov_; }
    void SetFieldOfView(float degrees) { fov_ = degrees; }
    // Views narrower than this aspect (width / height) widen the vertical field of view so that the
    // horizontal view stays the one seen at this aspect: what fits across a reference window fits
    // across a narrower one. 0 (the default) keeps the vertical field of view at every aspect.
    float FitAspect() const { return fitAspect_; }
    void SetFitAspect(float aspect) { fitAspect_ = aspect; }
    // The vertical field of view, in degrees, used for a view of this aspect.
    float FieldOfViewAt(float aspect) const;
    float NearClip() const { return near_; }
    float FarClip() const { return far_; }
    void SetClipPlanes(float nearClip, float farClip);
    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool on) { orthographic_ = on; }
    // Half the view's height in world units, for orthographic cameras.
    float OrthographicSize() const { return orthoSize_; }
    void SetOrthographicSize(float s) { orthoSize_ = s; }

    Clear ClearFlags() const { return clear_; }
    void SetClearFlags(Clear c) { clear_ = c; }
    glm::vec4 BackgroundColor() const { return background_; }
    void SetBackgroundColor(glm::vec4 c) { background_ = c; }
    float Depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    uint32_t CullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }
    // Part of the target drawn into, as fractions: x, y (from the top-left), width, height.
    glm::vec4 ViewportRect() const { return viewport_; }
    void SetViewportRect(glm::vec4 r) { viewport_ = r; }

    // Null renders to the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> rt) { target_ = std::move(rt); }

    glm::mat4 ViewMatrix() const;
    // A shift of the drawn picture in view units (x right, y up), for a camera shake: only what is
    // drawn moves. The object, ViewMatrix and the screen/world conversions (and so every pointer
    // ray) stay put.
    glm::vec2 DrawShift() const { return drawShift_; }
    void SetDrawShift(glm::vec2 shift) { drawShift_ = shift; }
    // ViewMatrix with the draw shift applied: what the renderer draws with.
    glm::mat4 DrawViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // The viewport in pixels of a target of this size: x, y from the top-left, width, height.
    glm::vec4 PixelRect(glm::vec2 targetSize) const;
    // A world point in target pixels (origin top-left) and, in z, its distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 targetSize) const;
    // The ray from the camera through a pixel of the target.
    Ray ScreenPointToRay(glm::vec2 pixel, glm::vec2 targetSize) const;

private:
    float fov_ = 60.0f;
    float fitAspect_ = 0.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    bool orthographic_ = false;
    float orthoSize_ = 5.0f;
    Clear clear_ = Clear::Color;
    glm::vec4 background_{0.19f, 0.30f, 0.47f, 1.0f};
    float depth_ = 0.0f;
    uint32_t cullingMask_ = 0xffffffffu;
    glm::vec4 viewport_{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec2 drawShift_{0.0f};
    std::shared_ptr<RenderTexture> target_;
};

// Components on a camera's object that want to know when it has drawn (capture aids).
class CameraListener {
public:
    virtual ~CameraListener() = default;
    virtual void OnPostRender(Camera& camera) = 0;
};

} // namespace bb
