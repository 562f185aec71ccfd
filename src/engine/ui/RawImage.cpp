/*
 * Draws a texture as one tinted quad over the element's rectangle. Emit reads only textureName_,
 * which each setter updates; texture_ holds the loaded resource and is empty when a name is set
 * directly.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDrawContext.h"

namespace bb {

void RawImage::SetTexture(const std::string& path) {
    SetTexture(engine().resources().Load<Sprite>(path));
}

void RawImage::SetTexture(std::shared_ptr<const Sprite> texture) {
    texture_ = std::move(texture);
    textureName_ = texture_ ? texture_->texture : std::string();
}

void RawImage::SetTextureName(std::string name) {
    texture_.reset();
    textureName_ = std::move(name);
}

void RawImage::Emit(UiDrawContext& context) const {
    const glm::vec4 colour = DrawColour(context.groupAlpha);
    if (colour.a <= 0) return;
    const UiRect r = rectTransform().LocalRect();
    // A uv rectangle of (0.5, 0, 0.5, 1) gives corners (0.5, 0) and (1, 1), the right half.
    const glm::vec2 uv0(uvRect_.x, uvRect_.y), uv1(uvRect_.x + uvRect_.z, uvRect_.y + uvRect_.w);
    context.AddQuad({glm::vec2{r.min.x, r.Max().y}, r.Max(), glm::vec2{r.Max().x, r.min.y}, r.min},
                    {uv0, glm::vec2{uv1.x, uv0.y}, uv1, glm::vec2{uv0.x, uv1.y}}, colour, textureName_);
}

} // namespace bb
