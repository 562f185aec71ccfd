// The pairing screen as drawn: the dimmed board under the name plates, each camp's portrait, and
// the status line under "VS".
#include "LooksFixture.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIReady.h"

namespace looks_test {
// Named: the looks tests build as one unit, and other files have helpers of the same names.
namespace pairing_look {

glm::ivec4 Pixels(const bb::UiRect& r) {
    return {static_cast<int>(r.min.x), static_cast<int>(r.min.y), static_cast<int>(r.size.x),
            static_cast<int>(r.size.y)};
}

// The middle of a portrait frame, clear of its gold rim (of a face's hue itself).
glm::ivec4 Inside(glm::ivec4 r) {
    return {r.x + r.z / 5, r.y + r.w / 5, r.z * 3 / 5, r.w * 3 / 5};
}

bool Gold(glm::u8vec4 p) {
    return p.r > 230 && p.g > 150 && p.g < 235 && p.b < 110;
}
bool Face(glm::u8vec4 p) {
    return SameHue(p, {1.0f, 0.84f, 0.68f, 1}, 0.1f);
}

double MeanLight(const bb::PixelImage& img, glm::ivec4 r) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.w, img.Height()); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.z, img.Width()); ++x, ++n)
            sum += (img.At(x, y).r + img.At(x, y).g + img.At(x, y).b) / 3.0;
    return n ? sum / n : 0;
}

class PairingLook : public LooksTest {
protected:
    UIReady& Screen() { return *UIReady::Instance; }
    glm::ivec4 RectOf(bb::GameObject* node) { return Pixels(ui->ScreenRect(*node)); }
    void StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i)
            engine->StepHeadless();
        ASSERT_TRUE(done());
    }
};

// While the opponent is found the board is dimmed under the plates, each plate carries its camp's
// portrait (a face in its frame; the opponent's a "?" before the first pick), and the line under "VS" says so; once
// found it turns gold, and when the match starts the board is bright again.
TEST_F(PairingLook, TheBoardDimsUnderPortraitPlatesAndTheStatusSaysWhenTheOpponentIsFound) {
    ToStartScreen();
    OnceData::Instance()._SaveData.Level = 3;
    Scenarios::EnterPairing();
    RunFor(0.4);
    ASSERT_EQ(Screen().mLoadingIndex, 0) << "before the first pick";
    const bb::PixelImage waiting = Draw();
    const glm::ivec4 theirFrame = Inside(RectOf(Screen().thenName->Child(0)->Child(1)));
    EXPECT_GT(CountPixels(waiting, theirFrame,
                          [](glm::u8vec4 p) {
                              return std::max({p.r, p.g, p.b}) < 110;
                          }),
              40)
        << "a dark '?' in the opponent's frame";
    EXPECT_LE(CountPixels(waiting, theirFrame, Face), 4) << "no portrait yet";
    StepUntil([&] { return Screen().mLoadingIndex >= 3; });
    const bb::PixelImage finding = Draw();
    for (bb::GameObject* name : {Screen().myName, Screen().thenName}) {
        const glm::ivec4 frame = Inside(RectOf(name->Child(0)->Child(1)));
        EXPECT_GT(CountPixels(finding, frame, Face), 4) << name->Name() << ": a soldier's face in the portrait";
    }
    const glm::ivec4 status = RectOf(&Screen().status->gameObject());
    // The board under the line is dimmed: light pixels there are the words.
    auto light = [](glm::u8vec4 p) { return std::min({p.r, p.g, p.b}) > 200; };
    EXPECT_GT(CountPixels(finding, status, light), 30) << "white words under VS";
    EXPECT_EQ(CountPixels(finding, status, Gold), 0);

    StepUntil([&] { return Screen().mLoadingIndex >= 7; });
    RunFor(0.1);
    const bb::PixelImage found = Draw();
    EXPECT_GT(CountPixels(found, status, Gold), 30) << "the found line in gold";

    // A strip of the board's lawn beside the plates, away from every widget.
    const glm::ivec4 side{0, kHeight * 45 / 100, kWidth / 8, kHeight / 10};
    StepUntil([&] { return !GameManager::Instance->isPause; });
    RunFor(0.5);
    const bb::PixelImage playing = Draw();
    EXPECT_LT(MeanLight(finding, side), MeanLight(playing, side) * 0.7) << "dimmed while pairing, bright in play";
}

} // namespace pairing_look
} // namespace looks_test
