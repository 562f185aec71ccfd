// The start screen as drawn: the title art and the strip of the next skin.
#include "LooksFixture.h"

#include "game/screens/Celebration.h"
#include "game/screens/UIGameStart.h"
#include "game/screens/UIManager.h"

namespace looks_test {
namespace {

class StartScreenLook : public LooksTest {
protected:
    glm::ivec4 RectOf(const char* node) {
        const bb::UiRect r = ui->ScreenRect(*UIManager::Instance->menuStar->FindChild(node));
        return {static_cast<int>(r.min.x), static_cast<int>(r.min.y), static_cast<int>(r.size.x),
                static_cast<int>(r.size.y)};
    }
};

bool Near(glm::u8vec4 p, glm::vec3 c, float tolerance) {
    return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(p) / 255.0f - c), glm::vec3(tolerance)));
}

// The title is art, not a line of plain text: gold letters in a thick ink outline, and two dice
// (one white, one sky blue) tumbling at its ends.
TEST_F(StartScreenLook, TheTitleIsGoldLettersInAnInkOutlineBetweenTwoDice) {
    ToStartScreen();
    const bb::PixelImage img = Draw();
    const glm::ivec4 logo = RectOf("Logo");
    const int area = logo.z * logo.w;
    ASSERT_GT(area, 0);
    const int gold =
        CountPixels(img, logo, [](glm::u8vec4 p) { return p.r > 230 && p.g > 150 && p.g < 235 && p.b < 110; });
    const int ink = CountPixels(img, logo, [](glm::u8vec4 p) { return Near(p, {0.122f, 0.165f, 0.267f}, 0.08f); });
    EXPECT_GT(gold, area / 10) << "gold letters";
    EXPECT_GT(ink, area / 10) << "a thick ink outline";
    const glm::ivec4 left{logo.x, logo.y, logo.z / 8, logo.w};
    const glm::ivec4 right{logo.x + logo.z - logo.z / 8, logo.y, logo.z / 8, logo.w};
    EXPECT_GT(CountPixels(img, left, [](glm::u8vec4 p) { return p.r > 240 && p.g > 240 && p.b > 240; }), 40)
        << "a white die at the left";
    EXPECT_GT(CountPixels(img, right,
                          [](glm::u8vec4 p) {
                              return Near(p, {0.31f, 0.765f, 0.969f}, 0.12f);
                          }),
              40)
        << "a sky-blue die at the right";
}

// The strip under the play buttons shows the next skin's portrait in its frame and its progress bar
// in gold, on a dark plate (not the empty menu backdrop).
TEST_F(StartScreenLook, TheNextSkinStripFillsTheBottomOfTheScreen) {
    ToStartScreen();
    OnceData::Instance()._SaveData.mTrophy = 17;
    UIGameStart::Instance->SetNextSkin();
    const bb::PixelImage img = Draw();
    const glm::ivec4 strip = RectOf("NextSkin");
    ASSERT_GT(strip.y + strip.w, kHeight * 0.9f) << "at the bottom";
    const int area = strip.z * strip.w;
    const int dark = CountPixels(img, strip, [](glm::u8vec4 p) { return std::max({p.r, p.g, p.b}) < 90; });
    EXPECT_GT(dark, area / 3) << "the dark plate";
    const bb::UiRect bar = ui->ScreenRect(*UIManager::Instance->menuStar->FindChild("NextSkin/Progress"));
    const glm::ivec4 filled{static_cast<int>(bar.min.x), static_cast<int>(bar.min.y),
                            static_cast<int>(bar.size.x * 0.2f), static_cast<int>(bar.size.y)};
    EXPECT_GT(CountPixels(img, filled, [](glm::u8vec4 p) { return p.r > 220 && p.g > 160 && p.b < 120; }),
              filled.z * filled.w / 3)
        << "17 of the way from 10 to 25 trophies: the bar's first fifth in gold";
    const bb::UiRect face = ui->ScreenRect(*UIManager::Instance->menuStar->FindChild("NextSkin/Portrait"));
    const glm::ivec4 portrait{static_cast<int>(face.min.x), static_cast<int>(face.min.y), static_cast<int>(face.size.x),
                              static_cast<int>(face.size.y)};
    EXPECT_GT(CountPixels(img, portrait,
                          [](glm::u8vec4 p) {
                              return SameHue(p, {1.0f, 0.84f, 0.68f, 1}, 0.1f);
                          }),
              4)
        << "a soldier's face in the portrait";
}

// A bought upgrade bursts confetti in the palette's colours over the screen round the card; the
// burst is gone a second later.
TEST_F(StartScreenLook, ABoughtUpgradeBurstsConfettiRoundItsCard) {
    ToStartScreen();
    OnceData& data = OnceData::Instance();
    data._SaveData.mGold = data._enemyUpdates[0].Nmoney;
    const glm::ivec4 card = RectOf("EnemyNum");
    const glm::ivec4 around{card.x - card.z / 2, card.y - card.w, 2 * card.z, 2 * card.w};
    auto confetti = [&](const bb::PixelImage& img) {
        return CountPixels(img, around, [](glm::u8vec4 p) {
            for (const glm::vec4& c : Celebration::kColours)
                if (Near(p, glm::vec3(c), 0.03f)) return true;
            return false;
        });
    };
    const int before = confetti(Draw());
    ui->Tap(glm::vec2(card.x + card.z / 2, card.y + card.w / 2));
    RunFor(0.2);
    const int during = confetti(Draw());
    EXPECT_GT(during - before, 150) << "pieces of confetti in the picture";
    RunFor(1.0);
    EXPECT_LT(confetti(Draw()) - before, 20) << "and gone";
}

} // namespace
} // namespace looks_test
