#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace bb {
class Engine;
class GameObject;
class Image;
class Material;
class Mesh;
} // namespace bb

// Small helpers shared by the look builders.
class LookKit {
public:
    // The placement of a part: translate, then turn (Euler degrees, as transforms take them), then scale.
    static glm::mat4 At(const glm::vec3& position, const glm::vec3& eulerDegrees = glm::vec3(0.0f),
                        const glm::vec3& scale = glm::vec3(1.0f));

    // The mesh without its triangles whose corners all lie above `above`, or all at or below `below`,
    // and without the vertices only those used: faces that lie inside another part or under a
    // covering one cost the rasteriser their vertices and set-up (and their pixels, where drawn
    // first) for nothing.
    static std::shared_ptr<bb::Mesh> Between(const bb::Mesh& mesh, float below, float above);

    // Like Part, for a large mesh of flat faces and rounded ones: the flat faces (one normal each,
    // lit at their corners at any size) under `name`, the rounded ones (lit per pixel where large)
    // in a child of it, so the renderer lights each part the cheaper way that looks the same.
    static bb::GameObject* FlatAndRoundedParts(bb::Engine& engine, bb::GameObject* parent, const std::string& name,
                                               const bb::Mesh& mesh, std::shared_ptr<bb::Material> material,
                                               const glm::vec3& localPosition = glm::vec3(0.0f));

    // A child object drawing `mesh` with `material`.
    static bb::GameObject* Part(bb::Engine& engine, bb::GameObject* parent, const std::string& name,
                                std::shared_ptr<bb::Mesh> mesh, std::shared_ptr<bb::Material> material,
                                const glm::vec3& localPosition = glm::vec3(0.0f));

    // A world canvas lying flat `y` above its parent, `size` world units square, holding one image
    // that fills it: the canvas is the parent's next child and the image that canvas's first child.
    // `sprite` is a sprite resource path; empty, or missing from the assets, gives a plain square.
    static bb::Image* FlatImage(bb::Engine& engine, bb::GameObject* parent, const std::string& name, float size,
                                float y, const glm::vec4& color, const std::string& sprite = "");

    // The screens' sprites built from SVG at build time.
    static constexpr const char* kRingSprite = "Brawlbox/ScenesUI/UI/ring";
    static constexpr const char* kPadSprite = "Brawlbox/ScenesUI/UI/look_pad";
    static constexpr const char* kPadGlowSprite = "Brawlbox/ScenesUI/UI/look_pad_glow";
    static constexpr const char* kMarkerSprite = "Brawlbox/ScenesUI/UI/look_marker";
    static constexpr const char* kBigIconSprite = "Brawlbox/ScenesUI/UI/icon_big";
};
