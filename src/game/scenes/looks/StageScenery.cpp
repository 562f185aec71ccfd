/*
 * Builds the land round the board and one mesh of props chosen by the theme. Build lays the land,
 * then calls Props, which hands a fresh Builder to one theme function; that function takes spots
 * from Around or Border and places shapes through Add, and Done merges them. Props use the board's
 * frame: origin at its centre, far end toward +z, y = 0 on the land's surface. Spots and sizes
 * come from Scatter or fixed steps, so one theme and board size give one result.
 */
#include "game/scenes/looks/StageScenery.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/match/GameManager.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/StageTheme.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using bb::Mesh;
using bb::Primitives;
using Parts = std::vector<Mesh::Part>;

// Takes 0xRRGGBB and returns channels in 0..1 with full alpha: 0xff5a5f becomes 1.0, 0.353, 0.373.
constexpr glm::vec4 C(int hex) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, 1.0f};
}

// A fixed scatter in [0, 1): the same stage always looks the same, and the match's random
// generator is left alone.
float Scatter(int i, int k) {
    // The big factor pushes the sine's small digits into the fraction, so neighbouring i or k give
    // unrelated values.
    const float v = std::sin(static_cast<float>(i) * 12.9898f + static_cast<float>(k) * 78.233f) * 43758.547f;
    // Floor rather than truncation keeps negative values in range: -2.3 gives 0.7.
    return v - std::floor(v);
}

// Shared shapes, coarse: they are scenery, a few pixels each.
struct Shapes {
    // The round shapes are one unit across and one tall, centred on their origin, so a scale
    // passed to Add reads as full width and height, and a shape placed at y = 0 is half buried.
    std::shared_ptr<Mesh> box = Primitives::Box();
    std::shared_ptr<Mesh> ball = Primitives::Sphere(0.5f, 6, 3);
    std::shared_ptr<Mesh> post = Primitives::Cylinder(0.5f, 0.5f, 1.0f, 5);
    std::shared_ptr<Mesh> cone = Primitives::Cylinder(0.5f, 0.0f, 1.0f, 5);
    std::shared_ptr<Mesh> gem = Primitives::Cylinder(0.5f, 0.0f, 1.0f, 4);
};

// Gathers placed shapes and draws nothing itself. The half sizes are the board's, and each spot is
// measured from them.
class Builder {
public:
    Builder(float halfWidth, float halfLength) : hw_(halfWidth), hl_(halfLength) {}

    void Add(const std::shared_ptr<Mesh>& mesh, glm::vec3 at, glm::vec3 scale, glm::vec4 colour,
             glm::vec3 turn = glm::vec3(0.0f)) {
        // The shape is shared by pointer, so hundreds of parts can refer to the same few meshes.
        // Turn is in degrees about the shape's own centre, not the prop's foot.
        parts_.push_back({mesh, LookKit::At(at, turn, scale), colour});
    }
    // Spots beside the board (both sides) and beyond its far end, `n` of them; `f(i, spot)` places
    // something there. Spots never come within the clearance of the board.
    template <class F> void Around(int n, int seed, F f) {
        // Most of them close to the board's sides, where the board camera sees them.
        n = n * 2;
        // The callback's index runs over the doubled count: a caller's 22 gives i = 0..43, of
        // which 14 land beyond the far end and 30 beside the board.
        for (int i = 0; i < n; ++i) {
            // A spot depends on i and seed but not on n, so raising a theme's count adds props
            // without moving the earlier ones.
            const float a = Scatter(i, seed), b = Scatter(i, seed + 1);
            glm::vec3 spot;
            // Callers also choose props by i, and the two choices interact: a prop kept for i % 3
            // == 2 appears solely beyond the far end, and one kept for even i stands on the -x
            // side wherever it is beside the board.
            if (i % 3 == 2) {
                // Beyond the far end, behind the opponent's tower.
                spot = {(a * 2.0f - 1.0f) * (hw_ + 8.0f), 0, hl_ + 3.5f + b * 12.0f};
            } else {
                // Beside the board, from a little before the wall on: nearer the player's end the
                // camera sees hardly more than the board.
                const float side = i % 2 ? 1.0f : -1.0f;
                // Squaring a crowds the spots toward the board: a = 0.5 adds 1.375 of the possible
                // 5.5, not 2.75. Along z they run from -0.3 of the half length to 8 past the far
                // end.
                spot = {side * (hw_ + StageScenery::kClearance + 0.5f + a * a * 5.5f), 0,
                        -0.3f * hl_ + b * (1.3f * hl_ + 8.0f)};
            }
            f(i, spot);
        }
    }
    // Along both sides and across the far end, every `step` units, just outside the clearance.
    template <class F> void Border(float step, float out, F f) {
        const float x = hw_ + StageScenery::kClearance + out;
        // Pieces come in pairs at the same z, and the 90 degree turn lays their length along the
        // side. With a half length of 10 and a step of 1.6, z runs from -12 to 12 in 16 stops. The
        // player's end gets no row.
        for (float z = -hl_ - 2.0f; z <= hl_ + 2.5f; z += step) {
            f(glm::vec3(-x, 0, z), 90.0f);
            f(glm::vec3(x, 0, z), 90.0f);
        }
        // The small allowance keeps the last corner piece when repeated adding of step drifts just
        // past x. If the width is no multiple of step, the row ends short of that corner.
        for (float xx = -x; xx <= x + 1e-3f; xx += step)
            f(glm::vec3(xx, 0, hl_ + 3.0f + out), 0.0f);
    }

    // Props.
    void Tree(glm::vec3 p, float h, glm::vec4 leaves) {
        // The trunk reaches 0.6 h and the crown starts at 0.45 h, so they overlap at any height.
        // The trunk thickens with h, being 0.35 wide at h = 3.
        Add(s_.post, p + glm::vec3(0, h * 0.3f, 0), {0.35f * h / 3, h * 0.6f, 0.35f * h / 3}, C(0x7a4e2a));
        Add(s_.ball, p + glm::vec3(0, h * 0.75f, 0), glm::vec3(h * 0.6f), leaves);
        Add(s_.ball, p + glm::vec3(h * 0.18f, h * 0.95f, -h * 0.1f), glm::vec3(h * 0.42f), leaves * 1.08f);
    }
    void Pine(glm::vec3 p, float h, glm::vec4 needles, bool snow) {
        Add(s_.post, p + glm::vec3(0, h * 0.12f, 0), {0.25f, h * 0.25f, 0.25f}, C(0x6a4424));
        // The tiers overlap: this one spans 0 to 0.5 h, the next 0.325 h to 0.775 h. The snow cap
        // covers that one's tip and ends at 0.89 h, so a pine is lower than its h.
        Add(s_.cone, p + glm::vec3(0, h * 0.25f, 0), {h * 0.5f, h * 0.5f, h * 0.5f}, needles);
        Add(s_.cone, p + glm::vec3(0, h * 0.55f, 0), {h * 0.36f, h * 0.45f, h * 0.36f}, needles * 1.1f);
        if (snow) Add(s_.cone, p + glm::vec3(0, h * 0.78f, 0), {h * 0.2f, h * 0.22f, h * 0.2f}, C(0xffffff));
    }
    void Bush(glm::vec3 p, float r, glm::vec4 c) {
        // Reaches 0.1 r under the land, so no gap shows at the foot.
        Add(s_.ball, p + glm::vec3(0, r * 0.4f, 0), {r * 1.4f, r, r * 1.2f}, c);
        Add(s_.ball, p + glm::vec3(r * 0.5f, r * 0.6f, 0.1f), glm::vec3(r * 0.8f), c * 1.1f);
    }
    void Flower(glm::vec3 p, glm::vec4 c) {
        Add(s_.post, p + glm::vec3(0, 0.2f, 0), {0.05f, 0.4f, 0.05f}, C(0x3f8a2a));
        Add(s_.ball, p + glm::vec3(0, 0.45f, 0), glm::vec3(0.28f), c);
    }
    void Rock(glm::vec3 p, float r, glm::vec4 c) {
        // The turn comes from the size, so rocks of different r show different sides, while equal
        // ones look alike.
        Add(s_.ball, p + glm::vec3(0, r * 0.25f, 0), {r * 1.3f, r * 0.8f, r}, c, {0, r * 40.0f, 0});
    }
    void Bucket(glm::vec3 p, glm::vec4 c) {
        // Centred on the land, so the upper 0.8 of its 1.6 shows.
        Add(s_.cone, p + glm::vec3(0, 0.0f, 0), {1.5f, 1.6f, 1.5f}, c);
        // The spade's shaft and grip share one tilt; change both together or the grip comes off
        // its line.
        Add(s_.box, p + glm::vec3(0.7f, 0.3f, 0.3f), {0.14f, 0.9f, 0.14f}, C(0x2f6fd0), {0, 0, -30});
        Add(s_.box, p + glm::vec3(0.95f, 0.75f, 0.3f), {0.4f, 0.1f, 0.3f}, C(0x2f6fd0), {0, 0, -30});
    }
    void Cactus(glm::vec3 p, float h) {
        const glm::vec4 g = C(0x4c9a4a);
        Add(s_.post, p + glm::vec3(0, h * 0.5f, 0), {0.5f, h, 0.5f}, g);
        // Rounds off the trunk's flat top.
        Add(s_.ball, p + glm::vec3(0, h, 0), glm::vec3(0.5f), g);
        // An arm's inner edge is at 0.4 - 0.15 = 0.25, the trunk's radius, so it just touches; a
        // thicker trunk needs the arms no further out.
        Add(s_.post, p + glm::vec3(0.4f, h * 0.55f, 0), {0.3f, h * 0.35f, 0.3f}, g * 1.08f);
        Add(s_.post, p + glm::vec3(-0.4f, h * 0.4f, 0), {0.3f, h * 0.3f, 0.3f}, g * 1.08f);
    }
    void Logs(glm::vec3 p, float turn) {
        // The first two logs lie at z = -0.35 and 0.35, and the third rests between them at y =
        // 0.9. The 90 in the turn lays the upright post on its side.
        for (int i = 0; i < 3; ++i)
            Add(s_.post, p + glm::vec3(0, 0.35f + (i == 2 ? 0.55f : 0.0f), (i == 2 ? 0.0f : (i ? 0.35f : -0.35f))),
                {0.65f, 3.0f, 0.65f}, i % 2 ? C(0xa0703c) : C(0x8f5f30), {0, turn, 90});
    }
    void Planks(glm::vec3 p, float turn) {
        // Each plank is 0.2 thick and 0.22 above the last, shorter by 0.2 and twisted 4 degrees
        // more; the top one is 2.2 long and 12 degrees off the first.
        for (int i = 0; i < 4; ++i)
            Add(s_.box, p + glm::vec3(0, 0.12f + i * 0.22f, 0), {2.8f - i * 0.2f, 0.2f, 1.0f},
                i % 2 ? C(0xd8b07a) : C(0xc89c64), {0, turn + i * 4.0f, 0});
    }
    void Pane(glm::vec3 p, float turn) {
        // The glass is thinner than the bars below, so they stand out from it on both faces.
        Add(s_.box, p + glm::vec3(0, 1.2f, 0), {2.2f, 2.4f, 0.06f}, C(0xc8ecf4), {0, turn, 0});
        Add(s_.box, p + glm::vec3(0, 2.45f, 0), {2.3f, 0.12f, 0.16f}, C(0xf2f4f0), {0, turn, 0});
        Add(s_.box, p + glm::vec3(0, 1.2f, 0), {0.1f, 2.4f, 0.14f}, C(0xf2f4f0), {0, turn, 0});
    }
    void Pot(glm::vec3 p, glm::vec4 bloom) {
        // The half turn points the cone's tip down and puts its wide rim on top. Here p is the
        // middle of the pot, not its foot, so callers raise it.
        Add(s_.cone, p, {0.9f, 0.8f, 0.9f}, C(0xc8643c), {180, 0, 0});
        Add(s_.cone, p + glm::vec3(0, -0.8f, 0), {0.9f, 0.0f, 0.9f}, C(0xc8643c));
        Add(s_.ball, p + glm::vec3(0, 0.3f, 0), {0.9f, 0.6f, 0.9f}, C(0x4f9a3c));
        Add(s_.ball, p + glm::vec3(0.1f, 0.65f, 0), glm::vec3(0.35f), bloom);
    }
    void Lantern(glm::vec3 p, glm::vec4 c) {
        // Ends at 2.4, inside the lamp, whose underside is at 2.075.
        Add(s_.post, p + glm::vec3(0, 1.2f, 0), {0.12f, 2.4f, 0.12f}, C(0x3a2a24));
        Add(s_.ball, p + glm::vec3(0, 2.5f, 0), {0.7f, 0.85f, 0.7f}, c);
        Add(s_.box, p + glm::vec3(0, 2.95f, 0), {0.3f, 0.1f, 0.3f}, C(0xffd04a));
    }
    void Stall(glm::vec3 p, glm::vec4 awning) {
        Add(s_.box, p + glm::vec3(0, 0.5f, 0), {2.4f, 1.0f, 1.4f}, C(0x8a5a34));
        // Four strips of 0.6 lie edge to edge from -1.2 to 1.2, the counter's full width.
        for (int i = 0; i < 4; ++i)
            Add(s_.box, p + glm::vec3(-0.9f + i * 0.6f, 1.9f, 0), {0.6f, 0.12f, 1.8f}, i % 2 ? C(0xfff4e0) : awning,
                {18, 0, 0});
        Add(s_.post, p + glm::vec3(-1.1f, 1.0f, 0.7f), {0.1f, 2.0f, 0.1f}, C(0x3a2a24));
        Add(s_.post, p + glm::vec3(1.1f, 1.0f, 0.7f), {0.1f, 2.0f, 0.1f}, C(0x3a2a24));
    }
    // Half the height is under the land, and the turn follows the height: h = 4 shows 2 units and
    // is turned 80 degrees.
    void Spire(glm::vec3 p, float h, glm::vec4 c) { Add(s_.gem, p, {h * 0.5f, h, h * 0.5f}, c, {0, h * 20.0f, 0}); }
    void Crystal(glm::vec3 p, float h, glm::vec4 c) {
        // The main shard leans slightly, and the two smaller ones lean away from it on either
        // side; their feet are hidden in the land.
        Add(s_.gem, p, {h * 0.3f, h, h * 0.3f}, c, {0, 0, 8});
        Add(s_.gem, p + glm::vec3(0.35f, 0, 0.1f), {h * 0.18f, h * 0.6f, h * 0.18f}, c * 1.15f, {0, 30, -20});
        Add(s_.gem, p + glm::vec3(-0.3f, 0, -0.1f), {h * 0.16f, h * 0.5f, h * 0.16f}, c * 0.9f, {0, 10, 22});
    }
    void Cloud(glm::vec3 p, float r) {
        const glm::vec4 w = C(0xffffff);
        Add(s_.ball, p, {r * 2.2f, r * 0.9f, r * 1.4f}, w);
        Add(s_.ball, p + glm::vec3(r * 0.7f, r * 0.3f, 0), {r * 1.3f, r * 1.0f, r * 1.1f}, w);
        Add(s_.ball, p + glm::vec3(-r * 0.6f, r * 0.2f, 0.1f), {r * 1.1f, r * 0.8f, r}, C(0xeef4ff));
    }
    void Tower(glm::vec3 p, float h) {
        Add(s_.post, p + glm::vec3(0, h * 0.5f, 0), {1.6f, h, 1.6f}, C(0xb8bcc8));
        // The battlements stand at 45, 135, 225 and 315 degrees, 0.65 from the axis and so within
        // the wall's radius of 0.8.
        for (int i = 0; i < 4; ++i) {
            const float a = glm::radians(i * 90.0f + 45.0f);
            Add(s_.box, p + glm::vec3(std::cos(a) * 0.65f, h + 0.2f, std::sin(a) * 0.65f), {0.4f, 0.4f, 0.4f},
                C(0xa4a8b4));
        }
        Add(s_.box, p + glm::vec3(0.2f, h + 1.0f, 0), {0.7f, 0.45f, 0.04f}, C(0xe84a4a));
        Add(s_.post, p + glm::vec3(0, h + 0.8f, 0), {0.06f, 1.2f, 0.06f}, C(0x3a3a44));
    }
    void Pillar(glm::vec3 p, float h, glm::vec4 banner) {
        Add(s_.post, p + glm::vec3(0, h * 0.5f, 0), {0.9f, h, 0.9f}, C(0xf0ece4));
        Add(s_.box, p + glm::vec3(0, h + 0.1f, 0), {1.2f, 0.25f, 1.2f}, C(0xe0b23a));
        Add(s_.box, p + glm::vec3(0, 0.1f, 0), {1.2f, 0.2f, 1.2f}, C(0xe0b23a));
        // Hung at z = -0.5, just clear of the shaft's 0.45 radius, on the side turned to the board
        // camera.
        Add(s_.box, p + glm::vec3(0, h * 0.62f, -0.5f), {0.8f, h * 0.45f, 0.05f}, banner);
    }
    void FencePiece(glm::vec3 p, float turn, float step, glm::vec4 wood) {
        Add(s_.box, p + glm::vec3(0, 0.55f, 0), {0.22f, 1.1f, 0.22f}, wood);
        // The rail is as long as the posts are apart, so neighbouring rails meet halfway. Pass the
        // same step here as to Border, or gaps open.
        Add(s_.box, p + glm::vec3(0, 0.75f, 0), {step, 0.14f, 0.08f}, wood * 0.92f, {0, turn, 0});
        Add(s_.box, p + glm::vec3(0, 0.38f, 0), {step, 0.14f, 0.08f}, wood * 0.92f, {0, turn, 0});
    }

    // Flat ground patches just above the land (paths, banks, rugs).
    void Patch(glm::vec3 centre, glm::vec2 size, glm::vec4 c) {
        // The 0.02 lift keeps the patch from sharing a depth with the land and flickering through
        // it. The plane is one unit wide, so size is the full extent.
        parts_.push_back({plane_, LookKit::At(centre + glm::vec3(0, 0.02f, 0), {}, {size.x, 1, size.y}), c});
    }

    // Null when no part was added, which Build takes as a stage without props.
    std::shared_ptr<Mesh> Done() const { return parts_.empty() ? nullptr : Mesh::Merge(parts_); }
    const Shapes& shapes() const { return s_; }
    float hw() const { return hw_; }
    float hl() const { return hl_; }

private:
    float hw_, hl_;
    Shapes s_;
    std::shared_ptr<Mesh> plane_ = Primitives::Plane({1, 1});
    Parts parts_;
};

void Backyard(Builder& b) {
    b.Border(1.6f, 0.2f, [&](glm::vec3 p, float turn) { b.FencePiece(p, turn, 1.6f, C(0xc98b4b)); });
    b.Around(22, 1, [&](int i, glm::vec3 p) {
        // Leaves room behind the fence for the crowns. Far-end spots shift too, which opens a gap
        // 3 wide at the middle; an x of exactly 0 goes to the -x side.
        p.x += p.x > 0 ? 1.5f : -1.5f;
        if (i % 4 == 0)
            b.Tree(p, 3.2f + Scatter(i, 9) * 1.5f, C(0x4f9a3c));
        else
            b.Bush(p, 0.8f, C(0x5aa844));
    });
}

void Sandpit(Builder& b) {
    // The sandbox's wooden frame a little out from the board.
    const float x = b.hw() + 1.0f;
    // Each beam runs from 2 units before the player's end to 4 past the far end.
    b.Add(b.shapes().box, {-x, 0.25f, 1.0f}, {0.5f, 0.5f, 2 * b.hl() + 6}, C(0xc98b4b));
    b.Add(b.shapes().box, {x, 0.25f, 1.0f}, {0.5f, 0.5f, 2 * b.hl() + 6}, C(0xc98b4b));
    const glm::vec4 toys[] = {C(0xff5a5f), C(0x3fa9f5), C(0xffd23f), C(0x8a4fd0)};
    b.Around(16, 2, [&](int i, glm::vec3 p) {
        // Buckets take i = 0, 3, 6, 9, whose i % 4 is 0, 3, 2, 1, so all four colours turn up.
        if (i % 3 == 0)
            b.Bucket(p, toys[i % 4]);
        else if (i % 3 == 1)
            b.Rock(p, 1.2f, C(0xd9a95a));
        else
            b.Add(b.shapes().cone, p, {2.4f, 1.4f, 2.4f}, C(0xe0b46a)); // a sand heap
    });
}

void Meadow(Builder& b) {
    const glm::vec4 blooms[] = {C(0xff6f91), C(0xffd23f), C(0xffffff), C(0xb07cff)};
    b.Around(40, 3, [&](int i, glm::vec3 p) {
        // Tested first, so i = 21 is a tree, not a bush. The 80 spots give 12 trees, 23 bushes and
        // 45 flowers.
        if (i % 7 == 0)
            b.Tree(p + glm::vec3(p.x > 0 ? 3 : -3, 0, 0), 3.6f, C(0x58a840));
        else if (i % 3 == 0)
            b.Bush(p, 0.7f, C(0x62b54a));
        else
            b.Flower(p, blooms[i % 4]);
    });
}

void River(Builder& b) {
    // Grass banks along the board, the water beyond them.
    b.Patch({-(b.hw() + 1.2f), 0, 1}, {2.4f, 2 * b.hl() + 10}, C(0x62b24c));
    b.Patch({b.hw() + 1.2f, 0, 1}, {2.4f, 2 * b.hl() + 10}, C(0x62b24c));
    // Overlaps both side banks at the far corners at the same height; the shared colour hides it.
    b.Patch({0, 0, b.hl() + 1.8f}, {2 * b.hw() + 4.8f, 3.6f}, C(0x62b24c));
    b.Border(1.3f, 1.5f, [&](glm::vec3 p, float) {
        b.Add(b.shapes().box, p + glm::vec3(0, 0.45f, 0), {0.08f, 0.9f, 0.08f}, C(0x5f8f3a), {0, 0, 12});
    });
    b.Around(14, 4, [&](int i, glm::vec3 p) {
        // Clears the side banks. The water is the land itself in the theme's surround colour, so
        // props beyond the grass stand in it.
        p.x += p.x > 0 ? 3.5f : -3.5f;
        // The nearest far-end spot moves from 3.5 to 7.5 past the board, beyond the end of the
        // grass.
        if (p.z > b.hl()) p.z += 4.0f;
        if (i % 2)
            b.Rock(p, 1.0f, C(0x9aa4ae));
        else
            b.Add(b.shapes().ball, p + glm::vec3(0, 0.05f, 0), {1.4f, 0.1f, 1.4f}, C(0x4fb04a));
    });
}

void Glasshouse(Builder& b) {
    // Panes are 2.2 wide at a step of 2.4, so a narrow gap parts them.
    b.Border(2.4f, 1.2f, [&](glm::vec3 p, float turn) { b.Pane(p, turn); });
    const glm::vec4 blooms[] = {C(0xff6f91), C(0xffd23f), C(0xff8a3d)};
    // The third bloom colour falls on the far-end pots alone, because Around sends i % 3 == 2
    // there.
    b.Around(14, 5, [&](int i, glm::vec3 p) { b.Pot(p + glm::vec3(0, 0.8f, 0), blooms[i % 3]); });
}

void TimberYard(Builder& b) {
    b.Around(18, 6, [&](int i, glm::vec3 p) {
        p.x += p.x > 0 ? 1.0f : -1.0f;
        // Logs and planks share the board's sides, and the pines are left for the far end as its
        // backdrop.
        if (i % 3 == 0)
            b.Logs(p, 10.0f + Scatter(i, 3) * 40.0f);
        else if (i % 3 == 1)
            b.Planks(p, Scatter(i, 4) * 60.0f);
        else
            b.Pine(p, 4.5f, C(0x3f7a3a), false);
    });
}

void Desert(Builder& b) {
    b.Around(18, 7, [&](int i, glm::vec3 p) {
        // Beside the board this puts cacti on the -x side and rocks on the +x side; the far end
        // mixes them.
        if (i % 2 == 0)
            b.Cactus(p, 2.2f + Scatter(i, 2));
        else
            b.Rock(p, 1.0f + Scatter(i, 5) * 1.4f, C(0xb0683e));
    });
}

void FrozenLake(Builder& b) {
    b.Around(20, 8, [&](int i, glm::vec3 p) {
        p.x += p.x > 0 ? 1.0f : -1.0f;
        if (i % 3 == 1)
            b.Rock(p, 1.0f, C(0xdff0fa));
        else
            b.Pine(p, 4.0f + Scatter(i, 6) * 2.0f, C(0x2f6a56), true);
    });
}

void Market(Builder& b) {
    const glm::vec4 lamps[] = {C(0xff4a3a), C(0xffa032), C(0xffd23f)};
    // Colour follows the whole part of |z|, so lanterns facing each other across the board match:
    // z = -4.8 gives 4 % 3 = 1. The far row has one z and so one colour.
    b.Border(2.8f, 0.3f, [&](glm::vec3 p, float) { b.Lantern(p, lamps[static_cast<int>(std::fabs(p.z)) % 3]); });
    b.Around(10, 9, [&](int i, glm::vec3 p) {
        p.x += p.x > 0 ? 2.5f : -2.5f;
        b.Stall(p, i % 2 ? C(0xd83a3a) : C(0x3a7ad8));
    });
}

void Ridge(Builder& b) {
    b.Around(22, 10, [&](int i, glm::vec3 p) {
        if (i % 2)
            b.Spire(p, 2.5f + Scatter(i, 7) * 3.0f, C(0x6a7280));
        else
            b.Rock(p, 1.0f + Scatter(i, 8), C(0x80889a));
    });
    // A fixed row at x = -12, -6, 0, 6 and 12, between 9 and 11 up, behind all the far-end spots.
    for (int i = 0; i < 5; ++i)
        b.Cloud({-12.0f + i * 6.0f, 9.0f + Scatter(i, 11) * 2, b.hl() + 16.0f}, 1.8f);
}

void Cavern(Builder& b) {
    const glm::vec4 glow[] = {C(0x5ff0ff), C(0xff5fe0), C(0x9f7bff)};
    b.Around(24, 11, [&](int i, glm::vec3 p) {
        if (i % 3 == 0)
            b.Rock(p, 1.2f, C(0x4a4070));
        else
            b.Crystal(p, 1.8f + Scatter(i, 2) * 2.0f, glow[i % 3]);
    });
}

void SkyFortress(Builder& b) {
    b.Around(16, 12, [&](int i, glm::vec3 p) {
        if (i % 4 == 0)
            b.Tower(p + glm::vec3(p.x > 0 ? 2 : -2, 0, 0), 4.0f);
        else
            b.Cloud(p + glm::vec3(p.x > 0 ? 2.5f : -2.5f, -0.2f, 0), 0.9f + Scatter(i, 3));
    });
}

void Hall(Builder& b) {
    // The floor runs on beneath the board, showing 1.5 at each side and 4 at each end.
    b.Patch({0, 0, 0}, {2 * b.hw() + 3.0f, 2 * b.hl() + 8}, C(0xe8e2d6));
    b.Border(4.0f, 0.9f, [&](glm::vec3 p, float) { b.Pillar(p, 4.0f, C(0xc0283a)); });
}

// Draws its object's mesh only while the board camera is the one on.
class BoardCameraOnly : public bb::Component {
public:
    void OnFrame() override {
        const GameManager* game = GameManager::Instance;
        // Without a game or a board camera the land stays visible, so a stage can be shown by
        // itself.
        const bool on = !game || !game->cameraGame || game->cameraGame->ActiveSelf();
        // Switches the renderer, not the object, and touches it only when the state changes.
        if (auto* mesh = gameObject().GetComponent<bb::MeshRenderer>(); mesh && mesh->Enabled() != on)
            mesh->SetEnabled(on);
    }
};

} // namespace

std::shared_ptr<bb::Mesh> StageScenery::Props(const StageTheme& theme, float halfWidth, float halfLength) {
    Builder b(halfWidth, halfLength);
    using S = StageTheme::Scenery;
    // There is no default: a scenery value without a case adds nothing and yields null.
    switch (theme.scenery) {
    case S::Backyard:
        Backyard(b);
        break;
    case S::Sandpit:
        Sandpit(b);
        break;
    case S::Meadow:
        Meadow(b);
        break;
    case S::River:
        River(b);
        break;
    case S::Glasshouse:
        Glasshouse(b);
        break;
    case S::TimberYard:
        TimberYard(b);
        break;
    case S::Desert:
        Desert(b);
        break;
    case S::FrozenLake:
        FrozenLake(b);
        break;
    case S::Market:
        Market(b);
        break;
    case S::Ridge:
        Ridge(b);
        break;
    case S::Cavern:
        Cavern(b);
        break;
    case S::SkyFortress:
        SkyFortress(b);
        break;
    case S::Hall:
        Hall(b);
        break;
    }
    return b.Done();
}

bb::GameObject* StageScenery::Build(bb::Engine& engine, bb::GameObject& parent, const StageTheme& theme, float top,
                                    float halfWidth, float halfLength) {
    // The land, a step down so the board's sides show; as wide as the board camera sees, and no
    // wider: the start screen's line-up stands off to the side, before its own backdrop. It has a
    // hole under the board, which hides that part from above anyway (drawn first, it was shaded
    // and painted over); the hole stops short of the board's edges, where the step shows land.
    constexpr float kLength = 90.0f, kAlong = 12.0f, kMargin = 0.5f;
    // A board no wider than 1 gives 0 here, which selects the plain sheet below.
    const float hx = std::max(halfWidth - kMargin, 0.0f);
    // The land's centre sits kAlong ahead of the board's, hence the subtraction: a half length of
    // 10 gives -21.5 and -2.5.
    const float z0 = -halfLength + kMargin - kAlong, z1 = halfLength - kMargin - kAlong; // in the land's frame
    auto piece = [](float xa, float xb, float za, float zb) {
        return Mesh::Part{Primitives::Plane({xb - xa, zb - za}), LookKit::At({(xa + xb) * 0.5f, 0, (za + zb) * 0.5f})};
    };
    const float w = kLandWidth * 0.5f, l = kLength * 0.5f;
    // Two full-length strips flank the hole and two short pieces close its ends, without overlap.
    // A board too small for a hole gets one unbroken sheet.
    auto ground =
        z1 > z0 && hx > 0
            ? Mesh::Merge({piece(-w, -hx, -l, l), piece(hx, w, -l, l), piece(-hx, hx, -l, z0), piece(-hx, hx, z1, l)})
            : Primitives::Plane({kLandWidth, kLength});
    bb::GameObject* land =
        LookKit::Part(engine, &parent, "Land", ground, bb::Material::Create(theme.surround), {0, -top - 0.2f, kAlong});
    // The start screen's menu camera, off to the side, would see the land's edge behind its stand.
    land->AddComponent<BoardCameraOnly>();
    // Set at the land's height but without its kAlong shift, since props are already placed from
    // the board's centre.
    if (auto props = Props(theme, halfWidth, halfLength))
        LookKit::FlatAndRoundedParts(engine, &parent, "Scenery", *props, bb::Material::Create(glm::vec4(1.0f)),
                                     {0, -top - 0.2f, 0});
    return land;
}
