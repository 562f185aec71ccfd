#pragma once
// The real game scene drawn on a hidden window: the board camera's picture of a match at a fixed
// seed, read back for loose checks of what the player would see.
#include "../support/HiddenWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/PointerEvent.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/match/PlayerBot.h"
#include "harness/Scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace looks_test {

inline constexpr int kWidth = 360;
inline constexpr int kHeight = 640;

// The program's hidden window.
inline bb::Window* SharedWindow(std::string* whyNot = nullptr) {
    return testsupport::SharedHiddenWindow({.width = kWidth, .height = kHeight, .vsync = false, .resizable = false},
                                           whyNot);
}

inline int CountPixels(const bb::PixelImage& img, glm::ivec4 rect, const std::function<bool(glm::u8vec4)>& test) {
    int n = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.w, img.Height()); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.z, img.Width()); ++x)
            if (test(img.At(x, y))) ++n;
    return n;
}

// Same hue family as `colour` (a lit or shaded surface of it): the pixel's channels, scaled to
// the brightest, lie within `tolerance` of the colour's, scaled alike.
inline bool SameHue(glm::u8vec4 p, glm::vec4 colour, float tolerance = 0.18f) {
    const glm::vec3 c(colour);
    const glm::vec3 q = glm::vec3(p) / 255.0f;
    const float cm = std::max({c.r, c.g, c.b});
    const float qm = std::max({q.r, q.g, q.b});
    if (qm < 0.12f || cm <= 0) return false;
    const glm::vec3 d = glm::abs(q / qm - c / cm);
    return d.r <= tolerance && d.g <= tolerance && d.b <= tolerance;
}

class LooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = SharedWindow(&why);
        // The only reason to skip: this machine cannot make a GL context at all.
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
        engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, Seed());
        bb::TweenSystem::Of(*engine);
        bb::PhysicsWorld::Get(*engine);
        ui = &engine->AddSystem<bb::UiSystem>(*engine, glm::vec2(kWidth, kHeight));
        renderer = &engine->AddSystem<bb::Renderer>(*engine, window->Context());
        renderer->SetRenderEachFrame(false);
        ui->SetTextMeasurer(renderer->Measurer());
        bb::UiSystem* u = ui;
        renderer->SetUiSource([u](bb::UiDrawList& out, glm::ivec2) { u->BuildDrawList(out); });
        ui->Connect(pointer);
    }
    void TearDown() override {
        if (ui) ui->Disconnect();
        engine.reset();
    }

    virtual uint64_t Seed() const { return 1; }

    void ToStartScreen() { ASSERT_GT(Scenarios::RunToStartScreen(*engine, {}, 2000), 0); }

    // From the start screen into a match without the tutorial, run until the pairing screen has
    // released the pause.
    void StartMatch(bool withBot) {
        OnceData::Instance()._SaveData.Level = 3;
        if (withBot) engine->CreateObject("PlayerBot")->AddComponent<PlayerBot>().pointer = &pointer;
        Scenarios::EnterPairing();
        for (int i = 0; i < 400 && GameManager::Instance->isPause; ++i)
            engine->StepHeadless();
        ASSERT_FALSE(GameManager::Instance->isPause) << "the pairing screen released the pause";
    }

    void RunFor(double seconds) {
        const double until = engine->Time() + seconds;
        while (engine->Time() + 1e-9 < until)
            engine->StepHeadless();
    }

    bb::PixelImage Draw() {
        // Pictures are checked where the camera puts things: a camera shake of the last payout
        // would shift them by a few pixels (tests of the shake itself turn this off).
        if (steady && GameManager::Instance && GameManager::Instance->cameraGame)
            if (auto* camera = GameManager::Instance->cameraGame->GetComponent<bb::Camera>())
                camera->SetDrawShift(glm::vec2(0.0f));
        renderer->Render({kWidth, kHeight});
        bb::PixelImage image = renderer->ReadPixels();
        // BRAWLBOX_SHOTS=<folder> keeps the pictures the tests looked at.
        if (const char* dir = std::getenv("BRAWLBOX_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string name =
                std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(shots++) + ".png";
            image.WritePng(std::filesystem::path(dir) / name);
        }
        return image;
    }

    const bb::Camera& ActiveCamera() const {
        GameManager& game = *GameManager::Instance;
        bb::GameObject* cam = game.cameraGame->ActiveSelf() ? game.cameraGame : game.cameraUI;
        return *cam->GetComponent<bb::Camera>();
    }
    // A world point in the picture's pixels; z is its distance in front of the camera.
    glm::vec3 Project(const glm::vec3& world) const {
        return ActiveCamera().WorldToScreenPoint(world, glm::vec2(kWidth, kHeight));
    }

    bb::Window* window = nullptr;
    std::unique_ptr<bb::Engine> engine;
    bb::UiSystem* ui = nullptr;
    bb::Renderer* renderer = nullptr;
    bb::PointerInput pointer;
    int shots = 0;
    bool steady = true;
};

} // namespace looks_test
