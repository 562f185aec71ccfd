/*
 * Gives each render test a small scene of its own, drawn into a hidden window and read back as
 * pixels. RenderTest builds an engine, then a renderer on that engine and the window's GL context;
 * AddMesh and AddCamera fill the scene, and Draw returns the picture. Near, Reddish and
 * CountPixels then judge its colours. The window is shared, while engine and renderer are remade
 * by each SetUp, so a test can call TearDown and SetUp to start over with an empty scene.
 */
#pragma once
#include "../support/HiddenWindow.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace rendertest {

inline constexpr int kWidth = 180;
inline constexpr int kHeight = 320;

// The program's hidden window.
inline bb::Window* SharedWindow(std::string* whyNot = nullptr) {
    return testsupport::SharedHiddenWindow({.width = kWidth, .height = kHeight, .resizable = false}, whyNot);
}

// Scales rgb from 0..1 to 0..255 and truncates: 0.4 becomes 102. The signed vectors keep a
// difference such as 100 - 102 from wrapping; alpha is ignored.
inline bool Near(glm::u8vec4 a, glm::vec3 rgb, int tolerance) {
    const glm::ivec3 d = glm::abs(glm::ivec3(a) - glm::ivec3(rgb * 255.0f));
    return d.r <= tolerance && d.g <= tolerance && d.b <= tolerance;
}

// Red well above green and blue: what a lit or shadowed red surface looks like.
inline bool Reddish(glm::u8vec4 p) {
    return p.r > 90 && p.r > p.g * 2 && p.r > p.b * 2;
}

// rect is x, y, width, height, clipped to the image: {90, 0, 90, 320} covers x 90 to 179.
inline int CountPixels(const bb::PixelImage& img, glm::ivec4 rect, const std::function<bool(glm::u8vec4)>& test) {
    int n = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.w, img.Height()); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.z, img.Width()); ++x)
            if (test(img.At(x, y))) ++n;
    return n;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = SharedWindow(&why);
        // The only reason to skip: this machine cannot make a GL context at all.
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
        engine = std::make_unique<bb::Engine>(7);
        engine->resources().SetRoot(BRAWLBOX_ASSETS_DIR);
        engine->log().SetSink([this](bb::LogLevel level, std::string_view line) {
            if (level >= bb::LogLevel::Warning) logLines.emplace_back(line);
        });
        renderer = std::make_unique<bb::Renderer>(*engine, window->Context());
        renderer->SetRenderEachFrame(false);
    }
    void TearDown() override {
        // The renderer was built on the engine, so it goes first. Resetting the engine here also
        // ends it while logLines, which the sink writes to, still exists; member destruction would
        // take logLines first.
        renderer.reset();
        engine.reset();
    }

    bb::PixelImage Draw() {
        renderer->Render({kWidth, kHeight});
        return renderer->ReadPixels();
    }

    // A camera at `position` looking along `forward`.
    bb::Camera& AddCamera(glm::vec3 position, glm::vec3 forward, glm::vec4 background = {0.4f, 0.7f, 1.0f, 1.0f}) {
        bb::GameObject* o = engine->CreateObject("Camera");
        o->transform().SetPosition(position);
        o->transform().LookAt(position + forward);
        auto& cam = o->AddComponent<bb::Camera>();
        cam.SetBackgroundColor(background);
        return cam;
    }

    bb::GameObject* AddMesh(const std::string& name, std::shared_ptr<bb::Mesh> mesh,
                            std::shared_ptr<bb::Material> material, glm::vec3 position) {
        bb::GameObject* o = engine->CreateObject(name);
        o->transform().SetPosition(position);
        o->AddComponent<bb::MeshRenderer>(std::move(mesh), std::move(material));
        return o;
    }

    bb::Window* window = nullptr;
    std::unique_ptr<bb::Engine> engine;
    std::unique_ptr<bb::Renderer> renderer;
    std::vector<std::string> logLines;
};

} // namespace rendertest
