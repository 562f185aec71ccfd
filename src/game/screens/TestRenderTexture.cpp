/*
 * Reads drawn pixels back from the renderer into new textures and displays them through a
 * named-texture entry. The post-render flag and the end-of-frame routine both run ScreenShot and
 * then Show, which registers the texture and points the raw image at its name.
 * RenderTexture2Texture2D only returns its copy and leaves displaying it to the caller.
 * Destruction removes the named entry.
 */
#include "game/screens/TestRenderTexture.h"

#include "engine/core/Engine.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

std::string TestRenderTexture::TextureName() const {
    return "TestRenderTexture/" + std::to_string(Sequence());
}

std::shared_ptr<bb::Texture> TestRenderTexture::ScreenShot() {
    bb::Renderer* renderer = engine().GetSystem<bb::Renderer>();
    glm::ivec2 screen(0);
    // The UI size is the fallback, kept while a target is active or when there is no renderer.
    if (const auto* ui = engine().GetSystem<bb::UiSystem>()) screen = glm::ivec2(ui->ScreenSize());
    // The screen is what the renderer draws to when no target is active.
    if (renderer && !renderer->ActiveTarget()) screen = renderer->ActiveTargetSize();
    bb::PixelImage image(std::max(screen.x, 0), std::max(screen.y, 0));
    if (renderer && !image.Empty()) {
        // A smaller active target gives what it has; the rest of the texture stays clear.
        const bb::PixelImage read = renderer->ReadPixels({0, 0, screen.x, screen.y});
        // Both sizes bound the copy: a 512x512 read into an 800x600 image fills only 512x512.
        for (int y = 0; y < std::min(read.Height(), image.Height()); ++y)
            for (int x = 0; x < std::min(read.Width(), image.Width()); ++x)
                image.Set(x, y, read.At(x, y));
    }
    return std::make_shared<bb::Texture>(std::move(image));
}

std::shared_ptr<bb::Texture> TestRenderTexture::RenderTexture2Texture2D(const std::shared_ptr<bb::RenderTexture>& rt) {
    // A null target yields a default texture, not a null pointer.
    if (!rt) return std::make_shared<bb::Texture>();
    bb::Renderer* renderer = engine().GetSystem<bb::Renderer>();
    if (!renderer) return std::make_shared<bb::Texture>(bb::PixelImage(rt->Width(), rt->Height()));
    return std::make_shared<bb::Texture>(renderer->ReadTarget(rt));
}

bb::Routine TestRenderTexture::ScreenShotIEnumerator() {
    co_await bb::EndOfFrame{};
    Show(ScreenShot());
}

void TestRenderTexture::OnPostRender(bb::Camera&) {
    if (!isScreenShot) return;
    // Cleared before capturing, so one request gives one capture instead of one per render.
    isScreenShot = false;
    Show(ScreenShot());
}

void TestRenderTexture::Show(const std::shared_ptr<bb::Texture>& texture) {
    if (!rawImage) return;
    if (bb::Renderer* renderer = engine().GetSystem<bb::Renderer>()) renderer->SetNamedTexture(TextureName(), texture);
    rawImage->SetTextureName(TextureName());
}

void TestRenderTexture::OnDestroyed() {
    if (bb::Renderer* renderer = engine().GetSystem<bb::Renderer>()) renderer->RemoveNamedTexture(TextureName());
}
