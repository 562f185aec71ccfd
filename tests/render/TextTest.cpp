#include "RenderFixture.h"

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiDrawList.h"

using namespace rendertest;

namespace {

std::shared_ptr<bb::Font> LoadFont() {
    return bb::Font::Load(std::string(BRAWLBOX_ASSETS_DIR) + "/Brawlbox/Font/wqy-microhei.ttc");
}

int Coverage(const bb::GlyphAtlas& atlas, const bb::GlyphAtlas::Glyph& g) {
    int lit = 0;
    for (int y = g.rect.y; y < g.rect.y + g.rect.w; ++y)
        for (int x = g.rect.x; x < g.rect.x + g.rect.z; ++x)
            if (atlas.At(x, y) > 128) ++lit;
    return lit;
}

TEST(GlyphAtlasTest, HoldsLatinAndChineseGlyphsFilledOnDemand) {
    auto font = LoadFont();
    EXPECT_TRUE(font->HasGlyph(U'A'));
    EXPECT_TRUE(font->HasGlyph(U'单'));
    bb::GlyphAtlas atlas(font, 256);
    EXPECT_FALSE(atlas.Contains(U'A', 32));
    const auto version = atlas.Version();
    const bb::GlyphAtlas::Glyph a = atlas.Get(U'A', 32);
    const bb::GlyphAtlas::Glyph dan = atlas.Get(U'单', 32);
    EXPECT_TRUE(atlas.Contains(U'A', 32));
    EXPECT_TRUE(atlas.Contains(U'单', 32));
    EXPECT_GT(atlas.Version(), version);
    EXPECT_GT(Coverage(atlas, a), 40);
    EXPECT_GT(Coverage(atlas, dan), 80);
    // The two do not overlap.
    const bool apart = a.rect.x + a.rect.z <= dan.rect.x || dan.rect.x + dan.rect.z <= a.rect.x ||
                       a.rect.y + a.rect.w <= dan.rect.y || dan.rect.y + dan.rect.w <= a.rect.y;
    EXPECT_TRUE(apart);
    // A Chinese glyph is a full em wide, a Latin one narrower.
    EXPECT_NEAR(dan.advance, 32.0f, 1.0f);
    EXPECT_LT(a.advance, 26.0f);
    // Looking up again reuses the slot.
    const auto count = atlas.GlyphCount();
    EXPECT_EQ(atlas.Get(U'A', 32).rect, a.rect);
    EXPECT_EQ(atlas.GlyphCount(), count);
}

// Linear filtering reads one texel past a glyph's edge: that texel must be blank wherever the glyph
// was placed, the atlas's own edges included, or the glyph draws differently by where it landed.
TEST(GlyphAtlasTest, EveryGlyphHasBlankTexelsAllRound) {
    auto font = LoadFont();
    bb::GlyphAtlas atlas(font, 128);
    std::vector<bb::GlyphAtlas::Glyph> glyphs;
    for (char32_t cp : std::u32string(U"掷骰子赢大奖WMAgjy|"))
        glyphs.push_back(atlas.Get(cp, 40));
    for (const auto& g : glyphs) {
        ASSERT_GT(g.rect.z, 0);
        EXPECT_GE(g.rect.x, 1);
        EXPECT_GE(g.rect.y, 1);
        EXPECT_LT(g.rect.x + g.rect.z, atlas.Size());
        EXPECT_LT(g.rect.y + g.rect.w, atlas.Size());
        int lit = 0;
        for (int x = g.rect.x - 1; x <= g.rect.x + g.rect.z; ++x)
            lit += (atlas.At(x, g.rect.y - 1) != 0) + (atlas.At(x, g.rect.y + g.rect.w) != 0);
        for (int y = g.rect.y; y < g.rect.y + g.rect.w; ++y)
            lit += (atlas.At(g.rect.x - 1, y) != 0) + (atlas.At(g.rect.x + g.rect.z, y) != 0);
        EXPECT_EQ(lit, 0) << "texels lit around the glyph at " << g.rect.x << "," << g.rect.y;
    }
}

TEST(GlyphAtlasTest, GrowsWhenFullAndStartsOverOnlyAtItsLimit) {
    auto font = LoadFont();
    bb::GlyphAtlas atlas(font, 64);
    const auto generation = atlas.Generation();
    for (char32_t cp = U'一'; cp < U'一' + 40; ++cp)
        atlas.Get(cp, 48);
    EXPECT_GT(atlas.Size(), 64);
    EXPECT_EQ(atlas.Generation(), generation);
    EXPECT_EQ(atlas.GlyphCount(), 40u);
    // Every glyph still has its own pixels after the growth.
    for (char32_t cp = U'一'; cp < U'一' + 40; ++cp)
        EXPECT_GT(Coverage(atlas, atlas.Get(cp, 48)), 0) << int(cp);
}

TEST(FontTest, MissingFileIsAResourceErrorNamingIt) {
    try {
        bb::Font::Load("/nonexistent/font.ttc");
        FAIL() << "expected an error";
    } catch (const bb::ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttc"), std::string::npos);
    }
}

TEST_F(RenderTest, MeasurerMatchesTheFont) {
    const auto m = renderer->Measurer();
    ASSERT_NE(m, nullptr);
    auto font = renderer->GetFont();
    EXPECT_FLOAT_EQ(m->Width("+6 units!", 20), [&] {
        float w = 0;
        for (char c : std::string("+6 units!"))
            w += font->Advance(char32_t(c), 20);
        return w;
    }());
    EXPECT_NEAR(m->Width("单位", 20), 40.0f, 1.0f);
    EXPECT_GT(m->LineHeight(20), 20.0f);
}

// Both captions draw: the Chinese one is not blank boxes or nothing.
TEST_F(RenderTest, TextMeshDrawsLatinAndChinese) {
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    bb::GameObject* t = engine->CreateObject("Caption");
    t->transform().SetPosition({0, 0, 6});
    auto& text = t->AddComponent<bb::TextMesh>();
    text.SetColor({1, 1, 0, 1});
    text.SetSize(0.8f);
    auto yellow = [](glm::u8vec4 p) { return p.r > 150 && p.g > 150 && p.b < 80; };
    std::map<std::string, int> lit;
    for (const char* s : {"+6 units!", "+6 单位!", ""}) {
        text.SetText(s);
        lit[s] = CountPixels(Draw(), {0, 0, kWidth, kHeight}, yellow);
    }
    EXPECT_GT(lit["+6 units!"], 150);
    EXPECT_GT(lit["+6 单位!"], 150);
    EXPECT_EQ(lit[""], 0);
    // The Chinese words carry more ink than "units".
    EXPECT_GT(lit["+6 单位!"], lit["+6 units!"]);
    EXPECT_TRUE(logLines.empty());
}

// Seen from in front or from behind, the text reads left to right: with a left anchor all its ink
// lies right of its position on the screen.
TEST_F(RenderTest, TextMeshFacesTheCameraFromBehindToo) {
    bb::GameObject* t = engine->CreateObject("Caption");
    auto& text = t->AddComponent<bb::TextMesh>("+6");
    text.SetColor({1, 1, 1, 1});
    text.SetAnchor(bb::TextAnchor::MiddleLeft);
    auto white = [](glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    std::vector<int> counts;
    for (float z : {-5.0f, 5.0f}) {
        if (bb::GameObject* cam = engine->Find("Camera")) engine->Destroy(cam);
        AddCamera({0, 0, z}, {0, 0, -z}, {0, 0, 0, 1});
        const bb::PixelImage img = Draw();
        counts.push_back(CountPixels(img, {kWidth / 2, 0, kWidth / 2, kHeight}, white));
        EXPECT_EQ(CountPixels(img, {0, 0, kWidth / 2 - 1, kHeight}, white), 0) << "camera at z " << z;
    }
    EXPECT_GT(counts[0], 30);
    EXPECT_NEAR(counts[0], counts[1], counts[0] / 10);
}

// The widgets' draw list: flat and textured quads, text runs, drawn in list order on top of the 3D view.
TEST_F(RenderTest, ScreenOverlayDrawsQuadsAndTextInOrder) {
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    auto tex = std::make_shared<bb::Texture>(bb::PixelImage(4, 4, {0, 0, 255, 255}));
    renderer->SetNamedTexture("capture", tex);
    renderer->SetUiSource([](bb::UiDrawList& list, glm::ivec2 screen) {
        EXPECT_EQ(screen, glm::ivec2(kWidth, kHeight));
        list.layers.push_back({});
        auto quad = [&](glm::vec2 min, glm::vec2 max, glm::vec4 colour, std::string texture) {
            bb::UiQuad q;
            q.position = {min, glm::vec2(max.x, min.y), max, glm::vec2(min.x, max.y)};
            q.uv = {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)};
            q.colour = colour;
            q.texture = std::move(texture);
            list.quads.push_back(q);
            list.items.push_back({bb::UiDrawItem::Kind::Quad, 0, list.quads.size() - 1});
        };
        quad({10, 10}, {60, 60}, {1, 0, 0, 1}, "");
        quad({40, 40}, {90, 90}, {1, 1, 1, 1}, "capture"); // over the red one
        bb::UiTextRun t;
        t.text = "继续 Go";
        t.pixelSize = 24;
        t.colour = {1, 1, 1, 1};
        t.rect = {{10, 200}, {160, 30}};
        list.texts.push_back(t);
        list.items.push_back({bb::UiDrawItem::Kind::Text, 0, 0});
    });
    const bb::PixelImage img = Draw();
    EXPECT_TRUE(Reddish(img.At(20, 20)));
    EXPECT_EQ(img.At(50, 50), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(img.At(80, 80), glm::u8vec4(0, 0, 255, 255));
    auto white = [](glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    EXPECT_GT(CountPixels(img, {10, 200, 160, 30}, white), 60);
    EXPECT_EQ(CountPixels(img, {0, 100, kWidth, 90}, white), 0);
}

TEST_F(RenderTest, MissingUiTextureIsLoggedOnceAndDrawsNothing) {
    renderer->SetUiSource([](bb::UiDrawList& list, glm::ivec2) {
        list.layers.push_back({});
        bb::UiQuad q;
        q.position = {glm::vec2(0, 0), glm::vec2(50, 0), glm::vec2(50, 50), glm::vec2(0, 50)};
        q.texture = "Brawlbox/Image/no_such_sprite";
        list.quads.push_back(q);
        list.items.push_back({bb::UiDrawItem::Kind::Quad, 0, 0});
    });
    EXPECT_EQ(Draw().At(10, 10), glm::u8vec4(0, 0, 0, 255));
    Draw();
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("Brawlbox/Image/no_such_sprite"), std::string::npos);
}

} // namespace

namespace {

// World texts are rasterised at the size they cover on screen (in steps of 4 pixels), unless a
// size is set.
TEST_F(RenderTest, TextMeshRasterSizeFollowsItsSizeOnScreen) {
    AddCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1}); // 60 degrees over 320 pixels
    struct Case {
        float distance;
        int fixed;
        int expected;
    };
    // 320 / (2 tan 30 * d) pixels per unit of a 1-unit line: 55.4 at 5, 13.9 at 20.
    const Case cases[] = {{5, 0, 56}, {20, 0, 16}, {20, 64, 64}};
    for (const Case& c : cases) {
        bb::GameObject* t = engine->CreateObject("Caption");
        t->transform().SetPosition({0, 0, c.distance});
        auto& text = t->AddComponent<bb::TextMesh>("Q");
        text.SetRasterSize(c.fixed);
        Draw();
        EXPECT_TRUE(renderer->Atlas()->Contains(U'Q', c.expected)) << "distance " << c.distance;
        engine->Destroy(t);
    }
    EXPECT_EQ(renderer->Atlas()->GlyphCount(), 3u);
}

} // namespace
