/*
 * Poses the skins one after another in a PortraitStudio and judges the resulting pictures by their
 * pixels, then does the same for TestRenderTexture, which turns what a camera drew into a texture.
 * Portrait checks follow a fixed order: Pose sets the soldier, Render draws the frame, Capture
 * reads the picture back. They compare the pixels with the studio's backdrop colour, with the
 * skin's material colour, or with the hues of a shield's wood and steel. The capture checks use a
 * camera that sees nothing but a red background, so a correct copy is known to the byte.
 */
#include "LooksFixture.h"

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "game/scenes/looks/PortraitStudio.h"
#include "game/screens/TestRenderTexture.h"
#include "game/units/Enemy.h"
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
    // Holds the raw bytes of the pictures, so two identical portraits collapse into one entry and
    // the final size falls below 27.
    std::set<std::vector<uint8_t>> seen;
    for (int id = 0; id < studio.SkinCount(); ++id) {
        // The render must come between the pose and the capture: without it the picture could
        // still show the previous skin.
        studio.Pose(id);
        renderer->Render({kWidth, kHeight});
        const bb::PixelImage img = studio.Capture();
        ASSERT_EQ(img.Size(), glm::ivec2(PortraitStudio::kWidth, PortraitStudio::kHeight));
        // Two opposite corners are sampled, each two pixels in from its edges. The distance is in
        // 0-255 units over the four channels, so 6 leaves room for slight rounding but not for a
        // shadow or a stray limb.
        for (glm::ivec2 corner : {glm::ivec2(2, 2), glm::ivec2(img.Width() - 3, img.Height() - 3)})
            EXPECT_LE(glm::length(glm::vec4(img.At(corner.x, corner.y)) - glm::vec4(backdrop)), 6.0f)
                << "plain backdrop, skin " << id;
        // The soldier stands in the middle, in its skin's colour.
        const glm::vec4 skin = EnemyManager::Instance->_enemySprits[id]._mater->Color();
        // The rectangle is x, y, width, height: the middle half across, and from a quarter of the
        // way down to the bottom edge. For a 200 by 400 picture it would be x 50 to 149 and y 100
        // to 399.
        const int body = CountPixels(img, {img.Width() / 4, img.Height() / 4, img.Width() / 2, img.Height() * 3 / 4},
                                     [&](glm::u8vec4 q) {
                                         // The backdrop is a pale blue with a hue of its own, so a
                                         // bluish skin would match it by hue alone. Pixels within
                                         // 24 of it are dropped before the hue is compared.
                                         const bool ground = glm::length(glm::vec4(q) - glm::vec4(backdrop)) < 24;
                                         return !ground && SameHue(q, skin, 0.12f);
                                     });
        EXPECT_GT(body, 1500) << "skin " << id;
        seen.insert(img.Bytes());
    }
    EXPECT_EQ(seen.size(), 27u) << "no two skins give the same picture";
}

// Nothing of any skin (tall hats, crests, spears, the camp ring) reaches the edge of its portrait:
// the frame's outer band is plain backdrop.
TEST_F(PortraitTest, EverySkinStandsClearOfThePortraitsEdges) {
    PortraitStudio studio(*engine);
    const glm::vec4 backdrop(222, 237, 252, 255);
    constexpr int kBand = 6;
    for (int id = 0; id < studio.SkinCount(); ++id) {
        studio.Pose(id);
        renderer->Render({kWidth, kHeight});
        const bb::PixelImage img = studio.Capture();
        const int w = img.Width(), h = img.Height();
        // The opposite test to a backdrop match: a pixel counts as part of the figure once it is
        // more than 14 away from the backdrop, so faint shading is tolerated.
        auto figure = [&](glm::u8vec4 q) { return glm::length(glm::vec4(q) - backdrop) > 14.0f; };
        EXPECT_EQ(CountPixels(img, {0, 0, w, kBand}, figure), 0) << "top edge, skin " << id;
        // The bottom band starts at h - kBand and so covers the last six rows, h - 6 to h - 1. The
        // right band does the same with columns.
        EXPECT_EQ(CountPixels(img, {0, h - kBand, w, kBand}, figure), 0) << "bottom edge, skin " << id;
        EXPECT_EQ(CountPixels(img, {0, 0, kBand, h}, figure), 0) << "left edge, skin " << id;
        EXPECT_EQ(CountPixels(img, {w - kBand, 0, kBand, h}, figure), 0) << "right edge, skin " << id;
    }
}

// A shield is held: in the fist, its face with the boss turned the way the soldier looks, and in
// the portrait the boss shows on the wooden disc.
TEST_F(PortraitTest, AShieldIsHeldInTheFistWithItsBossTurnedOut) {
    PortraitStudio studio(*engine);
    int shields = 0;
    for (int id = 0; id < studio.SkinCount(); ++id) {
        // The loop runs over every skin but checks those whose accessory template is the shield.
        // The count kept here is asserted after the loop, so the test can't pass by finding no
        // shield at all.
        if (EnemyManager::Instance->_enemySprits[id]._bodyObj.templateName != "Acc_Shield") continue;
        ++shields;
        studio.Pose(id);
        const Enemy& soldier = studio.Soldier();
        ASSERT_NE(soldier._addObj, nullptr);
        const bb::Transform& shield = soldier._addObj->transform();
        // The boss sits on the disc's local +x.
        const glm::vec3 out = glm::normalize(shield.Rotation() * glm::vec3(1, 0, 0));
        // Both vectors have length one, so the dot product is the cosine of the angle between
        // them: above 0.8 means the boss points within about 37 degrees of the soldier's forward
        // direction.
        EXPECT_GT(glm::dot(out, soldier.transform().Forward()), 0.8f) << "boss turned out, skin " << id;
        // The disc's local radius of 0.21 is brought to world size, since the distance below is
        // measured between world positions. At a world scale of 2 the fist could be up to 0.42
        // from the shield's centre.
        const float radius = 0.21f * shield.LossyScale().y;
        EXPECT_LT(glm::distance(shield.Position(), soldier._armObj->transform().Position()), radius)
            << "in the fist, skin " << id;
        renderer->Render({kWidth, kHeight});
        const bb::PixelImage img = studio.Capture();
        const glm::vec4 wood(0.5f, 0.32f, 0.16f, 1), steel(0.72f, 0.74f, 0.78f, 1);
        // The box starts inside out, so the first wood pixel sets both corners. If no pixel
        // matches, lo.x stays above hi.x and the assertion after the scan fails.
        glm::ivec2 lo(img.Width(), img.Height()), hi(0);
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
                if (SameHue(img.At(x, y), wood, 0.08f)) {
                    lo = glm::min(lo, glm::ivec2(x, y));
                    hi = glm::max(hi, glm::ivec2(x, y));
                }
        ASSERT_LT(lo.x, hi.x) << "the disc shows, skin " << id;
        // Takes the central half of the disc's box in both directions. With wood from x = 40 to x
        // = 80, mid is 60 and quarter is 10, so the boss is looked for from x = 50 to 69.
        const glm::ivec2 mid = (lo + hi) / 2, quarter = (hi - lo) / 4;
        EXPECT_GE(CountPixels(img, {mid.x - quarter.x, mid.y - quarter.y, 2 * quarter.x, 2 * quarter.y},
                              [&](glm::u8vec4 q) { return SameHue(q, steel, 0.06f) && q.r > 120; }),
                  15)
            << "the boss in the middle of the disc, skin " << id;
    }
    EXPECT_GT(shields, 0);
}

// Sets up one camera on a red background with the capture component on the same object, and a
// separate object whose RawImage receives the captures.
class CaptureAidTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it touches the engine.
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
    // Drawn while the camera points at the target, so the red ends up in the 64 by 48 texture that
    // both cases read.
    renderer->Render({kWidth, kHeight});
    struct Case {
        const char* name;
        std::shared_ptr<bb::RenderTexture> before;
    };
    // A null target stands for the screen. Both cases matter because reading a texture has to make
    // it active for a moment, and what was active before may be either kind.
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
    // The flag asks for a single capture: the next rendered frame takes it and clears the flag, so
    // later frames don't capture again.
    aid->isScreenShot = true;
    renderer->Render({kWidth, kHeight});
    EXPECT_FALSE(aid->isScreenShot) << "the request is used up";
    EXPECT_EQ(aid->rawImage->TextureName(), aid->TextureName());

    // Clears the name left by the flagged capture; otherwise the routine's result could not be
    // told from the earlier one.
    aid->rawImage->SetTextureName("");
    // The routine runs to its first wait as it starts, which is why the image is still empty on
    // the next line. The step after that completes a frame and lets it finish.
    engine->StartRoutine(&aid->gameObject(), aid->ScreenShotIEnumerator());
    EXPECT_EQ(aid->rawImage->TextureName(), "") << "waits for the end of the frame";
    engine->StepHeadless();
    EXPECT_EQ(aid->rawImage->TextureName(), aid->TextureName());
}

} // namespace
} // namespace looks_test
