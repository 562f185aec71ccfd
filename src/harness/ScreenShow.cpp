#include "harness/ScreenShow.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/match/PlayerBot.h"
#include "game/screens/UIManager.h"
#include "harness/Scenarios.h"

#include <algorithm>

const std::vector<std::string>& ScreenShow::Names() {
    static const std::vector<std::string> names = {"start", "pairing", "match",    "win",
                                                   "loss",  "shop",    "settings", "about"};
    return names;
}

bool ScreenShow::Known(const std::string& name) {
    const auto& names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void ScreenShow::Steps(bb::Engine& engine, double seconds) {
    const int n = static_cast<int>(seconds / bb::Engine::kFixedStep + 0.5);
    for (int i = 0; i < n; ++i)
        engine.StepHeadless();
}

void ScreenShow::Tap(bb::Engine& engine, const bb::GameObject* widget) {
    auto* ui = engine.GetSystem<bb::UiSystem>();
    if (!ui || !widget) return;
    ui->Tap(ui->ScreenRect(*widget).Center());
    engine.StepHeadless();
}

bool ScreenShow::Prepare(bb::Engine& engine, const std::string& name) {
    if (!Known(name) || !Scenarios::AtStartScreen()) return false;
    UIManager& menus = *UIManager::Instance;
    // The banner has come in by then.
    Steps(engine, 1.5);
    if (name == "start") return true;
    if (name == "shop" || name == "settings") {
        Tap(engine, menus.menuStar->FindChild(name == "shop" ? "Shop" : "Settings"));
        Steps(engine, 0.8);
        return true;
    }
    if (name == "about") {
        for (int i = 0; i < 9; ++i) {
            Tap(engine, menus.menuStar->FindChild("AboutTap"));
            Steps(engine, 0.1);
        }
        Steps(engine, 0.5);
        return true;
    }
    // The match states skip the tutorial; the record is the caller's to keep out of harm.
    ReqData& record = OnceData::Instance()._SaveData;
    record.Level = std::max(record.Level, 3);
    engine.CreateObject("PlayerBot")->AddComponent<PlayerBot>();
    Tap(engine, menus.menuStar->FindChild("Start"));
    if (name == "pairing") {
        Steps(engine, 1.7); // the opponent's name and trophies are rolling
        return true;
    }
    Steps(engine, 3.1); // released
    if (name == "match") {
        Steps(engine, 9);
        return true;
    }
    GameManager& game = *GameManager::Instance;
    game.P_Then.mTrophy = std::max(game.P_Then.mTrophy, 7.0f);
    menus.SetMenuIndex(name == "win" ? UIManager::EnumMenu::Win : UIManager::EnumMenu::Failed);
    Steps(engine, 1.2); // the result has come in and the trophies are being counted
    return true;
}
