/*
 * Checks the geometry and image building blocks mostly without drawing: primitives and merged
 * meshes, bounds, PNG files, camera projection and particle bursts. The mesh tests walk triangles
 * through the index list and compare each cross product with the vertex normals, so winding and
 * normals are held to the same convention. The image tests write into temporary folders, and the
 * camera and burst tests build a small engine of their own. No state is shared between tests, so
 * they can run in any order.
 */
#include "engine/render/Mesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Primitives.h"

#include "../support/TempFiles.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// One primitive with the box it should fill. It holds a function rather than a mesh, so the shape
// is built under the trace naming its case.
struct PrimitiveCase {
    const char* name;
    std::function<std::shared_ptr<bb::Mesh>()> make;
    glm::vec3 min, max;
    bool closed; // a solid: every triangle faces away from the centre
};

// Every primitive fills exactly the box it promises, and its triangles' fronts (counter-clockwise
// about the outward normal) face outward, agreeing with the vertex normals.
TEST(PrimitivesTest, BoundsAndOutwardFronts) {
    const PrimitiveCase cases[] = {
        {"box",
         [] {
             return bb::Primitives::Box({2, 4, 6});
         },
         {-1, -2, -3},
         {1, 2, 3},
         true},
        {"rounded box",
         [] {
             return bb::Primitives::RoundedBox({2, 1, 1}, 0.2f, 3);
         },
         {-1, -0.5f, -0.5f},
         {1, 0.5f, 0.5f},
         true},
        {"rounded cube, full radius",
         [] {
             // The radius is ten times half the side, yet the bounds must remain those of the unit
             // cube, so it has to be limited to what fits.
             return bb::Primitives::RoundedBox({1, 1, 1}, 5.0f, 4);
         },
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         true},
        {"cylinder",
         [] { return bb::Primitives::Cylinder(0.5f, 0.5f, 2, 24); },
         {-0.5f, -1, -0.5f},
         {0.5f, 1, 0.5f},
         true},
        {"cone", [] { return bb::Primitives::Cylinder(1, 0, 1, 32); }, {-1, -0.5f, -1}, {1, 0.5f, 1}, true},
        {"capsule", [] { return bb::Primitives::Capsule(0.5f, 2, 16, 4); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"squat capsule is a sphere",
         [] { return bb::Primitives::Capsule(0.5f, 0.2f, 16, 4); },
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         true},
        {"sphere", [] { return bb::Primitives::Sphere(2, 24, 12); }, {-2, -2, -2}, {2, 2, 2}, true},
        {"plane",
         [] {
             return bb::Primitives::Plane({4, 6}, 3);
         },
         {-2, 0, -3},
         {2, 0, 3},
         false},
        {"quad",
         [] {
             return bb::Primitives::Quad({2, 1});
         },
         {-1, -0.5f, 0},
         {1, 0.5f, 0},
         false},
        {"ring", [] { return bb::Primitives::Ring(0.5f, 1, 32); }, {-1, 0, -1}, {1, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = c.make();
        ASSERT_GT(mesh->TriangleCount(), 0u);
        const bb::Bounds& b = mesh->GetBounds();
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(b.min[a], c.min[a], 1e-3f);
            EXPECT_NEAR(b.max[a], c.max[a], 1e-3f);
        }
        const auto& v = mesh->Vertices();
        const auto& idx = mesh->Indices();
        // Bad triangles are counted, not reported one by one, so a broken primitive gives one
        // failure with a total.
        int wrong = 0;
        for (size_t t = 0; t < idx.size(); t += 3) {
            const glm::vec3 p0 = v[idx[t]].position, p1 = v[idx[t + 1]].position, p2 = v[idx[t + 2]].position;
            // Points to the side from which the corners run counter-clockwise; its length is twice
            // the triangle's area, so it is near zero for a collapsed one.
            const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
            // Triangles without area (round bodies' poles) draw nothing but cost a set-up each.
            if (glm::length(n) < 1e-9f) {
                ++wrong;
                // Without a usable direction the tests below would mean nothing, and would count
                // the triangle twice.
                continue;
            }
            // On round shapes the three corner normals differ, so their sum stands for the face;
            // only the sign of the dot product matters.
            const glm::vec3 normals = v[idx[t]].normal + v[idx[t + 1]].normal + v[idx[t + 2]].normal;
            if (glm::dot(n, normals) <= 0) ++wrong;
            // These solids are convex and centred on the origin, so a triangle's centroid itself
            // points outward. On the box's x = 1 side the centroid has x = 1, so n must have a
            // positive x.
            if (c.closed && glm::dot(n, (p0 + p1 + p2) / 3.0f) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        for (const auto& vertex : v)
            ASSERT_NEAR(glm::length(vertex.normal), 1.0f, 1e-3f);
    }
}

// Only the first vertex is looked at, which is enough for flat shapes; the test above ties the
// normals to the triangles' fronts.
TEST(PrimitivesTest, QuadFacesMinusZAndPlaneFacesUp) {
    EXPECT_EQ(bb::Primitives::Quad()->Vertices()[0].normal, glm::vec3(0, 0, -1));
    EXPECT_EQ(bb::Primitives::Plane()->Vertices()[0].normal, glm::vec3(0, 1, 0));
}

// Meshes whose every face has one normal may be lit at their vertices however large they are on
// screen; a rounded one among them must not be.
TEST(MeshTest, FlatNormalsAreFoundOnlyWhereEveryFaceHasOneNormal) {
    // Rotated first, then moved. The odd axis shows that flatness depends on a face sharing one
    // normal, not on normals lying along the axes.
    const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), {1, 2, 0}), 0.7f, glm::vec3(0, 1, 1));
    struct Case {
        const char* name;
        std::shared_ptr<bb::Mesh> mesh;
        bool flat;
    };
    // The six-sided cylinder looks faceted but must still count as not flat: what decides is
    // whether the normals agree within each face. The last case shows that one round part spoils a
    // whole merge.
    const Case cases[] = {
        {"box", bb::Primitives::Box(), true},
        {"plane", bb::Primitives::Plane({4, 4}, 3), true},
        {"turned boxes", bb::Mesh::Merge({{bb::Primitives::Box()}, {bb::Primitives::Box(), turned}}), true},
        {"sphere", bb::Primitives::Sphere(0.5f), false},
        {"cylinder", bb::Primitives::Cylinder(0.5f, 0.5f, 1.0f, 6), false},
        {"box and ball", bb::Mesh::Merge({{bb::Primitives::Box()}, {bb::Primitives::Sphere(0.5f), turned}}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mesh->FlatNormals(), c.flat) << c.name;
    // Bent after it was made: one corner's normal off.
    auto box = bb::Primitives::Box();
    std::vector<bb::Vertex> v = box->Vertices();
    // Index 4 is a corner of the second triangle. A box's normals lie along the axes, so this
    // diagonal one cannot match the other corners of its face.
    v[box->Indices()[4]].normal = glm::normalize(glm::vec3(1, 1, 0));
    // Set has to work out the flag again; a value kept from the original box would still say flat.
    box->Set(v, box->Indices());
    EXPECT_FALSE(box->FlatNormals());
}

TEST(MeshTest, MergePlacesTintsAndGroupsParts) {
    auto box = bb::Primitives::Box();
    auto ball = bb::Primitives::Sphere(0.5f);
    // The last value of each part is its group. Both boxes use group 0 with the ball listed
    // between them, so three parts must give two sub-meshes, with the boxes' indices brought
    // together.
    const auto merged = bb::Mesh::Merge({
        {box, glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)), {1, 0, 0, 1}, 0},
        {ball, glm::translate(glm::mat4(1.0f), glm::vec3(0, 3, 0)), {0, 0, 1, 1}, 1},
        {box, glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)), {1, 0, 0, 1}, 0},
    });
    // Vertices are neither shared nor dropped between parts, even though the same box is used
    // twice.
    EXPECT_EQ(merged->Vertices().size(), box->Vertices().size() * 2 + ball->Vertices().size());
    ASSERT_EQ(merged->SubMeshes().size(), 2u);
    EXPECT_EQ(merged->SubMeshes()[0].indexCount, box->Indices().size() * 2);
    EXPECT_EQ(merged->SubMeshes()[1].indexCount, ball->Indices().size());
    // The groups lie back to back in the index list, without a gap or an overlap.
    EXPECT_EQ(merged->SubMeshes()[1].firstIndex, merged->SubMeshes()[0].indexCount);
    // The ball at y = 3 with radius 0.5 sets the top, and the box moved to x = 5 with half a side
    // of 0.5 sets the right edge.
    EXPECT_NEAR(merged->GetBounds().max.y, 3.5f, 1e-4f);
    EXPECT_NEAR(merged->GetBounds().max.x, 5.5f, 1e-4f);
    // The second sub-mesh is the ball: blue, around y = 3.
    const auto& sub = merged->SubMeshes()[1];
    // Walks only the second range, so a box index that slipped into it would fail on colour or on
    // distance from the ball's centre.
    for (uint32_t k = sub.firstIndex; k < sub.firstIndex + sub.indexCount; ++k) {
        const bb::Vertex& vx = merged->Vertices()[merged->Indices()[k]];
        ASSERT_EQ(vx.color, glm::vec4(0, 0, 1, 1));
        ASSERT_NEAR(glm::length(vx.position - glm::vec3(0, 3, 0)), 0.5f, 1e-4f);
    }
}

// A mirrored part (negative scale) keeps its fronts facing out.
TEST(MeshTest, MergeOfAMirroredPartKeepsFrontsOutward) {
    // A scale of -1 on one axis reverses the order in which corners run around a face, so Merge
    // has to turn the triangles back.
    const auto merged =
        bb::Mesh::Merge({{bb::Primitives::Box(), glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)), glm::vec4(1), 0}});
    const auto& v = merged->Vertices();
    const auto& idx = merged->Indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        const glm::vec3 p0 = v[idx[t]].position, p1 = v[idx[t + 1]].position, p2 = v[idx[t + 2]].position;
        // The sum of the corners is three times the centroid, which points outward for a box
        // around the origin; the factor does not change the sign.
        ASSERT_GT(glm::dot(glm::cross(p1 - p0, p2 - p0), p0 + p1 + p2), 0) << "triangle " << t / 3;
        // Checked separately because the normals must be mirrored too, not just the corner order.
        ASSERT_GT(glm::dot(glm::cross(p1 - p0, p2 - p0), v[idx[t]].normal), 0) << "triangle " << t / 3;
    }
}

TEST(MeshTest, OutOfRangeIndicesAreDroppedAndSubMeshesClipped) {
    std::vector<bb::Vertex> v(3);
    v[1].position = {1, 0, 0};
    v[2].position = {0, 1, 0};
    // Index 7 is beyond the three vertices, so the whole second triangle goes, not just the one
    // index, and three indices remain.
    bb::Mesh mesh(v, {0, 1, 2, 0, 1, 7});
    EXPECT_EQ(mesh.Indices().size(), 3u);
    // The second range asks for 100 indices from 2, but only index 2 is left of the three, so its
    // count becomes 1.
    mesh.SetSubMeshes({{0, 3}, {2, 100}});
    EXPECT_EQ(mesh.SubMeshes()[1].firstIndex, 2u);
    EXPECT_EQ(mesh.SubMeshes()[1].indexCount, 1u);
    const auto version = mesh.Version();
    mesh.Tint({1, 0, 0, 1});
    // Changing the colours in place must raise the version, while the id tells meshes apart, even
    // two empty ones.
    EXPECT_GT(mesh.Version(), version);
    EXPECT_NE(bb::Mesh().Id(), bb::Mesh().Id());
}

TEST(BoundsTest, TransformedEnclosesTheTurnedBox) {
    const bb::Bounds b{{-1, -1, -1}, {1, 1, 1}};
    const glm::mat4 m =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), glm::radians(45.0f), glm::vec3(0, 1, 0));
    const bb::Bounds t = b.Transformed(m);
    // Seen from above, the corners lie sqrt(2) from the centre, and a 45 degree turn puts them on
    // the axes: 10 + 1.414 on x. Height is unaffected by a turn about y.
    EXPECT_NEAR(t.max.x, 10 + std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(t.min.z, -std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(t.max.y, 1, 1e-4f);
}

TEST(PixelImageTest, PngRoundTripKeepsPixelsAndRowOrder) {
    bb::PixelImage img(3, 2, {0, 0, 0, 255});
    // Different sides, marks in opposite corners and one alpha below 255 make swapped axes,
    // flipped rows or lost alpha show up in the byte comparison.
    img.Set(0, 0, {255, 0, 0, 255});
    img.Set(2, 1, {0, 0, 255, 128});
    const testsupport::TempDir dir;
    const auto file = dir.path / "roundtrip.png";
    ASSERT_TRUE(img.WritePng(file));
    const bb::PixelImage back = bb::PixelImage::LoadFile(file);
    EXPECT_EQ(back.Size(), img.Size());
    EXPECT_EQ(back.Bytes(), img.Bytes());

    bb::PixelImage flipped = img;
    flipped.FlipRows();
    // With two rows, row 0 becomes row 1, so the red pixel moves straight down while its column
    // stays.
    EXPECT_EQ(flipped.At(0, 1), glm::u8vec4(255, 0, 0, 255));
}

TEST(PixelImageTest, WriteFailuresReportFalseAndLeaveNoFile) {
    const bb::PixelImage img(2, 2);
    const testsupport::TempDir dir;
    // WritePng does not create missing folders.
    EXPECT_FALSE(img.WritePng(dir.path / "no-such-folder/x.png"));
    // An image without pixels must be refused without leaving an empty file behind.
    EXPECT_FALSE(bb::PixelImage().WritePng(dir.path / "empty.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "empty.png"));
}

TEST(PixelImageTest, UnreadableFilesAreResourceErrors) {
    const testsupport::TempDir dir;
    const auto file = dir.path / "not_a.png";
    // A file that exists but cannot be decoded and one that is missing must raise the same error
    // type, so callers need only one handler.
    testsupport::WriteFile(file, "not a png");
    EXPECT_THROW(bb::PixelImage::LoadFile(file), bb::ResourceError);
    EXPECT_THROW(bb::PixelImage::LoadFile(dir.path / "missing.png"), bb::ResourceError);
}

TEST(CameraMathTest, ScreenPointsAndRaysAgree) {
    bb::Engine engine;
    bb::GameObject* o = engine.CreateObject("Camera");
    o->transform().SetPosition({0, 8, -12});
    o->transform().SetEulerAngles({40, 0, 0});
    auto& cam = o->AddComponent<bb::Camera>();
    const glm::vec2 screen(540, 960);
    // The point straight ahead is the middle of the screen.
    const glm::vec3 ahead = o->transform().Position() + o->transform().Forward() * 10.0f;
    const glm::vec3 mid = cam.WorldToScreenPoint(ahead, screen);
    EXPECT_NEAR(mid.x, 270, 1e-2f);
    EXPECT_NEAR(mid.y, 480, 1e-2f);
    // The z of a screen point is the distance ahead of the camera in world units, here the 10 used
    // above.
    EXPECT_NEAR(mid.z, 10, 1e-3f);
    // +x right, +y up on the screen (pixels grow down).
    EXPECT_GT(cam.WorldToScreenPoint(ahead + glm::vec3(1, 0, 0), screen).x, mid.x);
    EXPECT_LT(cam.WorldToScreenPoint(ahead + o->transform().Up(), screen).y, mid.y);
    for (glm::vec2 px : {glm::vec2(10, 20), glm::vec2(500, 900), glm::vec2(270, 480)}) {
        const bb::Ray ray = cam.ScreenPointToRay(px, screen);
        // Any point along the ray must land on the pixel it came from, so the distance of 7 is
        // arbitrary.
        const glm::vec3 p = ray.origin + ray.direction * 7.0f;
        const glm::vec3 back = cam.WorldToScreenPoint(p, screen);
        EXPECT_NEAR(back.x, px.x, 1e-2f);
        EXPECT_NEAR(back.y, px.y, 1e-2f);
    }
}

// Effects draw from a generator of their own: the match's sequence does not move, and the same
// burst on the same object plays the same way again.
TEST(ParticleBurstTest, DeterministicAndLeavesTheGameGeneratorAlone) {
    // Each call builds its own engine and burst, so two runs have only their inputs in common.
    auto run = [] {
        bb::Engine engine(3);
        bb::GameObject* o = engine.CreateObject("Burst");
        o->transform().SetPosition({1, 2, 3});
        bb::ParticleBurst::Settings s;
        s.count = 10;
        auto& burst = o->AddComponent<bb::ParticleBurst>(s);
        // Read after the component is added and before the first step, so the comparison covers
        // the frame in which the particles are made.
        const auto draws = engine.random().DrawCount();
        engine.StepHeadless(); // plays in the first frame after being shown
        EXPECT_EQ(engine.random().DrawCount(), draws);
        EXPECT_EQ(burst.Particles().size(), 10u);
        EXPECT_TRUE(burst.IsPlaying());
        std::vector<float> xs;
        for (const auto& p : burst.Particles()) {
            xs.push_back(p.velocity.x);
            // Particles start around the object's position, not the world origin; the small slack
            // allows for rounding.
            EXPECT_LE(glm::length(p.origin - glm::vec3(1, 2, 3)), s.emitRadius + 1e-5f);
            const float speed = glm::length(p.velocity);
            EXPECT_GE(speed, s.speedMin - 1e-4f);
            EXPECT_LE(speed, s.speedMax + 1e-4f);
            // Inside the 60 degree cone around +y.
            EXPECT_GE(p.velocity.y / speed, std::cos(glm::radians(60.0f)) - 1e-4f);
        }
        for (int i = 0; i < 60; ++i)
            engine.StepHeadless();
        EXPECT_FALSE(burst.IsPlaying());
        return xs;
    };
    // The velocities are compared exactly and in order, so even a change in the sequence of random
    // draws would fail.
    EXPECT_EQ(run(), run());
}

TEST(ParticleBurstTest, EvaluateFollowsTheThrowAndFades) {
    bb::Engine engine;
    bb::GameObject* o = engine.CreateObject("Burst");
    bb::ParticleBurst::Settings s;
    // Without drag the path is a plain throw that can be worked out by hand.
    s.drag = 0;
    s.gravity = -10;
    s.startColor = {1, 1, 1, 1};
    s.endColor = {1, 1, 1, 0};
    auto& burst = o->AddComponent<bb::ParticleBurst>(s);
    const bb::ParticleBurst::Particle p{{0, 0, 0}, {1, 0, 0}, 0.0, 1.0f, 1.0f};
    glm::vec3 pos;
    float size;
    glm::vec4 color;
    // ASSERT rather than EXPECT, because pos, size and color have no value until Evaluate fills
    // them.
    ASSERT_TRUE(burst.Evaluate(p, 0.5, pos, size, color));
    EXPECT_NEAR(pos.x, 0.5f, 1e-5f);
    // Half of -10 times 0.5 squared gives -1.25, while x is simply 1 * 0.5.
    EXPECT_NEAR(pos.y, -1.25f, 1e-5f);
    EXPECT_NEAR(color.a, 0.5f, 1e-5f);
    // The end of the lifetime is excluded: at exactly 1.0 the particle is already gone, and before
    // its start it does not exist yet.
    EXPECT_FALSE(burst.Evaluate(p, 1.0, pos, size, color));
    EXPECT_FALSE(burst.Evaluate(p, -0.1, pos, size, color));
}

} // namespace
