/*
 * Opens the hidden window first, since the renderer needs its context, then poses, draws, captures
 * and saves one skin at a time. A failed folder, window or file ends the run with exit code 1, and
 * pictures already written stay on disk.
 */
#include "app/PortraitTool.h"

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "game/scenes/looks/PortraitStudio.h"

#include <cstdio>
#include <string>
#include <system_error>

int PortraitTool::Run(const std::filesystem::path& assets, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A folder that already exists sets no error, so a rerun into it goes on.
    if (ec) {
        std::fprintf(stderr, "brawlbox: cannot make %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    bb::WindowOptions windowOptions;
    windowOptions.hidden = true;
    windowOptions.vsync = false;
    windowOptions.width = PortraitStudio::kWidth;
    windowOptions.height = PortraitStudio::kHeight;
    std::unique_ptr<bb::Window> window;
    try {
        window = std::make_unique<bb::Window>(windowOptions);
    } catch (const bb::WindowError& e) {
        std::fprintf(stderr, "brawlbox: cannot draw the portraits: %s\n", e.what());
        return 1;
    }
    int written = 0;
    {
        // Engine and renderer end with this block, while the window that owns their context still
        // lives.
        bb::Engine engine(1);
        engine.resources().SetRoot(assets);
        PortraitStudio studio(engine);
        auto& renderer = engine.AddSystem<bb::Renderer>(engine, window->Context());
        renderer.SetRenderEachFrame(false);
        for (int id = 0; id < studio.SkinCount(); ++id) {
            studio.Pose(id);
            renderer.Render();
            const std::filesystem::path file = dir / (PortraitStudio::kFilePrefix + std::to_string(id) + ".png");
            if (!studio.Capture().WritePng(file)) {
                std::fprintf(stderr, "brawlbox: cannot write %s\n", file.string().c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("wrote %d portraits to %s\n", written, dir.string().c_str());
    // With no skins the loop writes nothing, and that counts as failure too.
    return written > 0 ? 0 : 1;
}
