#pragma once
#include "engine/render/Mesh.h"

#include <memory>

namespace bb {

// Procedural meshes, centred on the origin unless said otherwise, with smooth normals on curved
// surfaces and flat ones on flat faces. uv runs 0..1 across each face or around each surface.
// Defaults are low-poly: on the software rasteriser a frame's cost follows its triangle count,
// so small figures want few segments.
class Primitives {
public:
    // A box of this full size.
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
    // A box whose edges and corners are rounded by `radius` (clamped to half the smallest side),
    // each rounding made of `segments` steps.
    static std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float radius, int segments = 3);
    // Along y from -height/2 to +height/2, with caps. A zero top radius makes a cone.
    static std::shared_ptr<Mesh> Cylinder(float radiusBottom, float radiusTop, float height, int segments = 12);
    // Along y, `height` from end to end (at least 2 * radius), like a standing figure's body.
    static std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 8, int rings = 2);
    static std::shared_ptr<Mesh> Sphere(float radius, int segments = 12, int rings = 8);
    // In the xz plane facing +y, `cells` squares per side.
    static std::shared_ptr<Mesh> Plane(const glm::vec2& size = glm::vec2(10.0f), int cells = 1);
    // In the xy plane facing -z, so a camera looking along +z sees its front.
    static std::shared_ptr<Mesh> Quad(const glm::vec2& size = glm::vec2(1.0f));
    // A flat ring in the xz plane facing +y (a landing marker).
    static std::shared_ptr<Mesh> Ring(float innerRadius, float outerRadius, int segments = 32);
};

} // namespace bb
