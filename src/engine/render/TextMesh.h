#pragma once
#include "engine/render/RenderComponent.h"
#include "engine/ui/UiRect.h"

#include <string>

#include <glm/vec4.hpp>

namespace bb {

// Text standing in the world at its object's position, turned to face the camera that draws it
// (the floating score texts). `Size` is the world height of one line; the object's scale scales it.
class TextMesh : public RenderComponent {
public:
    TextMesh() : RenderComponent(Kind::Text) {}
    explicit TextMesh(std::string text) : RenderComponent(Kind::Text), text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 c) { color_ = c; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    float Size() const { return size_; }
    void SetSize(float worldHeight) { size_ = worldHeight; }
    // Which point of the text block sits on the object's position.
    TextAnchor Anchor() const { return anchor_; }
    void SetAnchor(TextAnchor a) { anchor_ = a; }
    // An outline around the glyphs in this colour, `width` as a fraction of the line height (0: none).
    glm::vec4 OutlineColor() const { return outlineColor_; }
    float OutlineWidth() const { return outlineWidth_; }
    void SetOutline(glm::vec4 color, float width) {
        outlineColor_ = color;
        outlineWidth_ = width;
    }
    // Drawn over everything instead of being hidden by what stands in front.
    bool AlwaysOnTop() const { return onTop_; }
    void SetAlwaysOnTop(bool on) { onTop_ = on; }
    // Pixel size the glyphs are rasterised at. 0 (the default) follows the size the text has on
    // screen, so it stays sharp near and far; a fixed size saves atlas space for texts that zoom.
    int RasterSize() const { return rasterSize_; }
    void SetRasterSize(int px) { rasterSize_ = px; }

private:
    std::string text_;
    glm::vec4 color_{1.0f};
    float size_ = 1.0f;
    TextAnchor anchor_ = TextAnchor::MiddleCenter;
    glm::vec4 outlineColor_{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth_ = 0.0f;
    bool onTop_ = false;
    int rasterSize_ = 0;
};

} // namespace bb
