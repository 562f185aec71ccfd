#pragma once
#include "engine/ui/UiRect.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bb {

// What the widget tree looks like this frame, for a renderer to draw with no further layout.
//
// Coordinates are in the draw space of the item's layer: x right, y down. For a screen layer that
// is window pixels with the origin at the top-left corner. For a world layer it is the plane of a
// world-space canvas, which `toWorld` maps ((x, y, 0, 1) -> world) into the 3D scene.
struct UiDrawLayer {
    bool worldSpace = false;
    glm::mat4 toWorld{1.0f};
    int sortingOrder = 0;
};

// A textured or flat four-cornered shape, drawn as the triangles (0,1,2) and (0,2,3). Corners run
// top-left, top-right, bottom-right, bottom-left as seen; a radial fill's triangles repeat their
// last corner. Texture coordinates have their origin at the top-left of the image (the order its
// rows are stored in).
struct UiQuad {
    std::array<glm::vec2, 4> position{};
    std::array<glm::vec2, 4> uv{};
    glm::vec4 colour{1.0f}; // straight alpha, each component within 0..1
    std::string texture;    // resource path of the texture; empty draws the flat colour
};

// One laid-out line of text. `rect` is the line's box in draw space: it starts where the first
// glyph's advance starts and is as wide as the measured line and one line height tall; the
// renderer places the baseline inside it. `pixelSize` is the font size in draw-space units.
struct UiTextRun {
    std::string text;
    float pixelSize = 0;
    glm::vec4 colour{1.0f};
    UiRect rect;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // A rim drawn under the glyphs, `outlineWidth` a fraction of the line height (0: none). Its
    // colour is as drawn (the fading of the text already applied), independent of `colour`.
    glm::vec4 outlineColour{0.0f};
    float outlineWidth = 0;
};

struct UiDrawItem {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    int layer = 0;    // index into layers
    size_t index = 0; // index into quads or texts
};

// Items are in drawing order: back to front, layer by layer (layers ascend by sorting order).
struct UiDrawList {
    std::vector<UiDrawLayer> layers;
    std::vector<UiQuad> quads;
    std::vector<UiTextRun> texts;
    std::vector<UiDrawItem> items;

    void Clear() {
        layers.clear();
        quads.clear();
        texts.clear();
        items.clear();
    }
};

} // namespace bb
