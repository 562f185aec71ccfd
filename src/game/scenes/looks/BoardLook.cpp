/*
 * Builds the drawn parts of the board, the wall and the display stand out of primitives, mostly
 * merged into single meshes whose colours are vertex colours over a white material. For a match,
 * DressGround only attaches a StageDressing; its OnCreate picks the theme and calls DressGroundAs,
 * which can also be called directly with a theme. DressGroundAs stacks lawn, end zones and chalk
 * in thin layers over the ground's top face, then hands over to StageScenery. The lawn and end
 * zones share their materials with CampTint components that recolour them later.
 */
#include "game/scenes/looks/BoardLook.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/match/GameManager.h"
#include "game/scenes/looks/CampTint.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/StageLook.h"
#include "game/scenes/looks/StageScenery.h"
#include "game/scenes/looks/StageTheme.h"

#include <cmath>
#include <vector>

namespace {

using bb::Mesh;
using bb::Primitives;

// Lift of each flat layer over the one below, so they never fight for the same depth.
constexpr float kLayer = 0.004f;
// Depth of one mowing stripe along z.
constexpr float kStripe = 2.0f;
// Width of a chalk line.
constexpr float kChalk = 0.12f;

// Makes a new material on each call. The lawns and end zones need that: CampTint writes the colour
// of its material, so a shared one would give both camps the same tint.
std::shared_ptr<bb::Material> White() {
    return bb::Material::Create(glm::vec4(1.0f));
}

// One half of the lawn (from z0 to z1), mowing stripes as vertex colours.
std::shared_ptr<Mesh> LawnHalf(const StageTheme& theme, float width, float z0, float z1) {
    // Stripes are laid whole from z0, so z1 - z0 has to be a multiple of kStripe for the lawn to
    // end at z1.
    std::vector<Mesh::Part> parts;
    const auto stripe = Primitives::Plane({width, kStripe});
    // The small margin keeps rounding in the repeated sum from adding one more stripe at z1.
    for (float z = z0; z < z1 - 1e-3f; z += kStripe) {
        // Stripes counted from the board's centre line, so both halves alternate alike.
        const bool light = static_cast<int>(std::floor(std::fabs(z + kStripe * 0.5f) / kStripe)) % 2 == 0;
        // The stripe's middle decides its shade: the stripes from 0 to 2 and from -2 to 0 have
        // middles 1 and -1, both giving floor(0.5) = 0, light; the next ones out, at 3 and -3,
        // give 1, dark. So two light stripes meet at the centre line.
        parts.push_back({stripe, LookKit::At({0, 0, z + kStripe * 0.5f}), light ? theme.lawnLight : theme.lawnDark});
    }
    return Mesh::Merge(parts);
}

// The lines lie in one plane and may cross, since they share a material. The end borders are moved
// in by half a line, so their outer edge is flush with the board's end; the side borders are moved
// in by a whole line and leave half a line of lawn outside.
std::shared_ptr<Mesh> ChalkLines(float halfWidth, float halfLength, float endZone) {
    std::vector<Mesh::Part> parts;
    const auto along = Primitives::Plane({kChalk, 2 * halfLength});
    const auto across = Primitives::Plane({2 * halfWidth, kChalk});
    for (float side : {-1.0f, 1.0f}) {
        parts.push_back({along, LookKit::At({side * (halfWidth - kChalk), 0, 0})});
        parts.push_back({across, LookKit::At({0, 0, side * (halfLength - kChalk * 0.5f)})});
        parts.push_back({across, LookKit::At({0, 0, side * (halfLength - endZone)})});
    }
    parts.push_back({across, LookKit::At({0, 0, 0})});
    // Dashed lanes, a third of the way across from either edge.
    const auto dash = Primitives::Plane({kChalk * 0.8f, 0.7f});
    // The lanes run at a quarter and three quarters of the board's width: on a board 8 wide, at x
    // = -2 and 2. Dashes are 0.7 long and repeat every 1.4, so dash and gap are equal, starting
    // 0.6 inside the end-zone line.
    for (float x : {-halfWidth / 2.0f, halfWidth / 2.0f})
        for (float z = -halfLength + endZone + 0.6f; z < halfLength - endZone - 0.4f; z += 1.4f)
            parts.push_back({dash, LookKit::At({x, 0, z + 0.35f}), glm::vec4(1, 1, 1, 1)});
    return Mesh::Merge(parts);
}

} // namespace

namespace {

// Builds the board's look once the scene is complete: only then has the match controller read the
// save record whose trophies choose the stage.
class StageDressing : public bb::Component {
public:
    StageDressing(glm::vec3 size, float endZoneRows) : size_(size), endZoneRows_(endZoneRows) {}
    void OnCreate() override {
        // The row is read once and used for both calls, so the ground and the rest of the stage
        // get the same theme. Without a GameManager the ground is still dressed.
        const int row = StageTheme::CurrentRow();
        BoardLook::DressGroundAs(engine(), gameObject(), size_, endZoneRows_, StageTheme::ForRow(row));
        if (GameManager::Instance) StageLook::ApplyTheme(engine(), *GameManager::Instance, StageTheme::ForRow(row));
    }

private:
    glm::vec3 size_;
    // Distance from the board's centre to where the end zones begin, despite the name.
    float endZoneRows_;
};

} // namespace

void BoardLook::DressGround(bb::Engine&, bb::GameObject& ground, const glm::vec3& size, const GameManager& game) {
    // The component keeps its own copy of the size, since it may build the look after this call
    // has returned.
    ground.AddComponent<StageDressing>(size, game.MAP_HIGHT - 1);
}

void BoardLook::DressGroundAs(bb::Engine& engine, bb::GameObject& ground, const glm::vec3& size, float endZoneStart,
                              const StageTheme& theme) {
    const float top = size.y * 0.5f;
    const float halfWidth = size.x * 0.5f;
    const float halfLength = size.z * 0.5f;
    // Depth of an end zone: with a half-length of 10 and a start of 8 it is 2, and the zone's
    // plane is centred at z = -9 or 9.
    const float endZone = halfLength - endZoneStart;

    // Without its top, which the lawn and the end zones cover.
    LookKit::Part(engine, &ground, "BoardSides", LookKit::Between(*Primitives::Box(size), -size.y, top - 1e-4f),
                  bb::Material::Create(theme.boardSide));

    // Each half's lawn: white mowing stripes times a material faintly in the camp's colour.
    for (bool isMy : {true, false}) {
        auto material = White();
        // The player's own half is the one towards negative z; the end zone below uses the same
        // sign.
        const float z0 = isMy ? -halfLength : 0.0f;
        bb::GameObject* lawn =
            LookKit::Part(engine, &ground, isMy ? "LawnMy" : "LawnThen", LawnHalf(theme, size.x, z0, z0 + halfLength),
                          material, {0, top + kLayer, 0});
        // The renderer and the tint hold the same material, which is how the tint reaches the
        // screen. At 0.10 the stripes still show; the end zones take 0.7 to read as the camp's
        // own.
        lawn->AddComponent<CampTint>(material, isMy, glm::vec4(1.0f), 0.10f);

        auto zoneMaterial = White();
        bb::GameObject* zone =
            LookKit::Part(engine, &ground, isMy ? "EndZoneMy" : "EndZoneThen", Primitives::Plane({size.x, endZone}),
                          zoneMaterial, {0, top + 2 * kLayer, (isMy ? -1 : 1) * (halfLength - endZone * 0.5f)});
        zone->AddComponent<CampTint>(zoneMaterial, isMy, theme.lawnLight, 0.7f);
    }

    // Third layer up, so the chalk also shows over the end zones' edges.
    LookKit::Part(engine, &ground, "Chalk", ChalkLines(halfWidth, halfLength, endZone),
                  bb::Material::Create(theme.chalk, false), {0, top + 3 * kLayer, 0});

    // The stage's land and props around the board.
    StageScenery::Build(engine, ground, theme, top, halfWidth, halfLength);
}

// The body and the 0.2 cap together reach size.y: a wall 1.2 high has a body of 1.0 and a cap from
// 1.0 to 1.2. The end posts go up to 1.4 and stick out past the ends, beyond `size`.
void BoardLook::DressWall(bb::Engine& engine, bb::GameObject& wall, const glm::vec3& size) {
    std::vector<Mesh::Part> parts;
    const float body = size.y - 0.2f;
    parts.push_back({Primitives::RoundedBox({size.x, body, size.z}, 0.08f, 2), LookKit::At({0, body * 0.5f, 0}),
                     LookPalette::kWallBrick});
    // Mortar joints on both faces: two courses of bricks, the upper one staggered.
    const auto bed = Primitives::Box({size.x - 0.1f, 0.05f, 0.03f});
    // Slightly shorter than a course, as the bed joint runs between the two.
    const auto joint = Primitives::Box({0.05f, body / 2.0f - 0.06f, 0.03f});
    for (float face : {-1.0f, 1.0f}) {
        // The joints are centred on the face, so half of their 0.03 depth stands out of the wall
        // and is seen.
        const float z = face * size.z * 0.5f;
        parts.push_back({bed, LookKit::At({0, body * 0.5f, z}), LookPalette::kWallMortar});
        // Bricks are 0.9 long and the upper course starts half a brick earlier. On a wall 4 long
        // the lower joints are at -1.1, -0.2, 0.7 and 1.6, the upper ones at -1.55, -0.65, 0.25
        // and 1.15; none comes within 0.2 of the right end.
        for (int course = 0; course < 2; ++course)
            for (float x = -size.x * 0.5f + (course % 2 ? 0.45f : 0.9f); x < size.x * 0.5f - 0.2f; x += 0.9f)
                parts.push_back({joint, LookKit::At({x, body * (course + 0.5f) / 2.0f, z}), LookPalette::kWallMortar});
    }
    parts.push_back({Primitives::RoundedBox({size.x + 0.16f, 0.2f, size.z + 0.16f}, 0.08f, 2),
                     LookKit::At({0, body + 0.1f, 0}), LookPalette::kWallCap});
    for (float side : {-1.0f, 1.0f})
        parts.push_back({Primitives::RoundedBox({0.6f, size.y + 0.2f, size.z + 0.3f}, 0.1f, 2),
                         LookKit::At({side * (size.x * 0.5f + 0.15f), (size.y + 0.2f) * 0.5f, 0}),
                         LookPalette::kStone});
    LookKit::FlatAndRoundedParts(engine, &wall, "Mesh", *Mesh::Merge(parts), White());
}

void BoardLook::DressStand(bb::Engine& engine, bb::GameObject& stand, const glm::vec3& size) {
    // The rim is placed from the stand's centre, from -0.6 to -0.1, whatever size.y is, and stands
    // out 0.2 on each side.
    const auto mesh = Mesh::Merge({
        {Primitives::RoundedBox(size, 0.15f, 2), glm::mat4(1.0f), LookPalette::kStand},
        {Primitives::RoundedBox({size.x + 0.4f, 0.5f, size.z + 0.4f}, 0.15f, 2), LookKit::At({0, -0.35f, 0}),
         LookPalette::kStandRim},
    });
    LookKit::Part(engine, &stand, "Mesh", mesh, White());
}
