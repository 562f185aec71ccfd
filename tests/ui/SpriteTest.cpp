/*
 * Follows sprites from files on disk to quads in the draw list. Each test fills a temporary asset
 * folder with PNGs and border files, makes it the root of the engine's resources and loads sprites
 * by a path without extension. One test takes good sprites through Image and RawImage, the other
 * expects a ResourceError for bad ones. The root has to be set before the first load, since the
 * paths are relative to it.
 */
#include "UiTestKit.h"

#include "../support/TempFiles.h"

#include "engine/ui/RawImage.h"
#include "engine/ui/Sprite.h"

#include <filesystem>
#include <fstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace bb;

namespace {

class TempAssets {
public:
    // Neither ofstream nor stbi_write_png creates folders, so the one the tests write into must
    // exist first.
    TempAssets() { std::filesystem::create_directories(Root() / "Brawlbox/Image"); }
    const std::filesystem::path& Root() const { return dir_.path; }
    void Png(const std::string& path, int w, int h) {
        std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4), 200);
        // Rows are packed without padding, hence the stride of w * 4. A failed ASSERT leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(stbi_write_png((Root() / (path + ".png")).c_str(), w, h, 4, pixels.data(), w * 4));
    }
    void Write(const std::string& path, const std::string& body) { std::ofstream(Root() / path) << body; }

private:
    testsupport::TempDir dir_;
};

} // namespace

TEST_F(UiTest, SpritesLoadTheirSizeAndBordersByPath) {
    TempAssets assets;
    engine.resources().SetRoot(assets.Root());
    assets.Png("Brawlbox/Image/im_hand", 40, 24);
    assets.Png("Brawlbox/Image/panel", 64, 64);
    assets.Write("Brawlbox/Image/panel.sprite.json", R"({"border": [8, 12, 8, 4]})");

    auto hand = engine.resources().Load<Sprite>("Brawlbox/Image/im_hand");
    EXPECT_EQ(hand->size, glm::ivec2(40, 24));
    EXPECT_EQ(hand->texture, "Brawlbox/Image/im_hand");
    EXPECT_FALSE(hand->HasBorder());
    EXPECT_EQ(engine.resources().Load<Sprite>("Brawlbox/Image/im_hand"), hand); // cached

    // An image takes the sprite by path and can size itself to it.
    auto* canvas = NewCanvas("Canvas");
    auto& image = Panel("Hand", canvas, {0, 0}, {10, 10});
    image.SetSprite("Brawlbox/Image/im_hand");
    image.SetNativeSize();
    EXPECT_EQ(ui.ScreenRect(image.gameObject()).size, glm::vec2(40, 24));

    // Sliced: nine pieces, the borders keep their pixels while the centre stretches.
    auto& panel = Panel("Panel", canvas, {0, 0}, {200, 100});
    panel.SetSprite("Brawlbox/Image/panel");
    panel.SetType(Image::Type::Sliced);
    // With the hand switched off, the list holds the panel's quads alone.
    image.SetEnabled(false);
    UiDrawList list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 9u);
    // Corner 1 lies to the right of corner 0 and corner 3 below it. The border's first number is
    // the left side (8) and its second the bottom (12). The reference points into list.quads, so
    // it is read before the next build.
    const UiQuad& bottomLeft = list.quads[0];
    EXPECT_NEAR(bottomLeft.position[1].x - bottomLeft.position[0].x, 8.0f, 1e-4f);
    EXPECT_NEAR(bottomLeft.position[3].y - bottomLeft.position[0].y, 12.0f, 1e-4f);
    EXPECT_NEAR(bottomLeft.uv[1].x, 8.0f / 64.0f, 1e-6f);
    EXPECT_EQ(bottomLeft.texture, "Brawlbox/Image/panel");

    // A raw image shows a texture through its uv rectangle.
    auto* portrait = Box("Portrait", canvas, {0, 0}, {50, 50});
    auto& raw = portrait->AddComponent<RawImage>();
    raw.SetTexture("Brawlbox/Image/im_hand");
    // The negative height turns the picture over: corner 0 gets v = 1 and corner 2 gets v = 0.
    raw.SetUvRect({0, 1, 1, -1});
    panel.SetEnabled(false);
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_EQ(list.quads[0].texture, "Brawlbox/Image/im_hand");
    EXPECT_EQ(list.quads[0].uv[0], glm::vec2(0, 1));
    EXPECT_EQ(list.quads[0].uv[2], glm::vec2(1, 0));
}

// Three ways to fail: no file at all, bytes that are no image, and a border with two numbers
// instead of four. The error must carry the path that was asked for, even when the border file is
// at fault.
TEST_F(UiTest, MissingOrBrokenSpritesNameTheirPath) {
    TempAssets assets;
    engine.resources().SetRoot(assets.Root());
    assets.Write("Brawlbox/Image/notpng.png", "this is not an image");
    assets.Png("Brawlbox/Image/badborder", 8, 8);
    assets.Write("Brawlbox/Image/badborder.sprite.json", R"({"border": [1, 2]})");
    for (const std::string path : {"Brawlbox/Image/49_zh", "Brawlbox/Image/notpng", "Brawlbox/Image/badborder"}) {
        try {
            engine.resources().Load<Sprite>(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const ResourceError& e) {
            EXPECT_EQ(e.Path(), path);
        }
    }
}
