/*
 * Renders one frame several times and compares the pictures pixel by pixel to find each text's
 * contrast. Measure gathers UI runs and world text meshes as items, marks shadow copies, spreads
 * the rest over marker passes, then draws the frame unchanged, once with the fills hidden and once
 * per pass. UI edits reach the renderer through edit_, which the source set in the constructor
 * applies, while mesh colours are changed in place and put back after each picture. Items hold
 * indices into a draw list built once at the start, so the scene must stay still until Measure
 * returns.
 */
#include "TextReadings.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameManager.h"
#include "game/screens/Contrast.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace readability {

namespace {

// Marker colours far from each other; texts whose boxes touch get different ones in a picture.
const std::array<glm::vec3, 12> kMarkers = {
    glm::vec3(1, 0, 1),    glm::vec3(0, 1, 1), glm::vec3(1, 1, 0),    glm::vec3(1, 0, 0),
    glm::vec3(0, 0, 1),    glm::vec3(0, 1, 0), glm::vec3(1, 0.5f, 0), glm::vec3(0.5f, 0, 1),
    glm::vec3(0, 0.5f, 0), glm::vec3(1, 1, 1), glm::vec3(0, 0, 0),    glm::vec3(0.5f, 1, 0.5f),
};

// Texts below this alpha are fading in or out: not yet (or no longer) meant to be read.
constexpr float kFading = 0.3f;
// The share of glyph pixels below which a ratio may fall (the 90 % rule).
constexpr float kWorstShare = 0.10f;
// Fewer glyph pixels than this: the text is covered, not shown.
constexpr int kVisibleInk = 12;

glm::vec3 Rgb(glm::u8vec4 p) {
    return glm::vec3(p) / 255.0f;
}

// Boxes are x, y, width, height. The comparisons are strict, so boxes that only share an edge do
// not overlap: {0, 0, 10, 10} and {10, 0, 5, 5} fail at 10 < 10.
bool Overlap(const glm::vec4& a, const glm::vec4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

} // namespace

// One text to measure. A null mesh means a UI run, even with world set, because a run may lie on a
// world-space canvas. For a mesh item, run stays 0 and must not be used as an index.
struct TextReadings::Item {
    std::string text;
    bool world = false;
    size_t run = 0;               // UI runs: index into the draw list's texts
    bb::TextMesh* mesh = nullptr; // world texts
    glm::vec4 fill{1.0f};         // as drawn
    glm::vec4 box{0.0f};          // where to look, screen pixels x, y, w, h
    float em = 0;
    bool shadow = false;
    // Stays -1 until a marker pass is assigned; shadow copies keep it and are never read.
    int pass = -1;
    int marker = 0;
};

// The source captures this, so the object must stay alive and in place for as long as the renderer
// may call it.
TextReadings::TextReadings(bb::Engine& engine, bb::UiSystem& ui, bb::Renderer& renderer, glm::ivec2 size)
    : engine_(engine), ui_(ui), renderer_(renderer), size_(size) {
    bb::UiSystem* u = &ui_;
    renderer_.SetUiSource([u, this](bb::UiDrawList& out, glm::ivec2) {
        u->BuildDrawList(out);
        if (edit_) edit_(out);
    });
}

// The game camera counts only while its object is active; otherwise the UI camera is used. With a
// null result, Measure leaves out world-space runs and text meshes.
const bb::Camera* TextReadings::WorldCamera() const {
    GameManager* game = GameManager::Instance;
    if (!game) return nullptr;
    bb::GameObject* cam = game->cameraGame && game->cameraGame->ActiveInHierarchy() ? game->cameraGame : game->cameraUI;
    return cam ? cam->GetComponent<bb::Camera>() : nullptr;
}

// The edit holds for a single Render and is cleared afterwards, so later renders get the unedited
// list.
bb::PixelImage TextReadings::Draw(const std::function<void(bb::UiDrawList&)>& edit) {
    edit_ = edit;
    renderer_.Render(size_);
    edit_ = nullptr;
    return renderer_.ReadPixels();
}

bb::PixelImage TextReadings::Picture() {
    return Draw(nullptr);
}

// Results come out grouped by marker pass, not in draw order, and texts with too few glyph pixels
// go to hidden_ instead.
std::vector<Reading> TextReadings::Measure() {
    const glm::vec4 screen(0, 0, size_.x, size_.y);
    const glm::vec2 screenSize(size_);
    const bb::Camera* camera = WorldCamera();
    auto font = renderer_.GetFont();
    // Line height of the font at size 1, which converts between line heights and font sizes. The
    // fallback of 1 keeps the division for mesh texts valid when there is no font.
    const float lineUnit = font ? font->LineHeight(1.0f) : 1.0f;

    std::vector<Item> items;
    bb::UiDrawList list;
    ui_.BuildDrawList(list);
    for (size_t i = 0; i < list.texts.size(); ++i) {
        const bb::UiTextRun& run = list.texts[i];
        if (run.colour.a < kFading || run.text.find_first_not_of(" \t") == std::string::npos) continue;
        Item item;
        item.text = run.text;
        item.run = i;
        item.fill = run.colour;
        // A run does not know its layer, so the draw item pointing at it is looked up; layer 0
        // stands if none does.
        int layer = 0;
        for (const auto& it : list.items)
            if (it.kind == bb::UiDrawItem::Kind::Text && it.index == i) layer = it.layer;
        const bb::UiDrawLayer& l = list.layers[static_cast<size_t>(layer)];
        if (l.worldSpace) {
            item.world = true;
            // The whole screen is searched, so this text also counts as touching every item on
            // screen and needs a marker colour of its own within its pass.
            item.box = screen;
            if (!camera) continue;
            const glm::vec2 c = run.rect.Center();
            auto at = [&](float y) {
                return glm::vec2(
                    camera->WorldToScreenPoint(glm::vec3(l.toWorld * glm::vec4(c.x, y, 0, 1)), screenSize));
            };
            // The rect's height is projected to pixels, then scaled by font size over rect height:
            // a rect 50 high that covers 25 pixels, with font size 40, gives an em of 20.
            const float box = glm::distance(at(run.rect.min.y), at(run.rect.Max().y));
            item.em = run.rect.size.y > 0 ? box * run.pixelSize / run.rect.size.y : 0;
        } else {
            // Leaves room for glyphs and outlines reaching past the rect: a 14 pixel font gives
            // 5.6, rounded up to 6 on each side.
            const float margin = std::ceil(run.pixelSize * 0.4f);
            item.box = {run.rect.min.x - margin, run.rect.min.y - margin, run.rect.size.x + 2 * margin,
                        run.rect.size.y + 2 * margin};
            item.em = run.pixelSize;
        }
        items.push_back(item);
    }
    // A shadow: the same words at the same size drawn again just after, a little offset.
    for (size_t a = 0; a < items.size(); ++a)
        for (size_t b = a + 1; b < items.size(); ++b) {
            // Mesh items must not be in the list yet: they have no run, and their 0 would point at
            // the first UI text.
            const bb::UiTextRun& ra = list.texts[items[a].run];
            const bb::UiTextRun& rb = list.texts[items[b].run];
            // At 20 pixels the centres must be less than 3 pixels apart on both axes. The earlier
            // copy lies underneath, so that one is marked.
            const glm::vec2 d = glm::abs(ra.rect.Center() - rb.rect.Center());
            if (!items[a].world && !items[b].world && ra.text == rb.text &&
                std::abs(ra.pixelSize - rb.pixelSize) < 1.0f && d.x < 0.15f * ra.pixelSize &&
                d.y < 0.15f * ra.pixelSize)
                items[a].shadow = true;
        }
    if (camera)
        for (bb::TextMesh* mesh : engine_.FindComponents<bb::TextMesh>()) {
            if (!mesh->IsActiveAndEnabled() || mesh->Text().empty() || mesh->Color().a < kFading) continue;
            Item item;
            item.text = mesh->Text();
            item.world = true;
            item.mesh = mesh;
            item.fill = mesh->Color();
            item.box = screen;
            const bb::Transform& t = mesh->transform();
            const glm::vec3 origin = t.Position();
            const float scaleY = std::abs(t.LossyScale().y);
            // The text's height is laid along the camera's up axis, so a tilted text is not
            // measured as smaller than its font.
            const glm::vec3 up = camera->transform().Up() * (mesh->Size() * scaleY);
            const glm::vec3 p0 = camera->WorldToScreenPoint(origin, screenSize);
            const glm::vec3 p1 = camera->WorldToScreenPoint(origin + up, screenSize);
            // A point behind the camera has no meaningful place on the screen.
            if (p0.z <= 0) continue;
            // Size spans a whole line, so the line unit is divided out: 60 pixels with a unit of
            // 1.2 give an em of 50.
            item.em = glm::distance(glm::vec2(p0), glm::vec2(p1)) / lineUnit;
            items.push_back(item);
        }

    // Marker pictures: each text in a picture whose other texts' boxes it does not touch in the
    // same colour.
    int passes = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].shadow) continue;
        // Ends at the latest with a fresh pass, where no marker is taken. Of 13 world texts alone,
        // twelve fill pass 0 and the last opens pass 1.
        for (int pass = 0; items[i].pass < 0; ++pass) {
            std::array<bool, kMarkers.size()> taken{};
            int used = 0;
            for (size_t j = 0; j < i; ++j)
                if (items[j].pass == pass) {
                    ++used;
                    if (Overlap(items[j].box, items[i].box)) taken[static_cast<size_t>(items[j].marker)] = true;
                }
            // Once 40 items share the pass this loop does not run at all, and the search moves on
            // to the next pass.
            for (size_t m = 0; m < kMarkers.size() && used < 40; ++m)
                if (!taken[m]) {
                    items[i].pass = pass;
                    items[i].marker = static_cast<int>(m);
                    passes = std::max(passes, pass + 1);
                    break;
                }
        }
    }

    // The outline's colour under the fill: what the glyphs stand on. Without an outline (or one
    // thinner than a pixel) the fill is simply left out.
    auto hideMeshes = [&](int markerPass) {
        // Each undo entry keeps the colour found now, so the entries must run before the next
        // call, or a marker colour would be saved as the original.
        std::vector<std::function<void()>> undo;
        for (const Item& item : items) {
            if (!item.mesh) continue;
            bb::TextMesh* m = item.mesh;
            const glm::vec4 fill = m->Color();
            undo.emplace_back([m, fill] { m->SetColor(fill); });
            // Width in pixels on screen: with em 20 and line unit 1.2, a width of 0.05 gives 1.2
            // and counts, 0.04 gives 0.96 and does not.
            const bool outlined = m->OutlineWidth() * item.em * lineUnit >= 1.0f && m->OutlineColor().a > 0;
            if (item.pass == markerPass)
                m->SetColor(glm::vec4(kMarkers[static_cast<size_t>(item.marker)], fill.a));
            else
                m->SetColor(outlined ? glm::vec4(glm::vec3(m->OutlineColor()), fill.a) : glm::vec4(0.0f));
        }
        return undo;
    };
    auto editRuns = [&](int markerPass) {
        return [&items, markerPass, lineUnit](bb::UiDrawList& out) {
            for (const Item& item : items) {
                // Shadow runs stay as they are, so they appear in the "behind" picture. The size
                // check covers a rebuilt list that is shorter than the first.
                if (item.mesh || item.shadow || item.run >= out.texts.size()) continue;
                bb::UiTextRun& run = out.texts[item.run];
                run.colour = item.pass == markerPass ? glm::vec4(kMarkers[static_cast<size_t>(item.marker)], 1.0f)
                                                     : glm::vec4(0.0f);
                // Applied in the "behind" and marked pictures alike, so that the two differ only
                // by the marker fills.
                if (run.outlineWidth * lineUnit * run.pixelSize < 1.0f) run.outlineColour.a = 0;
            }
        };
    };
    auto drawWith = [&](int markerPass) {
        // Pass -1 marks nothing: the only items still at -1 are shadows, which editRuns skips.
        auto undo = hideMeshes(markerPass);
        bb::PixelImage image = Draw(editRuns(markerPass));
        for (auto& u : undo)
            u();
        return image;
    };

    hidden_.clear();
    const bb::PixelImage drawn = Draw(nullptr);
    const bb::PixelImage behind = drawWith(-1);
    std::vector<Reading> out;
    for (int pass = 0; pass < passes; ++pass) {
        const bb::PixelImage marked = drawWith(pass);
        for (const Item& item : items) {
            if (item.pass != pass) continue;
            const glm::vec3 marker = kMarkers[static_cast<size_t>(item.marker)];
            // Mesh markers are drawn with the mesh's own alpha, UI markers fully opaque; the cover
            // test and the colour below allow for that.
            const float fillAlpha = item.mesh ? item.fill.a : 1.0f;
            std::vector<float> ratios;
            int top = size_.y, bottom = -1, left = size_.x, right = -1;
            // A box wholly off the screen leaves the loops empty, so its text ends up in hidden_.
            const int x0 = std::max(0, static_cast<int>(item.box.x)), y0 = std::max(0, static_cast<int>(item.box.y));
            const int x1 = std::min(size_.x, static_cast<int>(std::ceil(item.box.x + item.box.z)));
            const int y1 = std::min(size_.y, static_cast<int>(std::ceil(item.box.y + item.box.w)));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const glm::vec3 b = Rgb(behind.At(x, y));
                    const glm::vec3 towards = marker - b;
                    const float reach = glm::dot(towards, towards);
                    if (reach < 0.06f) continue; // the marker is too like the backdrop here to tell
                    const glm::vec3 moved = Rgb(marked.At(x, y)) - b;
                    // How far the pixel moved from backdrop to marker, as a share of the full way.
                    // Black backdrop, marker (1, 0, 1) and a marked pixel of (0.5, 0, 0.5) give 1
                    // / 2 = 0.5.
                    const float cover = glm::dot(moved, towards) / reach;
                    // Keeps pixels at least half covered whose change points at this marker. Over
                    // black, a cyan neighbour also gives 0.5 against magenta, but misses the line
                    // by about 1.2 and is dropped.
                    if (cover < 0.5f * fillAlpha || glm::length(moved - cover * towards) > 0.1f) continue;
                    // The text's own colour here: its fill, composited as drawn, without the glyph
                    // edge's blend with the backdrop.
                    const glm::vec3 fg = b + (Rgb(drawn.At(x, y)) - b) * (fillAlpha / cover);
                    // Dividing by a small cover can push a channel slightly out of range, hence
                    // the clamp. Backdrop 0.2, drawn 0.5 and cover 0.5 at full alpha give 0.2 +
                    // 0.3 * 2 = 0.8.
                    ratios.push_back(Contrast::Ratio(glm::vec4(glm::clamp(fg, 0.0f, 1.0f), 1), glm::vec4(b, 1)));
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            if (static_cast<int>(ratios.size()) < kVisibleInk) {
                hidden_.push_back(item.text);
                continue;
            }
            Reading r;
            r.text = item.text;
            r.world = item.world;
            r.em = item.em;
            r.ink = static_cast<int>(ratios.size());
            r.inkHeight = static_cast<float>(bottom - top + 1);
            r.inkBox = {left, top, right, bottom};
            // With 250 pixels k is 25: nth_element puts the 26th lowest ratio there, and the 25
            // before it are no higher. The ink check above guarantees that k is a valid index.
            const size_t k = static_cast<size_t>(kWorstShare * static_cast<float>(ratios.size()));
            std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(k), ratios.end());
            r.ratio = ratios[k];
            out.push_back(r);
        }
    }
    return out;
}

} // namespace readability
