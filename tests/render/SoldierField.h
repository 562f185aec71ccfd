/*
 * Builds a fixed 3D scene inside an engine that the caller supplies and keeps pointers to the
 * parts a caller may want afterwards. The constructor does all the building, in one pass, through
 * two helpers: one for objects placed in the world and one for pieces hung under a soldier. Meshes
 * and materials are made once and shared by the objects that look alike. Calling Animate with a
 * time then moves the soldiers, and nothing else in the scene. The layout has no random input, so
 * equal arguments give equal positions.
 */
#pragma once
#include "engine/core/Engine.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextMesh.h"

#include <cmath>
#include <string>
#include <vector>

// A board like the match's, built from engine parts only: a 10 x 20 field with tinted end zones and
// lane marks, a wall across the middle, a tower at each end, soldiers of both camps in their own
// halves, an aim arc, score texts and a burst, seen by a portrait board camera. Shared by the
// renderer's tests and its frame-time benchmark, so both draw the same thing.
namespace rendertest {

struct SoldierField {
    enum class Figure { Capsule, Parts }; // one capsule, or body, head, two arms and two legs

    static inline const glm::vec4 kPlayer{0.20f, 0.45f, 1.00f, 1};
    static inline const glm::vec4 kOpponent{1.00f, 0.22f, 0.18f, 1};
    static inline const glm::vec4 kWall{0.55f, 0.36f, 0.20f, 1};

    // These pointers refer to objects created through the engine, and this struct never deletes
    // them. They are usable only while the engine keeps those objects, so a soldier destroyed
    // elsewhere must also leave the list before the next Animate.
    bb::Camera* camera = nullptr;
    bb::LineRenderer* arc = nullptr;
    std::vector<bb::GameObject*> soldiers;
    // Read once while building, so changing it later does not move the wall. The wall is 1.2 high,
    // so a centre at 0.6 puts its underside at ground level.
    glm::vec3 wallCentre{0, 0.6f, 0};

    // Camps alternate, so an odd count gives the player's side one soldier more. A count of zero
    // leaves the list empty, and Animate then does nothing.
    SoldierField(bb::Engine& e, int soldierCount, Figure figure, bb::Light::Shadows shadows) {
        bb::GameObject* sun = e.CreateObject("Sun");
        sun->transform().SetEulerAngles({55, -25, 0});
        auto& light = sun->AddComponent<bb::Light>();
        light.SetShadowMode(shadows);

        auto field = bb::Material::Create({0.36f, 0.72f, 0.30f, 1});
        Place(e, "Field", bb::Primitives::Plane({10, 20}), field, {0, 0, 0});
        auto mark = bb::Material::Create({0.45f, 0.80f, 0.38f, 1});
        // The marks lie slightly above the field and the end zones slightly above the marks (0,
        // 0.004, 0.006), because surfaces at one height would flicker against each other in the
        // depth test.
        for (float x : {-2.5f, 0.0f, 2.5f})
            Place(e, "Lane", bb::Primitives::Plane({0.12f, 20}), mark, {x, 0.004f, 0});
        // The tint is 55% grass and 45% camp colour, about (0.29, 0.60, 0.62) for the player's
        // zone.
        auto mine = bb::Material::Create(glm::mix(glm::vec4(0.36f, 0.72f, 0.30f, 1), kPlayer, 0.45f));
        auto theirs = bb::Material::Create(glm::mix(glm::vec4(0.36f, 0.72f, 0.30f, 1), kOpponent, 0.45f));
        Place(e, "MyZone", bb::Primitives::Plane({10, 1}), mine, {0, 0.006f, -9.5f});
        Place(e, "ThenZone", bb::Primitives::Plane({10, 1}), theirs, {0, 0.006f, 9.5f});
        Place(e, "Wall", bb::Primitives::RoundedBox({10.4f, 1.2f, 0.8f}, 0.12f, 2), bb::Material::Create(kWall),
              wallCentre);

        auto myMat = bb::Material::Create(kPlayer);
        auto thenMat = bb::Material::Create(kOpponent);
        for (int side = 0; side < 2; ++side) {
            const float z = side == 0 ? -11.0f : 11.0f;
            auto& mat = side == 0 ? myMat : thenMat;
            Place(e, "Tower", bb::Primitives::Cylinder(0.9f, 0.7f, 2.0f, 20), mat, {0, 1, z});
            // The turret is 0.6 high and centred at 2.3, so it spans 2.0 to 2.6.
            Place(e, "Turret", bb::Primitives::RoundedBox({1.0f, 0.6f, 1.4f}, 0.1f), mat, {0, 2.3f, z});
        }

        // Low-poly parts, as the game's figures are: a soldier is 20-40 pixels tall on screen.
        auto body = bb::Primitives::Capsule(0.22f, 0.8f, 8, 1);
        auto head = bb::Primitives::Sphere(0.18f, 8, 4);
        auto limb = bb::Primitives::Box({0.12f, 0.4f, 0.12f});
        auto skin = bb::Material::Create({1.0f, 0.82f, 0.66f, 1});
        for (int i = 0; i < soldierCount; ++i) {
            const bool isMy = i % 2 == 0;
            // Index within the camp: soldiers 0 and 1 both get k = 0 and stand on opposite sides
            // of the wall.
            const int k = i / 2;
            // Rows of ten across the board, each camp in its own half.
            const float x = -4.0f + 0.85f * float(k % 10) + (k / 10 % 2 ? 0.4f : 0.0f);
            // For i = 23, k is 11: second row, second place, shifted by 0.4, giving x = -2.75 and
            // z = 2.2. Rows run from 1.4 to 8.6 from the middle. The row number wraps after ten,
            // so beyond 200 soldiers new ones stand exactly on earlier ones.
            const float z = (isMy ? -1.0f : 1.0f) * (1.4f + 0.8f * float(k / 10 % 10));
            bb::GameObject* s = e.CreateObject("Soldier");
            s->transform().SetPosition({x, 0, z});
            s->transform().SetEulerAngles({0, isMy ? 0.0f : 180.0f, 0});
            auto& mat = isMy ? myMat : thenMat;
            if (figure == Figure::Capsule) {
                Part(e, s, body, mat, {0, 0.45f, 0});
            } else {
                Part(e, s, body, mat, {0, 0.55f, 0});
                Part(e, s, head, skin, {0, 1.05f, 0});
                Part(e, s, limb, mat, {-0.28f, 0.6f, 0});
                Part(e, s, limb, mat, {0.28f, 0.6f, 0});
                // Limbs are 0.4 high, so legs centred at 0.2 reach from the ground to 0.4, where
                // the arms begin.
                Part(e, s, limb, mat, {-0.1f, 0.2f, 0});
                Part(e, s, limb, mat, {0.1f, 0.2f, 0});
            }
            s->AddComponent<bb::BlobShadow>(0.35f);
            soldiers.push_back(s);
        }

        bb::GameObject* aim = e.CreateObject("Arc");
        arc = &aim->AddComponent<bb::LineRenderer>();
        arc->SetPositionCount(13);
        for (int i = 0; i < 13; ++i) {
            // Dividing by 12, one less than the point count, makes the last point land on t = 1.
            // The arc runs from (0, 1, -9) through a peak near (0.75, 6, -3) to (1.5, 1, 3).
            const float t = float(i) / 12.0f;
            arc->SetPosition(i, {1.5f * t, 1.0f + 5.0f * std::sin(t * 3.14159f), -9.0f + 12.0f * t});
        }
        arc->SetWidth(0.25f, 0.12f);
        arc->SetColors(kPlayer, glm::vec4(1, 1, 1, 0.6f));

        for (int i = 0; i < 4; ++i) {
            bb::GameObject* t = e.CreateObject("Score");
            t->transform().SetPosition({-3.0f + 2.0f * float(i), 2.0f, i % 2 ? 4.0f : -4.0f});
            auto& text = t->AddComponent<bb::TextMesh>(i % 2 ? "+6 单位!" : "+6 units!");
            text.SetColor(i % 2 ? kOpponent : kPlayer);
            text.SetSize(0.6f);
            text.SetOutline({1, 1, 1, 1}, 0.03f);
        }
        bb::GameObject* burst = e.CreateObject("Burst");
        burst->transform().SetPosition({2, 0.5f, -3});
        bb::ParticleBurst::Settings s;
        s.count = 40;
        s.lifetime = 1e6f; // stays up for the whole run
        s.gravity = 0;
        s.drag = 1e6f;
        burst->AddComponent<bb::ParticleBurst>(s);

        bb::GameObject* cam = e.CreateObject("BoardCamera");
        cam->transform().SetPosition({0, 15, -17});
        // From height 15, a 40 degree downward pitch meets the ground about 17.9 ahead, at z =
        // 0.9, close to the wall.
        cam->transform().SetEulerAngles({40, 0, 0});
        camera = &cam->AddComponent<bb::Camera>();
        camera->SetFieldOfView(50);
        camera->SetBackgroundColor({0.55f, 0.78f, 0.95f, 1});
    }

    // The soldiers bob and sway as they would while running.
    void Animate(double t) {
        for (size_t i = 0; i < soldiers.size(); ++i) {
            bb::Transform& tr = soldiers[i]->transform();
            glm::vec3 p = tr.Position();
            // The height is set outright rather than added to, so it depends only on t and the
            // index, and repeated calls do not drift. It stays between 0 and 0.08, and the index
            // offsets each soldier's phase by one radian from the one before.
            p.y = 0.08f * float(std::abs(std::sin(t * 8.0 + double(i))));
            tr.SetPosition(p);
        }
    }

private:
    static bb::GameObject* Place(bb::Engine& e, const char* name, std::shared_ptr<bb::Mesh> mesh,
                                 std::shared_ptr<bb::Material> mat, glm::vec3 at) {
        bb::GameObject* o = e.CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<bb::MeshRenderer>(std::move(mesh), std::move(mat));
        return o;
    }
    static void Part(bb::Engine& e, bb::GameObject* parent, const std::shared_ptr<bb::Mesh>& mesh,
                     const std::shared_ptr<bb::Material>& mat, glm::vec3 at) {
        // Being a child with a local position, the piece follows its soldier when Animate moves
        // it.
        bb::GameObject* o = e.CreateObject("Part", parent);
        o->transform().SetLocalPosition(at);
        o->AddComponent<bb::MeshRenderer>(mesh, mat);
    }
};

} // namespace rendertest
