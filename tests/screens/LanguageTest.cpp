#include "ScreenTestKit.h"

#include "engine/ui/Canvas.h"
#include "game/match/DicePlayer.h"
#include "game/screens/UIShop.h"
#include "harness/ScreenShow.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// A text of the other language: Chinese characters in English, an English word in Chinese.
bool ForeignWords(const std::string& text, bool chinese) {
    static const std::regex cjk("[\\xE4-\\xE9][\\x80-\\xBF][\\x80-\\xBF]");
    static const std::regex word("[A-Za-z]{3,}");
    return chinese ? std::regex_search(text, word) : std::regex_search(text, cjk);
}

class Language : public ScreenTest {
protected:
    // Every text a player can see now, on the screen canvases.
    std::vector<std::string> VisibleTexts() {
        std::vector<std::string> out;
        for (bb::Text* t : engine->FindComponents<bb::Text>()) {
            const bb::GameObject& o = t->gameObject();
            if (!o.ActiveInHierarchy() || t->GetText().empty() || t->Color().a <= 0.01f) continue;
            out.push_back(t->GetText());
        }
        return out;
    }
};

} // namespace

// Every screen, in each language, shows only that language's words (numbers and "VS" aside).
TEST_F(Language, EveryScreenSpeaksOneLanguage) {
    for (bool chinese : {false, true}) {
        for (const std::string& screen : ScreenShow::Names()) {
            SCOPED_TRACE(std::string(chinese ? "zh " : "en ") + screen);
            Boot({.chinese = chinese});
            ASSERT_TRUE(ScreenShow::Prepare(*engine, screen));
            for (const std::string& text : VisibleTexts())
                EXPECT_FALSE(ForeignWords(text, chinese)) << "\"" << text << "\"";
        }
    }
}

// The shop's messages float over a cell in the shop's language.
TEST_F(Language, TheShopsMessagesFollowTheLanguage) {
    struct Case {
        int code;
        int gold;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {0, 0, "Locked", "未解锁"},
        {1, 0, "Not enough gold", "金币不足"},
        {1, 100000, "Selected", "已选择"},
        {2, 0, "Selected", "已选择"},
    };
    for (bool chinese : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chinese ? "zh " : "en ") + c.english);
            ReqData record = FirstRun();
            record.ArrShopEnemy[4] = c.code;
            record.mGold = c.gold;
            if (c.code == 0)
                record.mTrophy = 0;
            else
                record.mTrophy = 100000;
            Boot({.record = record, .chinese = chinese});
            Tap(Menus().menuStar->FindChild("Shop"));
            UIShop& shop = *Menus().menuShop->GetComponent<UIShop>();
            Step();
            Tap(shop.cellObject[4]);
            EXPECT_EQ(shop.EffectPrefab->GetText(), chinese ? c.chinese : c.english);
        }
}
