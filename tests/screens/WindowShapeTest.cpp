/*
 * Boots the game in several window shapes and checks that its screens stay usable in each one. One
 * test brings up every named screen and measures the visible buttons and texts in screen pixels
 * against the safe area and the smallest allowed sizes. The other projects the corners of the
 * board through the game camera and expects them inside its view. Each combination starts from a
 * fresh boot, because the shape is set through the boot options.
 */
#include "ScreenTestKit.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "harness/ScreenShow.h"

#include <string>
#include <vector>

using namespace screens_test;

namespace {

struct Shape {
    const char* name;
    glm::vec2 pixels;
    glm::vec4 insets{0.0f}; // safe-area insets: left, bottom, right, top
};

// Phones upright (16:9 and 20:9 with a notch and a gesture bar) and desktop windows lying down.
const std::vector<Shape> kShapes = {
    {"540x960", {540, 960}},   {"1080x1920", {1080, 1920}}, {"1440x3200 notched", {1440, 3200}, {0, 60, 0, 120}},
    {"1280x720", {1280, 720}}, {"1920x1080", {1920, 1080}},
};

// The smallest text a player is expected to read, and the smallest button a finger can hit.
constexpr float kMinTextPixels = 11.0f;
constexpr float kMinButtonPixels = 40.0f;

class WindowShapes : public ScreenTest {
protected:
    void BootShape(const Shape& s) {
        BootOptions o;
        o.screen = s.pixels;
        Boot(o);
        ui->SetSafeInsets(s.insets);
    }

    // Climbs to the root and overwrites the find on the way, so the outermost canvas decides.
    // Returns null when there is no canvas or when that one is not in screen mode, which keeps
    // objects placed in the world out of the pixel checks.
    static const bb::Canvas* ScreenCanvasOf(const bb::GameObject& o) {
        const bb::Canvas* found = nullptr;
        for (const bb::GameObject* p = &o; p; p = p->Parent())
            if (const auto* c = p->GetComponent<bb::Canvas>()) found = c;
        return found && found->Mode() == bb::Canvas::RenderMode::Screen ? found : nullptr;
    }

    // Every button and text a player sees lies inside the safe area, big enough to use.
    void ExpectEverythingOnScreen(const std::string& screen) {
        // Layout comes first, so that the rectangles read below match the current shape and
        // insets.
        ui->Layout();
        const bb::UiRect safe = ui->SafeRect();
        // Half a pixel of tolerance, so that rounding in the layout does not fail an element lying
        // exactly on the edge.
        const float slack = 0.5f;
        auto inside = [&](const bb::UiRect& r) {
            return r.min.x >= safe.min.x - slack && r.min.y >= safe.min.y - slack &&
                   r.Max().x <= safe.Max().x + slack && r.Max().y <= safe.Max().y + slack;
        };
        int buttons = 0;
        for (bb::Button* b : engine->FindComponents<bb::Button>()) {
            const bb::GameObject& o = b->gameObject();
            if (!o.ActiveInHierarchy() || !ScreenCanvasOf(o)) continue;
            // The about panel's own hidden tap area covers the card; the card is checked as a button.
            const bb::UiRect r = ui->ScreenRect(o);
            ++buttons;
            EXPECT_TRUE(inside(r)) << screen << ": button " << o.Name() << " at (" << r.min.x << ", " << r.min.y
                                   << ") size (" << r.size.x << ", " << r.size.y << ") leaves the safe area";
            // The shorter side counts: a button of 300 by 30 pixels fails although it is wide.
            EXPECT_GE(std::min(r.size.x, r.size.y), kMinButtonPixels) << screen << ": button " << o.Name();
        }
        int texts = 0;
        for (bb::Text* t : engine->FindComponents<bb::Text>()) {
            const bb::GameObject& o = t->gameObject();
            const bb::Canvas* canvas = ScreenCanvasOf(o);
            // Empty and fully faded texts are skipped, as a player can't see them and their place
            // doesn't matter.
            if (!o.ActiveInHierarchy() || !canvas || t->GetText().empty() || t->Color().a <= 0.01f) continue;
            const bb::UiRect r = ui->ScreenRect(o);
            ++texts;
            EXPECT_TRUE(inside(r)) << screen << ": text \"" << t->GetText() << "\" at (" << r.min.x << ", " << r.min.y
                                   << ") size (" << r.size.x << ", " << r.size.y << ") leaves the safe area";
            // The font size is in the text's own units, so it is multiplied by the total scale:
            // size 22 at scale 0.5 gives 11 pixels, which just passes.
            const float pixels = t->FontSize() * std::abs(o.transform().LossyScale().y);
            EXPECT_GE(pixels, kMinTextPixels) << screen << ": text \"" << t->GetText() << "\" is " << pixels << " px";
        }
        // Without this, a screen that failed to open would pass, as both loops would find nothing
        // to check.
        EXPECT_GT(buttons + texts, 0) << screen << ": nothing shown";
    }
};

} // namespace

TEST_F(WindowShapes, EveryScreenKeepsItsButtonsAndTextsOnScreen) {
    // The result screens play a whole match first; one shape of each kind is enough for them.
    for (const Shape& shape : kShapes) {
        for (const std::string& screen : ScreenShow::Names()) {
            const bool playsMatch = screen == "win" || screen == "loss" || screen == "match";
            // Keeps the match screens to one window lying down and one phone upright. The test
            // compares exact sizes, so changing these two shapes in kShapes would silently drop
            // the match screens.
            if (playsMatch && shape.pixels != glm::vec2(1280, 720) && shape.pixels != glm::vec2(1440, 3200)) continue;
            SCOPED_TRACE(std::string(shape.name) + " " + screen);
            BootShape(shape);
            ASSERT_TRUE(ScreenShow::Prepare(*engine, screen));
            ExpectEverythingOnScreen(screen);
        }
    }
}

TEST_F(WindowShapes, TheBoardCameraSeesTheWholeBoard) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        BootShape(shape);
        ASSERT_TRUE(ScreenShow::Prepare(*engine, "pairing"));
        const auto* camera = Game().cameraGame->GetComponent<bb::Camera>();
        ASSERT_NE(camera, nullptr);
        const glm::vec4 view = camera->PixelRect(shape.pixels);
        // The corners run from -w to w and from -h to h, so both values are half the board's
        // extent, measured from its centre.
        const float w = Game().MAP_WIDE, h = Game().MAP_HIGHT;
        for (const glm::vec3 corner :
             {glm::vec3(-w, 0, -h), glm::vec3(w, 0, -h), glm::vec3(-w, 0, h), glm::vec3(w, 0, h)}) {
            const glm::vec3 p = camera->WorldToScreenPoint(corner, shape.pixels);
            // Checked before the position, since a point behind the camera can still project to a
            // place inside the view.
            EXPECT_GT(p.z, 0.0f);
            EXPECT_GE(p.x, view.x) << "corner " << corner.x << ", " << corner.z;
            // The view holds x, y, width and height, so the right edge is x + z and the upper
            // limit is y + w.
            EXPECT_LE(p.x, view.x + view.z) << "corner " << corner.x << ", " << corner.z;
            EXPECT_GE(p.y, view.y) << "corner " << corner.x << ", " << corner.z;
            EXPECT_LE(p.y, view.y + view.w) << "corner " << corner.x << ", " << corner.z;
        }
    }
}
