#pragma once
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

#include <glm/vec4.hpp>

namespace bb {

struct Sprite;

// A whole texture (a portrait, a render target) over the rectangle, through a uv rectangle.
class RawImage : public Graphic {
public:
    // Loads "path" as an image resource; throws ResourceError when it is missing.
    void SetTexture(const std::string& path);
    void SetTexture(std::shared_ptr<const Sprite> texture);
    // A texture that has no file (one the renderer fills at run time), by its name.
    void SetTextureName(std::string name);
    const std::string& TextureName() const { return textureName_; }
    const std::shared_ptr<const Sprite>& Texture() const { return texture_; }

    // x, y, width, height in texture coordinates, origin at the image's top-left.
    glm::vec4 UvRect() const { return uvRect_; }
    void SetUvRect(glm::vec4 r) { uvRect_ = r; }

    void Emit(UiDrawContext& context) const override;

private:
    std::shared_ptr<const Sprite> texture_;
    std::string textureName_;
    glm::vec4 uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace bb
