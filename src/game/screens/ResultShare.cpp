/*
 * Saves the current frame as a PNG with a timestamped name and returns the path with a message for
 * the player. Each failure returns an empty path and its own text, so callers can test the file
 * alone.
 */
#include "game/screens/ResultShare.h"

#include "engine/core/Engine.h"
#include "engine/core/UserFolders.h"
#include "engine/render/Renderer.h"
#include "game/screens/ScreenText.h"

#include <chrono>
#include <ctime>
#include <system_error>

namespace {
// brawlbox-result-20261224-041530.png, with -2, -3... when the second already has one.
std::filesystem::path FreeName(const std::filesystem::path& folder) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("brawlbox-result-") + stamp;
    std::filesystem::path file = folder / (base + ".png");
    std::error_code ec;
    // Tries suffixes 2 to 999. If exists fails, it reports false through ec instead of throwing,
    // and the search ends with the name at hand.
    for (int n = 2; std::filesystem::exists(file, ec) && n < 1000; ++n)
        file = folder / (base + "-" + std::to_string(n) + ".png");
    return file;
}
} // namespace

ResultShare::Outcome ResultShare::Share(bb::Engine& engine) {
    bb::Renderer* renderer = engine.GetSystem<bb::Renderer>();
    if (!renderer) return {{}, ScreenText::Say("Sharing needs the game's window", "分享需要游戏窗口")};
    const std::filesystem::path folder = bb::UserFolders::Pictures();
    if (folder.empty()) return {{}, ScreenText::Say("No pictures folder to save to", "找不到图片文件夹")};
    std::error_code ec;
    // A folder that is already there is no error. A real failure stays in ec and is checked before
    // writing.
    std::filesystem::create_directories(folder, ec);
    // Draws a fresh frame first, so that the pixels read next show the current state.
    renderer->Render();
    const bb::PixelImage picture = renderer->ReadPixels();
    const std::filesystem::path file = FreeName(folder);
    // The order matters: WritePng runs only when the folder is ready and the picture has pixels.
    if (ec || picture.Empty() || !picture.WritePng(file)) {
        engine.log().Warning("share: cannot write " + file.string());
        return {{}, ScreenText::Say("Could not save the picture in ", "无法保存图片到 ") + folder.string()};
    }
    return {file, ScreenText::Say("Picture saved: ", "图片已保存：") + file.string()};
}
