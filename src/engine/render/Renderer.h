#pragma once
#include "engine/core/System.h"
#include "engine/render/PixelImage.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bb {

class Engine;
class Font;
class GlyphAtlas;
class GraphicsContext;
class RenderTexture;
class Texture;
class TextMeasurer;
struct UiDrawList;

// Draws the engine's active hierarchy with GL: every active, enabled Camera in ascending depth
// into its target (shadow map, opaque meshes batched and instanced, blob shadows, transparent
// meshes back to front, lines, particles, world-space canvases, world texts), then the screen
// canvases on top. Headless runs never make one.
//
// Added to the engine as a system (engine.AddSystem<Renderer>(engine, window.Context())), it draws
// inside every engine frame after the systems added before it (tweens, UI), so routines waiting
// for the end of the frame see the finished picture. The context must be current on this thread.
class Renderer : public System {
public:
    // Throws std::runtime_error when the context is not usable (no GL 3.3 / GLES 3.0, shaders fail).
    Renderer(Engine& engine, std::shared_ptr<GraphicsContext> context);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws a frame to the screen at the context's drawable size, or at `screenSize` (pixels).
    // The active target is the same afterwards as before.
    void Render();
    void Render(glm::ivec2 screenSize);
    // Whether the engine's frame draws (on by default). Off, only explicit Render() calls draw.
    void SetRenderEachFrame(bool on);
    bool RenderEachFrame() const;
    void Frame(double dt) override;
    // A suspended game is still drawn: what covers it must be seen.
    void SuspendedFrame(double dt) override { Frame(dt); }

    // The widgets to draw this frame; called once per Render with the screen size in pixels.
    using UiSource = std::function<void(UiDrawList& out, glm::ivec2 screenSize)>;
    void SetUiSource(UiSource source);

    // The target reads come from and direct draws go to; null is the screen.
    void SetActiveTarget(std::shared_ptr<RenderTexture> target);
    const std::shared_ptr<RenderTexture>& ActiveTarget() const;
    glm::ivec2 ActiveTargetSize() const;
    // Pixels of the active target, row 0 at the top. `rect` is x, y (from the top-left), width,
    // height, clipped to the target; the whole target when omitted.
    PixelImage ReadPixels();
    PixelImage ReadPixels(glm::ivec4 rect);
    // Reads a render target whole with it made active for the read, then makes the previous target
    // (the screen included) active again.
    PixelImage ReadTarget(const std::shared_ptr<RenderTexture>& target);

    // Textures that widgets name but no file holds: captures, render targets shown in raw images.
    // A name set here wins over a resource of the same path.
    void SetNamedTexture(const std::string& name, std::shared_ptr<Texture> texture);
    void SetNamedTexture(const std::string& name, std::shared_ptr<RenderTexture> target);
    void RemoveNamedTexture(const std::string& name);

    // The text font: "Brawlbox/Font/wqy-microhei" from the engine's resources, loaded on first use.
    // Null (and text draws nothing, with one logged error) when it cannot be found.
    std::shared_ptr<Font> GetFont();
    void SetFont(std::shared_ptr<Font> font);
    // The glyph atlas, and the matching metrics for widget layout (UiSystem::SetTextMeasurer);
    // null when there is no font.
    GlyphAtlas* Atlas();
    std::shared_ptr<const TextMeasurer> Measurer();

    // Shadow map side in texels (1024 by default); 0 turns shadow maps off whatever the light says.
    void SetShadowMapSize(int texels);

    // Waits until every frame drawn so far is finished (the software rasteriser works on threads
    // of its own): for timing whole frames.
    void Finish();

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int instances = 0;
        size_t triangles = 0;
        int shadowCasters = 0;
    };
    const Stats& LastStats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace bb
