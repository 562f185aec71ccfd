/*
 * Turns an object's transform and the lens settings into view and projection matrices, and uses
 * them to convert between world points and target pixels. Both conversions take the aspect from
 * the viewport's pixel size and flip y, since pixels count downward while normalised coordinates
 * go up. Nothing is cached, so a moved object or changed setting shows in the next call.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace bb {

void Camera::SetClipPlanes(float nearClip, float farClip) {
    // Near is settled first because far is then held beyond it; equal planes would make the
    // projection divide by zero.
    near_ = std::max(nearClip, 1e-4f);
    far_ = std::max(farClip, near_ + 1e-3f);
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = gameObject().transform();
    const glm::vec3 eye = t.Position();
    return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

glm::mat4 Camera::DrawViewMatrix() const {
    if (drawShift_ == glm::vec2(0.0f)) return ViewMatrix();
    return glm::translate(glm::mat4(1.0f), glm::vec3(-drawShift_, 0.0f)) * ViewMatrix();
}

float Camera::FieldOfViewAt(float aspect) const {
    const float fov = std::clamp(fov_, 1e-2f, 179.0f);
    aspect = std::max(aspect, 1e-4f);
    if (fitAspect_ <= 0.0f || aspect >= fitAspect_) return fov;
    // The half-angle's tangent grows as the view narrows: 60 degrees fitted to 0.5625 becomes
    // about 66 at aspect 0.5.
    const float halfTan = std::tan(glm::radians(fov) * 0.5f) * fitAspect_ / aspect;
    return std::clamp(glm::degrees(2.0f * std::atan(halfTan)), 1e-2f, 179.0f);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    aspect = std::max(aspect, 1e-4f);
    if (orthographic_) {
        const float half = fitAspect_ > 0.0f && aspect < fitAspect_ ? orthoSize_ * fitAspect_ / aspect : orthoSize_;
        return glm::orthoLH_NO(-half * aspect, half * aspect, -half, half, near_, far_);
    }
    return glm::perspectiveLH_NO(glm::radians(FieldOfViewAt(aspect)), aspect, near_, far_);
}

glm::vec4 Camera::PixelRect(glm::vec2 targetSize) const {
    return {viewport_.x * targetSize.x, viewport_.y * targetSize.y, viewport_.z * targetSize.x,
            viewport_.w * targetSize.y};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 targetSize) const {
    const glm::vec4 px = PixelRect(targetSize);
    const glm::vec4 clip = ProjectionMatrix(px.z / std::max(px.w, 1.0f)) * ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    // Perspective gives w 0 in the camera's own plane. Behind it w is negative and x, y come out
    // mirrored, so callers should check the returned z.
    const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    return {px.x + (ndc.x * 0.5f + 0.5f) * px.z, px.y + (0.5f - ndc.y * 0.5f) * px.w, view.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel, glm::vec2 targetSize) const {
    const glm::vec4 px = PixelRect(targetSize);
    const glm::vec2 ndc((pixel.x - px.x) / std::max(px.z, 1.0f) * 2.0f - 1.0f,
                        1.0f - (pixel.y - px.y) / std::max(px.w, 1.0f) * 2.0f);
    const glm::mat4 inv = glm::inverse(ProjectionMatrix(px.z / std::max(px.w, 1.0f)) * ViewMatrix());
    // Depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at the
    // eye.
    glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    return {glm::vec3(a), glm::normalize(glm::vec3(b - a))};
}

} // namespace bb
