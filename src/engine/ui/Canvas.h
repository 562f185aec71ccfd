#pragma once
#include "engine/core/Component.h"

#include <glm/vec2.hpp>

namespace bb {

class UiSystem;

// The root of a widget tree. A screen canvas covers the window: its rectangle is the window
// measured in canvas units, scaled from the reference resolution (portrait 720x1280 by default)
// by the match rule, and its Transform is driven so world units are window pixels (origin at the
// bottom-left, y up, as widgets' world positions are). A world canvas is placed by its own
// Transform in the 3D scene and is drawn there; it takes no pointer events.
//
// Canvases draw in ascending sorting order, equal orders in hierarchy order. A canvas inside
// another one draws as part of its parent unless it overrides the sorting.
class Canvas : public Component {
public:
    enum class RenderMode { Screen, World };
    // How a screen canvas scales from its reference resolution: by the match rule, or so that the
    // reference always fits inside the window (the canvas grows in the window's longer direction,
    // so a layout drawn for the reference never leaves the window, whatever its shape).
    enum class ScaleMode { MatchWidthOrHeight, Expand };

    explicit Canvas(RenderMode mode = RenderMode::Screen) : mode_(mode) {}

    RenderMode Mode() const { return mode_; }
    // Turning a screen canvas into a world one resets its scale to 1 (the screen fit had set it).
    void SetRenderMode(RenderMode mode);
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on) { overrideSorting_ = on; }

    glm::vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 r);
    // 0 scales by the width ratio, 1 by the height ratio, between them a geometric blend.
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m);

    ScaleMode GetScaleMode() const { return scaleMode_; }
    void SetScaleMode(ScaleMode mode);

    // Window pixels per canvas unit (1 for world canvases).
    float ScaleFactor() const { return scale_; }
    // No canvas above it.
    bool IsRoot() const;
    // Draws as a layer of its own: a root, or a nested canvas that overrides the sorting.
    bool IsLayer() const { return IsRoot() || overrideSorting_; }

    // Lays the canvas out over a window of this size (pixels). Called by the UI system.
    void Fit(glm::vec2 windowSize);

    void OnCreate() override;
    void OnDestroyed() override;

private:
    friend class UiSystem;
    RenderMode mode_ = RenderMode::Screen;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    glm::vec2 referenceResolution_{720.0f, 1280.0f};
    float match_ = 0.5f;
    ScaleMode scaleMode_ = ScaleMode::MatchWidthOrHeight;
    float scale_ = 1.0f;
    UiSystem* system_ = nullptr;
};

} // namespace bb
