#pragma once
#include "engine/render/RenderComponent.h"

#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bb {

class Material;

// A ribbon through a list of points that turns to face the camera, its width and colour blending
// from the first point to the last (the aim arc). Points are world positions unless
// SetUseWorldSpace(false), then they are local to the object. Fewer than two points draw nothing.
class LineRenderer : public RenderComponent {
public:
    LineRenderer() : RenderComponent(Kind::Line) {}

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int n) { positions_.resize(n > 0 ? n : 0, glm::vec3(0.0f)); }
    // Ignored for an index outside 0..PositionCount()-1.
    void SetPosition(int index, const glm::vec3& p) {
        if (index >= 0 && index < PositionCount()) positions_[index] = p;
    }
    glm::vec3 GetPosition(int index) const {
        return index >= 0 && index < PositionCount() ? positions_[index] : glm::vec3(0.0f);
    }
    const std::vector<glm::vec3>& Positions() const { return positions_; }
    void SetPositions(std::vector<glm::vec3> p) { positions_ = std::move(p); }

    float StartWidth() const { return startWidth_; }
    float EndWidth() const { return endWidth_; }
    void SetWidth(float start, float end) {
        startWidth_ = start;
        endWidth_ = end;
    }
    glm::vec4 StartColor() const { return startColor_; }
    glm::vec4 EndColor() const { return endColor_; }
    void SetStartColor(glm::vec4 c) { startColor_ = c; }
    void SetEndColor(glm::vec4 c) { endColor_ = c; }
    void SetColors(glm::vec4 start, glm::vec4 end) {
        startColor_ = start;
        endColor_ = end;
    }
    bool UseWorldSpace() const { return worldSpace_; }
    void SetUseWorldSpace(bool on) { worldSpace_ = on; }
    // Optional: its colour multiplies the line's, its texture runs along it.
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

private:
    std::vector<glm::vec3> positions_;
    float startWidth_ = 0.1f;
    float endWidth_ = 0.1f;
    glm::vec4 startColor_{1.0f};
    glm::vec4 endColor_{1.0f};
    bool worldSpace_ = true;
    std::shared_ptr<Material> material_;
};

} // namespace bb
