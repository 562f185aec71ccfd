#include "RenderFixture.h"

#include "engine/render/BlobShadow.h"
#include "engine/render/TextMesh.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace rendertest;

namespace {

const glm::vec3 kSky(0.4f, 0.7f, 1.0f);

class SceneTest : public RenderTest {
protected:
    // The show-off scene: a green field, a red box left of centre, a sun, a caption on the right.
    void BuildScene(bool withText) {
        bb::GameObject* sun = engine->CreateObject("Sun");
        sun->transform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<bb::Light>();
        AddMesh("Field", bb::Primitives::Plane({20, 30}, 4), bb::Material::Create({0.30f, 0.70f, 0.25f, 1}),
                {0, 0, 10});
        AddMesh("Box", bb::Primitives::RoundedBox(glm::vec3(1.5f), 0.15f),
                bb::Material::Create({0.85f, 0.12f, 0.10f, 1}), {-2, 0.75f, 6})
            ->AddComponent<bb::BlobShadow>(1.1f);
        camera = &AddCamera({0, 3, -2}, glm::normalize(glm::vec3(0, -0.2f, 1)));
        if (withText) {
            bb::GameObject* t = engine->CreateObject("Caption");
            t->transform().SetPosition({1.2f, 3.2f, 8});
            auto& text = t->AddComponent<bb::TextMesh>("+6 units!");
            text.SetColor({1, 1, 1, 1});
            text.SetSize(0.9f);
        }
    }
    bb::Camera* camera = nullptr;
};

TEST_F(SceneTest, BoxLeftOfCentreSkyOnTopTextWhereItStands) {
    BuildScene(true);
    const bb::PixelImage img = Draw();
    ASSERT_EQ(img.Size(), glm::ivec2(kWidth, kHeight));
    EXPECT_TRUE(img.WritePng(std::string(BRAWLBOX_TEST_OUTPUT_DIR) + "/scene.png"));

    const int half = kWidth / 2;
    EXPECT_GT(CountPixels(img, {0, 0, half, kHeight}, Reddish), 300);
    EXPECT_EQ(CountPixels(img, {half, 0, half, kHeight}, Reddish), 0);

    for (int x = 0; x < kWidth; x += 7)
        ASSERT_TRUE(Near(img.At(x, 0), kSky, 2)) << "top row at x " << x;
    // The field fills the bottom of the picture.
    auto greenish = [](glm::u8vec4 p) { return p.g > 100 && p.g > p.r + 30 && p.g > p.b + 30; };
    EXPECT_EQ(CountPixels(img, {0, kHeight - 10, kWidth, 10}, greenish), kWidth * 10);

    const glm::vec3 at = camera->WorldToScreenPoint({1.2f, 3.2f, 8}, glm::vec2(kWidth, kHeight));
    const glm::ivec4 around(int(at.x) - 30, int(at.y) - 12, 60, 24);
    auto white = [](glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    EXPECT_GT(CountPixels(img, around, white), 25);
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(SceneTest, NoTextNoWhitePixelsWhereTheCaptionWouldBe) {
    BuildScene(false);
    const bb::PixelImage img = Draw();
    const glm::vec3 at = camera->WorldToScreenPoint({1.2f, 3.2f, 8}, glm::vec2(kWidth, kHeight));
    auto white = [](glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    EXPECT_EQ(CountPixels(img, {int(at.x) - 30, int(at.y) - 12, 60, 24}, white), 0);
}

// +x is on the screen's right when looking along +z: the picture is not mirrored.
TEST_F(RenderTest, WorldRightIsScreenRight) {
    struct Case {
        float boxX;
        glm::vec3 forward;
        bool expectLeft;
    };
    const Case cases[] = {
        {-2, {0, 0, 1}, true},
        {2, {0, 0, 1}, false},
        {2, {0, 0, -1}, true}, // turned round, +x is on the left
        {-2, {0, 0, -1}, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AddMesh("Box", bb::Primitives::Box(), bb::Material::Create({1, 0, 0, 1}, false), {c.boxX, 0, c.forward.z * 8});
        AddCamera({0, 0, 0}, c.forward);
        const bb::PixelImage img = Draw();
        const int left = CountPixels(img, {0, 0, kWidth / 2, kHeight}, Reddish);
        const int right = CountPixels(img, {kWidth / 2, 0, kWidth / 2, kHeight}, Reddish);
        EXPECT_EQ(left > 0, c.expectLeft) << "box x " << c.boxX << " looking " << c.forward.z;
        EXPECT_EQ(right > 0, !c.expectLeft) << "box x " << c.boxX << " looking " << c.forward.z;
        // +y is up: the box sits on the horizon line, not mirrored vertically either.
    }
}

TEST_F(RenderTest, WorldUpIsScreenUp) {
    AddMesh("High", bb::Primitives::Box(), bb::Material::Create({1, 0, 0, 1}, false), {0, 2, 8});
    AddCamera({0, 0, 0}, {0, 0, 1});
    const bb::PixelImage img = Draw();
    EXPECT_GT(CountPixels(img, {0, 0, kWidth, kHeight / 2}, Reddish), 0);
    EXPECT_EQ(CountPixels(img, {0, kHeight / 2, kWidth, kHeight / 2}, Reddish), 0);
}

// A quad faces -z: seen from a camera looking along +z its front shows; turned round only a
// double-sided material shows it.
TEST_F(RenderTest, BackFacesAreCulledUnlessDoubleSided) {
    struct Case {
        float yaw;
        bool doubleSided;
        bool visible;
    };
    const Case cases[] = {{0, false, true}, {180, false, false}, {180, true, true}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        auto mat = bb::Material::Create({1, 0, 0, 1}, false);
        mat->SetDoubleSided(c.doubleSided);
        bb::GameObject* q = AddMesh("Quad", bb::Primitives::Quad({3, 3}), mat, {0, 0, 5});
        q->transform().SetEulerAngles({0, c.yaw, 0});
        AddCamera({0, 0, 0}, {0, 0, 1});
        const bb::PixelImage img = Draw();
        EXPECT_EQ(Reddish(img.At(kWidth / 2, kHeight / 2)), c.visible)
            << "yaw " << c.yaw << " double " << c.doubleSided;
    }
}

TEST_F(RenderTest, LitFaceTowardTheLightIsBrighterThanTheOneAway) {
    bb::GameObject* sun = engine->CreateObject("Sun");
    sun->transform().LookAt({1, 0, 0}); // light travels toward +x
    sun->AddComponent<bb::Light>().SetShadowMode(bb::Light::Shadows::None);
    // Two quads facing the camera, one turned a little toward -x (lit), one toward +x (away).
    auto mat = bb::Material::Create({0.8f, 0.8f, 0.8f, 1});
    AddMesh("LitSide", bb::Primitives::Quad({2, 2}), mat, {-1.2f, 0, 6})->transform().SetEulerAngles({0, 60, 0});
    AddMesh("DarkSide", bb::Primitives::Quad({2, 2}), mat, {1.2f, 0, 6})->transform().SetEulerAngles({0, -60, 0});
    bb::Camera& cam = AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    const bb::PixelImage img = Draw();
    const glm::vec3 a = cam.WorldToScreenPoint({-1.2f, 0, 6}, glm::vec2(kWidth, kHeight));
    const glm::vec3 b = cam.WorldToScreenPoint({1.2f, 0, 6}, glm::vec2(kWidth, kHeight));
    EXPECT_GT(img.At(int(a.x), int(a.y)).r, img.At(int(b.x), int(b.y)).r + 40);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderAndSkipLayersOutsideTheirMask) {
    auto red = bb::Material::Create({1, 0, 0, 1}, false);
    auto blue = bb::Material::Create({0, 0, 1, 1}, false);
    AddMesh("Far", bb::Primitives::Box({4, 4, 1}), red, {0, 0, 10});
    bb::GameObject* overlay = AddMesh("Overlay", bb::Primitives::Box({1, 1, 1}), blue, {0, 0, 12});
    overlay->SetLayer(5);
    // Drawn second (higher depth), clears only depth and sees only layer 5: the blue box behind
    // the red one still shows over it.
    bb::Camera& top = AddCamera({0, 0, 0}, {0, 0, 1});
    top.SetDepth(1);
    top.SetClearFlags(bb::Camera::Clear::Depth);
    top.SetCullingMask(1u << 5);
    bb::Camera& base = AddCamera({0, 0, 0}, {0, 0, 1});
    base.SetDepth(0);
    base.SetCullingMask(~(1u << 5));
    const bb::PixelImage img = Draw();
    const glm::u8vec4 centre = img.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.b, 200);
    EXPECT_LT(centre.r, 30);
    EXPECT_TRUE(Reddish(img.At(kWidth / 2 + 25, kHeight / 2)));

    // Swapping the depths puts the full-clearing camera last: only its view remains.
    top.SetDepth(0);
    base.SetDepth(1);
    EXPECT_TRUE(Reddish(Draw().At(kWidth / 2, kHeight / 2)));
}

TEST_F(RenderTest, InactiveCamerasAndRenderersDrawNothing) {
    bb::GameObject* box = AddMesh("Box", bb::Primitives::Box(), bb::Material::Create({1, 0, 0, 1}, false), {0, 0, 5});
    bb::Camera& cam = AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    EXPECT_TRUE(Reddish(Draw().At(kWidth / 2, kHeight / 2)));
    box->SetActive(false);
    EXPECT_FALSE(Reddish(Draw().At(kWidth / 2, kHeight / 2)));
    box->SetActive(true);
    box->GetComponent<bb::MeshRenderer>()->SetEnabled(false);
    EXPECT_FALSE(Reddish(Draw().At(kWidth / 2, kHeight / 2)));
    box->GetComponent<bb::MeshRenderer>()->SetEnabled(true);
    cam.gameObject().SetActive(false);
    // No camera: the screen is cleared to black.
    EXPECT_EQ(Draw().At(kWidth / 2, kHeight / 2), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(renderer->LastStats().cameras, 0);
}

// A box floating over the field darkens the field under it, whichever way the shadows are made.
TEST_F(RenderTest, ShadowsDarkenTheGroundUnderACaster) {
    struct Case {
        bb::Light::Shadows mode;
        bool darker;
    };
    const Case cases[] = {
        {bb::Light::Shadows::Map, true}, {bb::Light::Shadows::Blob, true}, {bb::Light::Shadows::None, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        bb::GameObject* sun = engine->CreateObject("Sun");
        sun->transform().SetEulerAngles({90, 0, 0}); // straight down
        auto& light = sun->AddComponent<bb::Light>();
        light.SetShadowMode(c.mode);
        light.SetShadowStrength(1.0f);
        AddMesh("Field", bb::Primitives::Plane({20, 20}), bb::Material::Create({0.3f, 0.7f, 0.25f, 1}), {0, 0, 0});
        bb::GameObject* box =
            AddMesh("Box", bb::Primitives::Box({1.5f, 0.5f, 1.5f}), bb::Material::Create({1, 0, 0, 1}), {0, 2, 0});
        box->AddComponent<bb::BlobShadow>(1.0f).SetOpacity(0.6f);
        // Looking down at the field from the side, so the ground under the box is in view.
        bb::Camera& cam = AddCamera({0, 6, -6}, glm::normalize(glm::vec3(0, -1, 1)));
        const bb::PixelImage img = Draw();
        const glm::vec3 under = cam.WorldToScreenPoint({0, 0, 0}, glm::vec2(kWidth, kHeight));
        const glm::vec3 away = cam.WorldToScreenPoint({0, 0, -2.5f}, glm::vec2(kWidth, kHeight));
        const int gUnder = img.At(int(under.x), int(under.y)).g, gAway = img.At(int(away.x), int(away.y)).g;
        if (c.darker)
            EXPECT_LT(gUnder, gAway - 25) << "mode " << int(c.mode);
        else
            EXPECT_NEAR(gUnder, gAway, 3) << "mode " << int(c.mode);
    }
}

TEST_F(RenderTest, TransparentSurfacesBlendOverWhatIsBehind) {
    AddMesh("Back", bb::Primitives::Quad({6, 6}), bb::Material::Create({0, 1, 0, 1}, false), {0, 0, 8});
    auto glass = bb::Material::Create({1, 0, 0, 0.5f}, false);
    AddMesh("Glass", bb::Primitives::Quad({2, 2}), glass, {0, 0, 4});
    AddCamera({0, 0, 0}, {0, 0, 1});
    const glm::u8vec4 p = Draw().At(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(p.r, 128, 6);
    EXPECT_NEAR(p.g, 128, 6);
    // Opaque again: only the front colour.
    glass->SetAlpha(1.0f);
    const glm::u8vec4 q = Draw().At(kWidth / 2, kHeight / 2);
    EXPECT_EQ(q.r, 255);
    EXPECT_EQ(q.g, 0);
}

// A crowd's copies of a part are lit by normals the shader works out from each copy's matrix; a
// part shown alone is put into world space on the CPU with the inverse-transpose. Both must light
// a turned, stretched or mirrored part alike.
TEST_F(RenderTest, InstancedCopiesAreLitLikeALonePartWhateverTheirScale) {
    struct Case {
        const char* name;
        glm::vec3 scale, euler;
    };
    const Case cases[] = {
        {"plain", {1, 1, 1}, {0, 0, 0}},
        {"turned and stretched", {2.5f, 0.4f, 1.0f}, {30, 40, 10}},
        {"mirrored", {-1.2f, 1.0f, 0.8f}, {20, -35, 0}},
    };
    bb::GameObject* sun = engine->CreateObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<bb::Light>().SetShadowMode(bb::Light::Shadows::None);
    AddCamera({0, 1.5f, 0}, glm::normalize(glm::vec3(0, -1.5f, 5)));
    auto ball = bb::Primitives::Sphere(0.5f, 10, 8); // normals in every direction, unlike a box's
    auto mat = bb::Material::Create({0.9f, 0.6f, 0.3f, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bb::GameObject*> copies;
        auto add = [&] {
            bb::GameObject* o = AddMesh("Part", ball, mat, {0, 0, 5});
            o->transform().SetEulerAngles(c.euler);
            o->transform().SetLocalScale(c.scale);
            copies.push_back(o);
        };
        add();
        const bb::PixelImage alone = Draw();
        const int lone = renderer->LastStats().instances;
        while (copies.size() < 8) // enough of one mesh to be drawn instanced
            add();
        const bb::PixelImage crowd = Draw();
        EXPECT_EQ(lone, 1);
        EXPECT_EQ(renderer->LastStats().instances, 8);
        int compared = 0;
        for (int y = kHeight / 2 - 40; y < kHeight / 2 + 40; y += 4)
            for (int x = kWidth / 2 - 40; x < kWidth / 2 + 40; x += 4) {
                const glm::u8vec4 a = alone.At(x, y), b = crowd.At(x, y);
                if (a.b > 200) continue; // the sky round the part
                ++compared;
                ASSERT_TRUE(Near(b, glm::vec3(a) / 255.0f, 3)) << "at " << x << "," << y;
            }
        EXPECT_GT(compared, 20) << "the part is in the picture";
        for (bb::GameObject* o : copies)
            engine->Destroy(o);
        engine->StepHeadless();
    }
}

// A mesh is drawn in its distant form where its box spans fewer pixels than the form's limit, and
// that form in its own distant form further off; up close, the mesh itself. The three forms are
// told apart by their colour and their triangle counts.
TEST_F(RenderTest, DistantFormsAreDrawnWhereTheMeshIsSmallOnScreen) {
    auto tinted = [](int segments, glm::vec3 rgb) {
        auto mesh = bb::Primitives::Sphere(0.5f, segments, segments);
        mesh->Tint(glm::vec4(rgb, 1));
        return mesh;
    };
    const glm::vec3 red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
    auto fine = tinted(16, red), coarse = tinted(8, green), coarsest = tinted(4, blue);
    // At 60 degrees over 320 pixels the sphere's box (diagonal 1.73) spans about 480 / distance px.
    coarse->SetDistantForm(coarsest, 10.0f);
    fine->SetDistantForm(coarse, 40.0f);
    struct Case {
        float distance;
        const bb::Mesh* drawn;
        glm::vec3 color;
    };
    const Case cases[] = {{4, fine.get(), red}, {20, coarse.get(), green}, {60, coarsest.get(), blue}};
    AddCamera({0, 0, 0}, {0, 0, 1}, {1, 1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        bb::GameObject* o = AddMesh("Ball", fine, bb::Material::Create({1, 1, 1, 1}, false), {0, 0, c.distance});
        const bb::PixelImage img = Draw();
        EXPECT_EQ(renderer->LastStats().triangles, c.drawn->TriangleCount());
        EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), c.color, 2));
        engine->Destroy(o);
        engine->StepHeadless();
    }
    // A mesh cannot stand for itself at a distance.
    fine->SetDistantForm(fine, 40.0f);
    EXPECT_EQ(fine->DistantForm(), nullptr);
}

// Boxes drawn flat from shared corners look as they do with a corner of their own per face: small
// (lit at the vertices) and large (lit per pixel) on screen; drawn blended instead, the shared
// corners' normals would show.
TEST_F(RenderTest, FlatFacesFromSharedCornersLookLikeTheBoxesTheyCameFrom) {
    bb::GameObject* sun = engine->CreateObject("Sun");
    sun->transform().SetEulerAngles({40, 30, 0});
    sun->AddComponent<bb::Light>().SetShadowMode(bb::Light::Shadows::None);
    auto boxes = bb::Mesh::Merge({
        {bb::Primitives::Box({0.6f, 0.4f, 0.5f}), glm::mat4(1.0f), {0.9f, 0.5f, 0.2f, 1}},
        {bb::Primitives::Box({0.3f, 0.3f, 0.3f}),
         glm::translate(glm::mat4(1.0f), {0.2f, 0.35f, -0.1f}),
         {0.2f, 0.6f, 0.9f, 1}},
    });
    auto shared = bb::Mesh::FlatShared(*boxes);
    EXPECT_TRUE(shared->FlatFaces());
    EXPECT_EQ(shared->TriangleCount(), boxes->TriangleCount());
    EXPECT_LE(shared->Vertices().size(), 2u * 10u); // a box has 8 corners; 24 with one per face
    AddCamera({0, 0, 0}, {0, 0, 1}, {1, 1, 1, 1});
    for (float distance : {2.0f, 12.0f}) {
        SCOPED_TRACE(distance);
        auto picture = [&](std::shared_ptr<bb::Mesh> mesh) {
            bb::GameObject* o = AddMesh("Boxes", std::move(mesh), bb::Material::Create({1, 1, 1, 1}), {0, 0, distance});
            o->transform().SetEulerAngles({-25, 35, 0});
            const bb::PixelImage img = Draw();
            engine->Destroy(o);
            engine->StepHeadless();
            return img;
        };
        auto differing = [](const bb::PixelImage& a, const bb::PixelImage& b, int tolerance) {
            int n = 0;
            for (int y = 0; y < a.Height(); ++y)
                for (int x = 0; x < a.Width(); ++x) {
                    const glm::ivec4 d = glm::abs(glm::ivec4(a.At(x, y)) - glm::ivec4(b.At(x, y)));
                    if (std::max({d.r, d.g, d.b}) > tolerance) ++n;
                }
            return n;
        };
        const bb::PixelImage own = picture(boxes), flat = picture(shared);
        const int covered =
            CountPixels(own, {0, 0, kWidth, kHeight}, [](glm::u8vec4 p) { return p.r < 250 || p.b < 250; });
        ASSERT_GT(covered, 50);
        EXPECT_EQ(differing(own, flat, 2), 0);
        shared->SetFlatFaces(false);
        EXPECT_GT(differing(own, picture(shared), 8), covered / 20);
        shared->SetFlatFaces(true);
    }
}

TEST_F(RenderTest, ManyRenderersOfOneMeshAndMaterialShareOneDraw) {
    auto mesh = bb::Primitives::Capsule(0.3f, 1.2f);
    auto mat = bb::Material::Create({0.2f, 0.4f, 0.9f, 1});
    for (int i = 0; i < 60; ++i)
        AddMesh("Soldier", mesh, mat, {float(i % 10) * 0.5f - 2.25f, 0, 10.0f + float(i / 10)});
    AddCamera({0, 3, -2}, glm::normalize(glm::vec3(0, -0.3f, 1)));
    Draw();
    EXPECT_EQ(renderer->LastStats().instances, 60);
    EXPECT_EQ(renderer->LastStats().drawCalls, 1); // no light component: no shadow pass
}

} // namespace

namespace {

// A blob shadow lies on the ground: something standing in front of that spot hides it.
TEST_F(RenderTest, BlobShadowsAreHiddenByWhatStandsInFront) {
    engine->CreateObject("Sun")->AddComponent<bb::Light>().SetShadowMode(bb::Light::Shadows::Blob);
    AddMesh("Field", bb::Primitives::Plane({20, 20}), bb::Material::Create({0.3f, 0.7f, 0.25f, 1}, false), {0, 0, 0});
    AddMesh("Wall", bb::Primitives::Box({3, 2, 1}), bb::Material::Create({1, 0, 0, 1}, false), {0, 1, 0});
    bb::GameObject* behind = engine->CreateObject("Behind");
    behind->transform().SetPosition({0, 0.2f, 3});
    behind->AddComponent<bb::BlobShadow>(2.0f).SetOpacity(1.0f);
    bb::Camera& cam = AddCamera({0, 1.2f, -6}, {0, 0, 1});
    cam.SetClipPlanes(0.3f, 100);
    const bb::PixelImage img = Draw();
    // Every wall pixel keeps the wall's colour.
    const glm::vec3 a = cam.WorldToScreenPoint({-1.4f, 1.9f, -0.5f}, glm::vec2(kWidth, kHeight));
    const glm::vec3 b = cam.WorldToScreenPoint({1.4f, 0.1f, -0.5f}, glm::vec2(kWidth, kHeight));
    const glm::ivec4 face(int(a.x) + 1, int(a.y) + 1, int(b.x - a.x) - 2, int(b.y - a.y) - 2);
    ASSERT_GT(face.z * face.w, 1000);
    EXPECT_EQ(CountPixels(img, face, [](glm::u8vec4 p) { return p != glm::u8vec4(255, 0, 0, 255); }), 0);
    // Beside the wall the blob darkens the field.
    const glm::vec3 side = cam.WorldToScreenPoint({1.5f, 0, 3}, glm::vec2(kWidth, kHeight));
    EXPECT_LT(img.At(int(side.x), int(side.y)).g, 120);
}

} // namespace
