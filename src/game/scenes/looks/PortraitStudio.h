#pragma once
#include "engine/render/PixelImage.h"

#include <memory>

namespace bb {
class Engine;
class RenderTexture;
} // namespace bb
class Enemy;
class TestRenderTexture;

// The set where the shop's soldier portraits are made: a display soldier in front of a plain
// backdrop, lit like the board, seen by a camera that draws into a target of the portrait's size
// and carries the capture aid. Needs only the engine's resources (the skin table): no game scene.
class PortraitStudio {
public:
    // The shop's portrait frame is 168 x 146; drawn at twice that for a crisp picture.
    static constexpr int kWidth = 336;
    static constexpr int kHeight = 292;
    static constexpr const char* kFilePrefix = "enemyIcon_";

    explicit PortraitStudio(bb::Engine& engine);
    ~PortraitStudio();

    int SkinCount() const;
    // Dresses the soldier in skin `id` and lets it settle into its idle pose for a few frames; the
    // next render draws the portrait.
    void Pose(int id);
    // The target's pixels through the capture aid (a renderer must be on the engine and have drawn).
    bb::PixelImage Capture();

    Enemy& Soldier() { return *soldier_; }
    TestRenderTexture& Aid() { return *aid_; }

private:
    bb::Engine& engine_;
    std::shared_ptr<bb::RenderTexture> target_;
    Enemy* soldier_ = nullptr;
    TestRenderTexture* aid_ = nullptr;
};
