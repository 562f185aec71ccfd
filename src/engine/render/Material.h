#pragma once
#include "engine/render/RenderIds.h"

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec4.hpp>

namespace bb {

class Texture;

// How a surface looks. Renderers hold materials by shared pointer, so the same material object can
// be handed to many renderers and compared by identity ("is this die in the player's material?").
// A material draws in the transparent pass when its blend is not Opaque or its alpha is below 1.
class Material {
public:
    enum class Blend { Opaque, Alpha, Additive };

    Material() = default;
    explicit Material(glm::vec4 color, bool lit = true) : color_(color), lit_(lit) {}
    static std::shared_ptr<Material> Create(glm::vec4 color, bool lit = true) {
        return std::make_shared<Material>(color, lit);
    }

    // In creation order: draws sort by it, never by address, so the order (and so which of two
    // surfaces at the same depth wins) does not depend on where the heap happened to put them.
    uint64_t Id() const { return id_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 c) { color_ = c; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

    // Unlit surfaces show their colour as is: icons, markers, effects.
    bool Lit() const { return lit_; }
    void SetLit(bool lit) { lit_ = lit; }
    Blend GetBlend() const { return blend_; }
    void SetBlend(Blend b) { blend_ = b; }
    bool DoubleSided() const { return doubleSided_; }
    void SetDoubleSided(bool on) { doubleSided_ = on; }
    // Transparent surfaces draw in ascending queue, then back to front within one queue.
    int Queue() const { return queue_; }
    void SetQueue(int q) { queue_ = q; }

    bool Transparent() const { return blend_ != Blend::Opaque || color_.a < 1.0f; }

private:
    uint64_t id_ = NextRenderId();
    std::string name_;
    glm::vec4 color_{1.0f};
    std::shared_ptr<Texture> texture_;
    bool lit_ = true;
    Blend blend_ = Blend::Opaque;
    bool doubleSided_ = false;
    int queue_ = 0;
};

} // namespace bb
