// The splash as drawn: the title art, the tip card and the die rolling along the progress bar.
#include "LooksFixture.h"

#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/LoadingScene.h"
#include "game/screens/Loading.h"

namespace looks_test {
// Named: the looks tests build as one unit, and other files have helpers of the same names.
namespace splash_look {

glm::ivec4 Pixels(const bb::UiRect& r) {
    return {static_cast<int>(r.min.x), static_cast<int>(r.min.y), static_cast<int>(r.size.x),
            static_cast<int>(r.size.y)};
}

bool Near(glm::u8vec4 p, glm::vec3 c, float tolerance) {
    return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(p) / 255.0f - c), glm::vec3(tolerance)));
}
bool Gold(glm::u8vec4 p) {
    return p.r > 230 && p.g > 150 && p.g < 235 && p.b < 110;
}
bool Ink(glm::u8vec4 p) {
    return Near(p, {0.122f, 0.165f, 0.267f}, 0.08f);
}
bool White(glm::u8vec4 p) {
    return p.r > 235 && p.g > 235 && p.b > 235;
}

class SplashLook : public LooksTest {
protected:
    void Open(bool chinese) {
        engine->scenes().Register(LoadingScene::kName, [chinese](bb::Engine& e) { LoadingScene::Build(e, chinese); });
        // The game scene stays out of the picture: the splash is looked at before it loads.
        engine->scenes().Register(Loading::kGameScene, [](bb::Engine& e) { e.CreateObject("board"); });
        engine->scenes().LoadScene(LoadingScene::kName);
        loading = engine->FindComponent<Loading>();
        ASSERT_NE(loading, nullptr);
    }
    bb::PixelImage DrawAt(float seconds) {
        loading->countTime = seconds;
        loading->Show();
        ui->Layout();
        return Draw();
    }
    glm::ivec4 RectOf(const char* path) { return Pixels(ui->ScreenRect(*engine->Find("Loading")->FindChild(path))); }
    void Check(bool chinese);
    Loading* loading = nullptr;
};

// The splash shows the start screen's title art (gold letters, ink outline) instead of a line of
// text, in both languages, over a tip card; the die rides the bar's front as it fills.
void SplashLook::Check(bool chinese) {
    {
        Open(chinese);
        const bb::PixelImage early = DrawAt(0.4f);
        const glm::ivec4 logo = RectOf("Safe/Logo");
        const int area = logo.z * logo.w;
        ASSERT_GT(area, 0);
        EXPECT_GT(CountPixels(early, logo, Gold), area / 12) << "gold letters";
        EXPECT_GT(CountPixels(early, logo, Ink), area / 12) << "their ink outline";

        const glm::ivec4 card = RectOf("Safe/Tip");
        EXPECT_GT(CountPixels(early, card, White), card.z * card.w / 2) << "a white card";
        const glm::ivec4 words = RectOf("Safe/Tip/Text");
        EXPECT_GT(CountPixels(early, words,
                              [](glm::u8vec4 p) {
                                  return std::max({p.r, p.g, p.b}) < 110;
                              }),
                  60)
            << "the tip written on it";
        EXPECT_EQ(engine->Find("Loading")->FindChild("Safe/Label")->GetComponent<bb::Text>()->GetText(),
                  std::string(chinese ? "加载中..." : "Loading...") + " 20%");

        // The die's white face stands at the green fill's front, left at first and right later.
        const glm::ivec4 bar = RectOf("Safe/Progress");
        const glm::ivec4 lane{bar.x - bar.w, bar.y - bar.w, bar.z + 2 * bar.w, 3 * bar.w};
        auto dieX = [&](const bb::PixelImage& img) {
            double sum = 0;
            int n = 0;
            for (int y = lane.y; y < lane.y + lane.w; ++y)
                for (int x = lane.x; x < lane.x + lane.z; ++x)
                    if (x >= 0 && y >= 0 && x < img.Width() && y < img.Height() && White(img.At(x, y))) sum += x, ++n;
            return n > 20 ? sum / n : -1.0;
        };
        const bb::PixelImage late = DrawAt(1.6f);
        const double x0 = dieX(early), x1 = dieX(late);
        ASSERT_GT(x0, 0) << "a white die on the bar";
        ASSERT_GT(x1, 0);
        EXPECT_NEAR(x0, bar.x + 0.2 * bar.z, bar.z * 0.08) << "at a fifth of the bar";
        EXPECT_NEAR(x1, bar.x + 0.8 * bar.z, bar.z * 0.08) << "at four fifths";
        auto green = [](glm::u8vec4 p) { return p.g > 180 && p.g > p.r + 60 && p.g > p.b + 60; };
        EXPECT_GT(CountPixels(late, bar, green), 3 * CountPixels(early, bar, green)) << "the fill grew";
        EXPECT_NE(engine->Find("Loading")->FindChild("Safe/Tip/Text")->GetComponent<bb::Text>()->GetText(),
                  loading->tips[0])
            << "the tip turned";
    }
}
TEST_F(SplashLook, TheTitleArtATipAndADieRollingAlongTheBarInEnglish) {
    Check(false);
}
TEST_F(SplashLook, TheTitleArtATipAndADieRollingAlongTheBarInChinese) {
    Check(true);
}

} // namespace splash_look
} // namespace looks_test
