/*
 * Generates simple solids and flat shapes centred on the origin. Each shape adds its vertices to a
 * Builder, mostly in row-major order so that Grid can join them into triangles, and Make then
 * moves the lists into a mesh. Tri compares each triangle with an outward direction and turns it
 * if needed, so the shapes need not care about winding, but their normals must point outward.
 * Round shapes repeat their first column at the end, so the texture coordinate can run to 1
 * instead of jumping back to 0.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace bb {

namespace {

struct Builder {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;

    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        v.push_back(Vertex{p, n, uv, glm::vec4(1.0f)});
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Keeps the triangle's front facing `outward`, whatever order the corners came in.
    void Tri(uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
        // The cross product points to the side from which a, b, c run counter-clockwise; if that
        // is against `outward`, swapping two corners turns the triangle over.
        const glm::vec3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        i.insert(i.end(), {a, b, c});
    }
    // A grid of (cols+1) x (rows+1) vertices, row-major, each cell two triangles facing `outward`
    // (per-vertex outward directions come from the normals, which suits curved surfaces). Where the
    // first or last row of vertices meets in one point (a pole), each cell there is one triangle:
    // the other would have no area, yet cost the rasteriser a set-up.
    void Grid(uint32_t first, int cols, int rows, bool firstRowPole = false, bool lastRowPole = false) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Corners a and b are neighbours in one row, d and e those in the next. With 4
                // columns, row 1 and column 2 give first + 7, 8, 12 and 13.
                const uint32_t a = first + r * (cols + 1) + c, b = a + 1, d = a + (cols + 1), e = d + 1;
                const glm::vec3 out = v[a].normal + v[b].normal + v[d].normal + v[e].normal;
                // In a pole's first row a and b coincide, which empties this triangle; in its last
                // row d and e do, which empties the other.
                if (!(firstRowPole && r == 0)) Tri(a, b, e, out);
                if (!(lastRowPole && r == rows - 1)) Tri(a, e, d, out);
            }
    }
    // Moves both lists out, so the builder is used up afterwards.
    std::shared_ptr<Mesh> Make() { return std::make_shared<Mesh>(std::move(v), std::move(i)); }
};

// The six faces of a cube as (normal, u axis, v axis).
struct Face {
    glm::vec3 n, u, w;
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
};

} // namespace

std::shared_ptr<Mesh> Primitives::Box(const glm::vec3& size) {
    Builder b;
    const glm::vec3 h = size * 0.5f;
    // Faces share no vertices, because each corner needs a separate normal per face: 24 in all.
    for (const Face& f : kFaces) {
        const uint32_t first = static_cast<uint32_t>(b.v.size());
        for (int y = 0; y <= 1; ++y)
            for (int x = 0; x <= 1; ++x) {
                // A corner of the cube from -1 to 1, scaled per axis. For size (2, 4, 6), the
                // first corner of the +x face is (1, 1, 1) * (1, 2, 3) = (1, 2, 3).
                const glm::vec3 p = (f.n + f.u * (x * 2.0f - 1.0f) + f.w * (y * 2.0f - 1.0f)) * h;
                b.Add(p, f.n, {float(x), float(y)});
            }
        b.Grid(first, 1, 1);
    }
    return b.Make();
}

std::shared_ptr<Mesh> Primitives::RoundedBox(const glm::vec3& size, float radius, int segments) {
    const glm::vec3 h = size * 0.5f;
    // The radius cannot exceed the smallest half size; for a cube that limit gives a sphere.
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::max(1, segments);
    // With no radius, a surface point and its nearest core point would coincide, leaving no
    // direction to normalise below.
    if (r <= 0) return Box(size);
    const glm::vec3 inner = h - glm::vec3(r);

    // Sample offsets across a face of half-width `half`: the rounded strip at each end is
    // sampled at equal angles (tan spacing), the flat middle in one span.
    auto offsets = [&](float half) {
        std::vector<float> out;
        // With half 3, r 1 and 2 segments, the offsets are -3, -2.41, -2, 2, 2.41 and 3. When
        // there is no flat part, its second edge is left out, since it would repeat the first.
        const float flat = half - r;
        for (int k = segments; k >= 1; --k)
            out.push_back(-flat - r * std::tan(glm::quarter_pi<float>() * k / segments));
        out.push_back(-flat);
        if (flat > 1e-5f) out.push_back(flat);
        for (int k = 1; k <= segments; ++k)
            out.push_back(flat + r * std::tan(glm::quarter_pi<float>() * k / segments));
        return out;
    };

    Builder b;
    for (const Face& f : kFaces) {
        // The absolute axes pick out the half sizes along this face's own directions.
        const glm::vec3 au = glm::abs(f.u), aw = glm::abs(f.w), an = glm::abs(f.n);
        const float hu = glm::dot(au, h), hw = glm::dot(aw, h), hn = glm::dot(an, h);
        const auto us = offsets(hu), ws = offsets(hw);
        const uint32_t first = static_cast<uint32_t>(b.v.size());
        for (size_t y = 0; y < ws.size(); ++y)
            for (size_t x = 0; x < us.size(); ++x) {
                const glm::vec3 onBox = f.n * hn + f.u * us[x] + f.w * ws[y];
                // Takes the nearest point of the inner box and goes out from it by r. Over the
                // flat middle this lands on the face itself; near an edge it lands on the
                // rounding. Neighbouring faces reach the same points along their common edge, so
                // no gap opens.
                const glm::vec3 core = glm::clamp(onBox, -inner, inner);
                const glm::vec3 n = glm::normalize(onBox - core);
                const glm::vec2 uv((us[x] + hu) / (2 * hu), (ws[y] + hw) / (2 * hw));
                b.Add(core + n * r, n, uv);
            }
        b.Grid(first, static_cast<int>(us.size()) - 1, static_cast<int>(ws.size()) - 1);
    }
    return b.Make();
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radiusBottom, float radiusTop, float height, int segments) {
    segments = std::max(3, segments);
    Builder b;
    const float hy = height * 0.5f;
    // The side leans by the radius difference, so its normals tilt toward the narrow end.
    const float slope = (radiusBottom - radiusTop) / std::max(height, 1e-6f);
    const uint32_t side = static_cast<uint32_t>(b.v.size());
    for (int ring = 0; ring <= 1; ++ring)
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * s / segments;
            const glm::vec3 dir(std::sin(a), 0, std::cos(a));
            const float rad = ring ? radiusTop : radiusBottom;
            b.Add(dir * rad + glm::vec3(0, ring ? hy : -hy, 0), glm::normalize(dir + glm::vec3(0, slope, 0)),
                  {float(s) / segments, 1.0f - ring});
        }
    // Ring 0 is the bottom, so a zero bottom radius makes the first row a pole, and a zero top
    // radius the last.
    b.Grid(side, segments, 1, radiusBottom <= 0, radiusTop <= 0);
    // Caps get vertices of their own, as their normals point straight up or down; an end of zero
    // radius has no cap.
    for (int cap = 0; cap <= 1; ++cap) {
        const float rad = cap ? radiusTop : radiusBottom;
        if (rad <= 0) continue;
        const glm::vec3 n(0, cap ? 1 : -1, 0);
        const uint32_t centre = b.Add(n * hy, n, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(b.v.size());
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * s / segments;
            b.Add({std::sin(a) * rad, n.y * hy, std::cos(a) * rad}, n,
                  {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        }
        for (int s = 0; s < segments; ++s)
            b.Tri(centre, first + s, first + s + 1, n);
    }
    return b.Make();
}

namespace {
// Rings of a sphere of `radius` split at the equator by `stretch` (half the straight part of a capsule).
std::shared_ptr<Mesh> RoundBody(float radius, float stretch, int segments, int ringsPerHalf) {
    segments = std::max(3, segments);
    ringsPerHalf = std::max(1, ringsPerHalf);
    Builder b;
    const uint32_t first = 0;
    // One less than the number of vertex rings. With 4 rings per half, a sphere has 9 and so 8
    // rows; a capsule keeps both equators, and the extra row between them is its straight wall.
    const int rows = ringsPerHalf * 2 + (stretch > 0 ? 1 : 0);
    for (int half = 0; half <= 1; ++half)
        for (int k = 0; k <= ringsPerHalf; ++k) {
            if (half == 1 && k == 0 && stretch <= 0) continue; // a sphere shares its equator
            // latitude from -90 (bottom) to +90 (top)
            const float lat = half == 0 ? -glm::half_pi<float>() + glm::half_pi<float>() * k / ringsPerHalf
                                        : glm::half_pi<float>() * k / ringsPerHalf;
            const float y0 = half == 0 ? -stretch : stretch;
            for (int s = 0; s <= segments; ++s) {
                const float a = glm::two_pi<float>() * s / segments;
                const glm::vec3 n(std::cos(lat) * std::sin(a), std::sin(lat), std::cos(lat) * std::cos(a));
                // The full height, so the second texture coordinate runs from 1 at the bottom to 0
                // at the top.
                const float total = 2 * (radius + stretch);
                const glm::vec3 p = n * radius + glm::vec3(0, y0, 0);
                b.Add(p, n, {float(s) / segments, 1.0f - (p.y + radius + stretch) / total});
            }
        }
    b.Grid(first, segments, rows, true, true);
    return b.Make();
}
} // namespace

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
    // Height includes both round ends: radius 0.5 and height 2 leave 0.5 on each side of the
    // middle. A height below the diameter gives a plain sphere.
    const float stretch = std::max(0.0f, height * 0.5f - radius);
    return RoundBody(radius, stretch, segments, rings);
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
    // Here `rings` counts from pole to pole, while Capsule passes it on per half; an odd count
    // rounds down, so 7 gives 6 rows.
    return RoundBody(radius, 0.0f, segments, std::max(1, rings / 2));
}

std::shared_ptr<Mesh> Primitives::Plane(const glm::vec2& size, int cells) {
    cells = std::max(1, cells);
    Builder b;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float u = float(x) / cells, w = float(z) / cells;
            // Lies in the xz plane, with size.y running along z.
            b.Add({(u - 0.5f) * size.x, 0, (w - 0.5f) * size.y}, {0, 1, 0}, {u, 1.0f - w});
        }
    b.Grid(0, cells, cells);
    return b.Make();
}

std::shared_ptr<Mesh> Primitives::Quad(const glm::vec2& size) {
    Builder b;
    // Faces -z. The corners go in row by row from the top left, as Grid expects.
    const glm::vec3 n(0, 0, -1);
    b.Add({-size.x * 0.5f, size.y * 0.5f, 0}, n, {0, 0});
    b.Add({size.x * 0.5f, size.y * 0.5f, 0}, n, {1, 0});
    b.Add({-size.x * 0.5f, -size.y * 0.5f, 0}, n, {0, 1});
    b.Add({size.x * 0.5f, -size.y * 0.5f, 0}, n, {1, 1});
    b.Grid(0, 1, 1);
    return b.Make();
}

std::shared_ptr<Mesh> Primitives::Ring(float innerRadius, float outerRadius, int segments) {
    segments = std::max(3, segments);
    Builder b;
    // The inner circle is the first row and the outer the second, so the second texture coordinate
    // grows outward.
    for (int k = 0; k <= 1; ++k)
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * s / segments;
            const float rad = k ? outerRadius : innerRadius;
            b.Add({std::sin(a) * rad, 0, std::cos(a) * rad}, {0, 1, 0}, {float(s) / segments, float(k)});
        }
    b.Grid(0, segments, 1);
    return b.Make();
}

} // namespace bb
