#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"

#include <memory>

namespace bb {
class RawImage;
class RenderTexture;
class Texture;
} // namespace bb
class Enemy;

// Capture aid for soldier portraits: copies what has been drawn to the screen, or a render
// target's contents, into a new texture and shows the last capture in `rawImage`. Sits on the
// camera that draws the soldier. Nothing in the game starts a capture; the portrait tool does.
// Without a renderer (headless) a capture is an empty texture of the asked size.
class TestRenderTexture : public bb::Component, public bb::CameraListener {
public:
    bb::Camera* camera = nullptr;
    bb::RawImage* rawImage = nullptr;
    Enemy* _Enemy = nullptr;
    // A capture is asked for at the end of the next render of this object's camera.
    bool isScreenShot = false;
    // Skin of the portrait; -1 for none.
    int _enemyID = -1;

    // The screen's pixels (its full width and height, from the top-left of the current target).
    std::shared_ptr<bb::Texture> ScreenShot();
    // The whole of `rt`; the target active before is active again afterwards, the screen included.
    std::shared_ptr<bb::Texture> RenderTexture2Texture2D(const std::shared_ptr<bb::RenderTexture>& rt);
    // Waits for the end of the current frame, then captures the screen into `rawImage`.
    bb::Routine ScreenShotIEnumerator();

    void OnPostRender(bb::Camera& drawn) override;
    void OnDestroyed() override;

    // The name `rawImage` shows the last capture under.
    std::string TextureName() const;

private:
    void Show(const std::shared_ptr<bb::Texture>& texture);
};
