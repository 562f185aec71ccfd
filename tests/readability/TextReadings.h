#pragma once
// What a player can read of every text in the frame: each text's size on screen and its contrast
// against the pixels actually behind it, measured from three kinds of picture of the same frame.
//
// - as drawn;
// - with the fill of every text left out ("behind"): an outline stays, because it is the text's own
//   plate, shaped like it; a shadow copy (the same words drawn a little offset just before them)
//   stays, because it is part of what the words stand on;
// - with the fills in marker colours ("marked"), a few texts at a time, so each text's glyph
//   pixels and their coverage are found where the renderer really put them, over or under
//   whatever else is drawn.
//
// At each glyph pixel the text's colour (its fill composited as drawn) is compared with "behind";
// a text's contrast is the ratio that 90 % of its glyph pixels reach, so a glyph edge crossing a
// plate's rim or a soldier walking under a world text does not decide it, and a text over a busy
// picture is judged by most of what it stands on.
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawList.h"

#include <functional>
#include <string>
#include <vector>

namespace bb {
class Camera;
class Engine;
class UiSystem;
} // namespace bb

namespace readability {

struct Reading {
    std::string text;
    bool world = false;   // a text standing in the 3D world (or on a world-space canvas)
    float em = 0;         // font size on screen, pixels: the size a designer calls "14 px"
    float inkHeight = 0;  // height of the glyph pixels found on screen
    float ratio = 0;      // contrast that 90 % of the glyph pixels reach
    int ink = 0;          // glyph pixels found (0: the text is hidden by what is drawn over it)
    glm::ivec4 inkBox{0}; // the glyph pixels' bounds: left, top, right, bottom (inclusive)
};

class TextReadings {
public:
    TextReadings(bb::Engine& engine, bb::UiSystem& ui, bb::Renderer& renderer, glm::ivec2 size);

    // Every text of the frame with at least a few visible glyph pixels; shadow copies are part of
    // what stands behind and are not read themselves.
    std::vector<Reading> Measure();
    // The texts of the last Measure that were drawn but are covered by what is drawn over them.
    const std::vector<std::string>& Hidden() const { return hidden_; }
    // The frame as drawn (for pictures of what was measured).
    bb::PixelImage Picture();

private:
    struct Item;
    bb::PixelImage Draw(const std::function<void(bb::UiDrawList&)>& edit);
    const bb::Camera* WorldCamera() const;

    bb::Engine& engine_;
    bb::UiSystem& ui_;
    bb::Renderer& renderer_;
    glm::ivec2 size_;
    std::function<void(bb::UiDrawList&)> edit_;
    std::vector<std::string> hidden_;
};

} // namespace readability
