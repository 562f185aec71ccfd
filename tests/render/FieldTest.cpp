#include "RenderFixture.h"
#include "SoldierField.h"

using namespace rendertest;

namespace {

bool Camp(glm::u8vec4 p, glm::vec4 colour) {
    // Lit or in shadow, a camp's pixels keep its hue: the strong channel well above the others.
    if (colour.b > colour.r) return p.b > 110 && p.b > p.r + 60 && p.b > p.g + 60;
    return p.r > 110 && p.r > p.g + 70 && p.r > p.b + 70;
}

// The loose picture checks of a board frame: the wall's colour where the wall stands, each camp's
// soldiers in its own half (the player's toward the bottom), the aim arc drawn while aiming.
TEST_F(RenderTest, BoardFrameShowsEachCampInItsHalfAndTheWall) {
    for (auto shadows : {bb::Light::Shadows::Map, bb::Light::Shadows::Blob}) {
        TearDown();
        SetUp();
        SoldierField field(*engine, 60, SoldierField::Figure::Parts, shadows);
        // The towers share the camp colours; leave only soldiers to count.
        for (bb::GameObject* o : engine->Roots())
            if (o->Name() == "Tower" || o->Name() == "Turret" || o->Name() == "Score") o->SetActive(false);
        bb::PixelImage img = Draw();
        if (shadows == bb::Light::Shadows::Map) {
            EXPECT_TRUE(img.WritePng(std::string(BRAWLBOX_TEST_OUTPUT_DIR) + "/field.png"));
        }

        const glm::vec3 wall =
            field.camera->WorldToScreenPoint(field.wallCentre + glm::vec3(1.3f, 0, -0.41f), glm::vec2(kWidth, kHeight));
        const glm::u8vec4 w = img.At(int(wall.x), int(wall.y));
        EXPECT_NEAR(w.r, 0.55f * 255 * 1.2f, 60) << "wall pixel " << int(w.r) << "," << int(w.g) << "," << int(w.b);
        EXPECT_GT(w.r, w.g);
        EXPECT_GT(w.g, w.b);

        const int wallRow = int(wall.y);
        auto mine = [](glm::u8vec4 p) { return Camp(p, SoldierField::kPlayer); };
        auto theirs = [](glm::u8vec4 p) { return Camp(p, SoldierField::kOpponent); };
        field.arc->SetEnabled(false);
        img = Draw();
        EXPECT_GT(CountPixels(img, {0, wallRow, kWidth, kHeight - wallRow}, mine), 200);
        EXPECT_EQ(CountPixels(img, {0, 0, kWidth, wallRow - 12}, mine), 0);
        EXPECT_GT(CountPixels(img, {0, 0, kWidth, wallRow}, theirs), 100);
        EXPECT_EQ(CountPixels(img, {0, wallRow + 12, kWidth, kHeight - wallRow - 12}, theirs), 0);

        // The arc rises from the player's side over the wall: while aiming, player-coloured pixels
        // show above the wall too.
        field.arc->SetEnabled(true);
        img = Draw();
        EXPECT_GT(CountPixels(img, {0, 0, kWidth, wallRow - 12}, mine), 20);
    }
}

} // namespace
