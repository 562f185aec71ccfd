#include "RenderFixture.h"

#include "engine/render/RenderTexture.h"

using namespace rendertest;

namespace {

class TargetTest : public RenderTest {
protected:
    // The screen camera sees a red box; a second camera renders a blue one into `rt`.
    void Build() {
        AddMesh("Red", bb::Primitives::Box({3, 3, 1}), bb::Material::Create({1, 0, 0, 1}, false), {0, 0, 6});
        AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
        bb::GameObject* blue =
            AddMesh("Blue", bb::Primitives::Box({3, 3, 1}), bb::Material::Create({0, 0, 1, 1}, false), {100, 0, 6});
        blue->SetLayer(3);
        rt = std::make_shared<bb::RenderTexture>(64, 48);
        bb::Camera& cam = AddCamera({100, 0, 0}, {0, 0, 1}, {0, 1, 0, 1});
        cam.SetTargetTexture(rt);
        cam.SetCullingMask(1u << 3);
        cam.SetDepth(-1);
    }
    std::shared_ptr<bb::RenderTexture> rt;
};

TEST_F(TargetTest, ACameraRendersIntoItsTargetAndTheScreenStaysActive) {
    Build();
    renderer->Render({kWidth, kHeight});
    EXPECT_EQ(renderer->ActiveTarget(), nullptr);
    const bb::PixelImage screen = renderer->ReadPixels();
    EXPECT_EQ(screen.Size(), glm::ivec2(kWidth, kHeight));
    EXPECT_TRUE(Reddish(screen.At(kWidth / 2, kHeight / 2)));

    const bb::PixelImage target = renderer->ReadTarget(rt);
    ASSERT_EQ(target.Size(), glm::ivec2(64, 48));
    EXPECT_EQ(target.At(32, 24), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(target.At(1, 1), glm::u8vec4(0, 255, 0, 255)); // its own clear colour
}

// Reading a target leaves the previously active one active, the screen as well as another target:
// the next read comes from it again, not from the target just read.
TEST_F(TargetTest, ReadTargetRestoresThePreviousTarget) {
    Build();
    auto other = std::make_shared<bb::RenderTexture>(16, 16);
    bb::Camera& third = AddCamera({0, 0, 0}, {0, 0, 1}, {1, 1, 0, 1});
    third.SetTargetTexture(other);
    third.SetCullingMask(0);
    renderer->Render({kWidth, kHeight});

    for (const auto& previous : {std::shared_ptr<bb::RenderTexture>(), other}) {
        renderer->SetActiveTarget(previous);
        const bb::PixelImage before = renderer->ReadPixels();
        const bb::PixelImage read = renderer->ReadTarget(rt);
        EXPECT_EQ(read.Size(), rt->Size());
        EXPECT_EQ(renderer->ActiveTarget(), previous);
        const bb::PixelImage after = renderer->ReadPixels();
        EXPECT_EQ(after.Size(), before.Size());
        EXPECT_EQ(after.Bytes(), before.Bytes());
    }
    renderer->SetActiveTarget(nullptr);
}

TEST_F(TargetTest, ReadPixelsClipsTheRectangleToTheTarget) {
    Build();
    renderer->Render({kWidth, kHeight});
    const bb::PixelImage whole = renderer->ReadPixels();
    const bb::PixelImage part = renderer->ReadPixels({kWidth - 10, 5, 50, 20});
    ASSERT_EQ(part.Size(), glm::ivec2(10, 20));
    // Row 0 is the top in both.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(part.At(x, y), whole.At(kWidth - 10 + x, 5 + y));
    EXPECT_TRUE(renderer->ReadPixels({-5, -5, 3, 3}).Empty());
}

// Top and bottom are not swapped in read-backs of the screen or of a target.
TEST_F(RenderTest, ReadBacksPutTheTopRowFirst) {
    AddMesh("High", bb::Primitives::Box({20, 2, 1}), bb::Material::Create({1, 0, 0, 1}, false), {0, 2.5f, 6});
    auto rt = std::make_shared<bb::RenderTexture>(kWidth, kHeight);
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1}).SetTargetTexture(rt);
    renderer->Render({kWidth, kHeight});
    for (const bb::PixelImage& img : {renderer->ReadPixels(), renderer->ReadTarget(rt)}) {
        EXPECT_GT(CountPixels(img, {0, 0, kWidth, kHeight / 2}, Reddish), 100);
        EXPECT_EQ(CountPixels(img, {0, kHeight / 2, kWidth, kHeight / 2}, Reddish), 0);
    }
}

// A capture aid on a camera hears when that camera has drawn, with its target active.
struct Capture : bb::Component, bb::CameraListener {
    bb::Renderer* renderer = nullptr;
    bb::PixelImage shot;
    int calls = 0;
    void OnPostRender(bb::Camera&) override {
        ++calls;
        shot = renderer->ReadPixels();
    }
};

TEST_F(TargetTest, PostRenderListenersSeeTheirCamerasPicture) {
    Build();
    bb::GameObject* camObject = engine->Find("Camera"); // the screen camera, made first
    auto& capture = camObject->AddComponent<Capture>();
    capture.renderer = renderer.get();
    renderer->Render({kWidth, kHeight});
    EXPECT_EQ(capture.calls, 1);
    ASSERT_EQ(capture.shot.Size(), glm::ivec2(kWidth, kHeight));
    EXPECT_TRUE(Reddish(capture.shot.At(kWidth / 2, kHeight / 2)));
}

TEST_F(TargetTest, ResizingATargetRemakesIt) {
    Build();
    renderer->Render({kWidth, kHeight});
    rt->Resize(20, 10);
    renderer->Render({kWidth, kHeight});
    const bb::PixelImage img = renderer->ReadTarget(rt);
    ASSERT_EQ(img.Size(), glm::ivec2(20, 10));
    EXPECT_EQ(img.At(10, 5), glm::u8vec4(0, 0, 255, 255));
}

} // namespace

namespace {

bb::Routine CaptureAtEndOfFrame(bb::Renderer& renderer, bb::PixelImage& out) {
    co_await bb::EndOfFrame{};
    out = renderer.ReadPixels();
}

// Installed in the engine, the renderer draws inside the frame, before routines waiting for the
// end of the frame: such a routine reads the finished picture (the capture aid's screenshot).
TEST_F(RenderTest, EndOfFrameRoutinesReadTheFinishedFrame) {
    renderer.reset();
    auto& installed = engine->AddSystem<bb::Renderer>(*engine, window->Context());
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 1, 1});
    bb::PixelImage shot;
    engine->StartRoutine(engine->Find("Camera"), CaptureAtEndOfFrame(installed, shot));
    engine->StepHeadless();
    ASSERT_EQ(shot.Size(), window->DrawableSize());
    EXPECT_EQ(shot.At(3, 3), glm::u8vec4(0, 0, 255, 255));
}

} // namespace
