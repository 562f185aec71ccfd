#include "LooksFixture.h"

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "game/scenes/looks/PortraitStudio.h"
#include "game/screens/TestRenderTexture.h"
#include "game/units/EnemyManager.h"

#include <set>
#include <string>

namespace looks_test {
namespace {

using PortraitTest = LooksTest;

TEST_F(PortraitTest, EverySkinGetsAPortraitOfItsOwnSoldier) {
    PortraitStudio studio(*engine);
    ASSERT_EQ(studio.SkinCount(), 27);
    const glm::u8vec4 backdrop(222, 237, 252, 255);
    std::set<std::vector<uint8_t>> seen;
    for (int id = 0; id < studio.SkinCount(); ++id) {
        studio.Pose(id);
        renderer->Render({kWidth, kHeight});
        const bb::PixelImage img = studio.Capture();
        ASSERT_EQ(img.Size(), glm::ivec2(PortraitStudio::kWidth, PortraitStudio::kHeight));
        for (glm::ivec2 corner : {glm::ivec2(2, 2), glm::ivec2(img.Width() - 3, img.Height() - 3)})
            EXPECT_LE(glm::length(glm::vec4(img.At(corner.x, corner.y)) - glm::vec4(backdrop)), 6.0f)
                << "plain backdrop, skin " << id;
        // The soldier stands in the middle, in its skin's colour.
        const glm::vec4 skin = EnemyManager::Instance->_enemySprits[id]._mater->Color();
        const int body = CountPixels(img, {img.Width() / 4, img.Height() / 4, img.Width() / 2, img.Height() * 3 / 4},
                                     [&](glm::u8vec4 q) {
                                         const bool ground = glm::length(glm::vec4(q) - glm::vec4(backdrop)) < 24;
                                         return !ground && SameHue(q, skin, 0.12f);
                                     });
        EXPECT_GT(body, 1500) << "skin " << id;
        seen.insert(img.Bytes());
    }
    EXPECT_EQ(seen.size(), 27u) << "no two skins give the same picture";
}

class CaptureAidTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        if (IsSkipped()) return;
        bb::GameObject* cam = engine->CreateObject("Camera");
        cam->transform().SetPosition({0, 0, -5});
        camera = &cam->AddComponent<bb::Camera>();
        camera->SetBackgroundColor({1, 0, 0, 1});
        aid = &cam->AddComponent<TestRenderTexture>();
        aid->camera = camera;
        aid->rawImage = &engine->CreateObject("Shown")->AddComponent<bb::RawImage>();
    }
    bb::Camera* camera = nullptr;
    TestRenderTexture* aid = nullptr;
};

TEST_F(CaptureAidTest, ScreenShotHoldsTheWholeScreen) {
    renderer->Render({kWidth, kHeight});
    const auto texture = aid->ScreenShot();
    ASSERT_EQ(texture->Pixels().Size(), renderer->ActiveTargetSize());
    EXPECT_EQ(texture->Pixels().At(kWidth / 2, kHeight / 2), glm::u8vec4(255, 0, 0, 255)) << "what the camera drew";
}

TEST_F(CaptureAidTest, ReadingATargetLeavesThePreviousTargetActive) {
    auto target = std::make_shared<bb::RenderTexture>(64, 48);
    auto other = std::make_shared<bb::RenderTexture>(32, 32);
    camera->SetTargetTexture(target);
    renderer->Render({kWidth, kHeight});
    struct Case {
        const char* name;
        std::shared_ptr<bb::RenderTexture> before;
    };
    for (const Case& c : {Case{"screen", nullptr}, Case{"another target", other}}) {
        renderer->SetActiveTarget(c.before);
        const auto texture = aid->RenderTexture2Texture2D(target);
        EXPECT_EQ(texture->Pixels().Size(), glm::ivec2(64, 48)) << c.name;
        EXPECT_EQ(texture->Pixels().At(10, 10), glm::u8vec4(255, 0, 0, 255)) << c.name;
        EXPECT_EQ(renderer->ActiveTarget(), c.before) << "active again: " << c.name;
    }
}

TEST_F(CaptureAidTest, AskedCapturesShowInTheRawImage) {
    renderer->Render({kWidth, kHeight});
    EXPECT_EQ(aid->rawImage->TextureName(), "") << "nothing captures unasked";
    aid->isScreenShot = true;
    renderer->Render({kWidth, kHeight});
    EXPECT_FALSE(aid->isScreenShot) << "the request is used up";
    EXPECT_EQ(aid->rawImage->TextureName(), aid->TextureName());

    aid->rawImage->SetTextureName("");
    engine->StartRoutine(&aid->gameObject(), aid->ScreenShotIEnumerator());
    EXPECT_EQ(aid->rawImage->TextureName(), "") << "waits for the end of the frame";
    engine->StepHeadless();
    EXPECT_EQ(aid->rawImage->TextureName(), aid->TextureName());
}

} // namespace
} // namespace looks_test
