#include "harness/ScreenShow.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/match/PlayerBot.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIReady.h"
#include "harness/Scenarios.h"

#include <algorithm>

namespace {
// From the start button until the pairing screen has released the pause.
constexpr double kReleased = 3.1;

bool TutorialHandedOver() {
    const UIReady* screen = UIReady::Instance;
    return !screen || !screen->_HelpCloseButton || screen->_HelpCloseButton->gameObject().ActiveInHierarchy();
}
} // namespace

const std::vector<ScreenShow::Screen>& ScreenShow::Screens() {
    static const std::vector<Screen> screens = {
        {"start", [](bb::Engine&) {}},
        {"giants",
         [](bb::Engine& e) {
             Tap(e, UIManager::Instance->menuStar->FindChild("BigEnemy"));
             Steps(e, 2.0); // the video has rewarded and the line-up stands big
         }},
        {"upgrade",
         [](bb::Engine& e) {
             // An army step bought: the celebration under way.
             OnceData& data = OnceData::Instance();
             ReqData& record = data._SaveData;
             record.mGold = std::max(record.mGold, data._enemyUpdates[record.myStarNumLv].Nmoney + 60);
             Tap(e, UIManager::Instance->menuStar->FindChild("EnemyNum"));
             Steps(e, 0.22);
         }},
        {"unlock",
         [](bb::Engine& e) {
             // The shop opened on a skin the trophies have just unlocked, its celebration under way.
             OnceData& data = OnceData::Instance();
             ReqData& record = data._SaveData;
             for (int i = 0; i < static_cast<int>(data._shopDate.size()) && i < ReqData::kShopItems; ++i)
                 if (record.ArrShopEnemy[i] == 0) {
                     record.mTrophy = std::max(record.mTrophy, static_cast<double>(data._shopDate[i].Trophy));
                     break;
                 }
             Tap(e, UIManager::Instance->menuStar->FindChild("Shop"));
             Steps(e, 0.55);
         }},
        {"pairing",
         [](bb::Engine& e) {
             StartMatch(e);
             Steps(e, 1.7); // the opponent's name and trophies are rolling
         }},
        {"match",
         [](bb::Engine& e) {
             StartMatch(e);
             Steps(e, kReleased);
             Steps(e, 9);
         }},
        {"tutorial",
         [](bb::Engine& e) {
             // A first match with the aid: from its first demonstration until the close button is
             // offered (a record past the tutorial shows its match instead).
             Tap(e, UIManager::Instance->menuStar->FindChild("Start"));
             Steps(e, kReleased);
             for (int i = 0; i < 1500 && !TutorialHandedOver(); ++i)
                 e.StepHeadless();
             Steps(e, 0.6);
         }},
        {"win", [](bb::Engine& e) { ToResult(e, UIManager::EnumMenu::Win); }},
        {"loss", [](bb::Engine& e) { ToResult(e, UIManager::EnumMenu::Failed); }},
        {"shop", [](bb::Engine& e) { Open(e, "Shop"); }},
        {"settings", [](bb::Engine& e) { Open(e, "Settings"); }},
        {"about",
         [](bb::Engine& e) {
             for (int i = 0; i < 9; ++i) {
                 Tap(e, UIManager::Instance->menuStar->FindChild("AboutTap"));
                 Steps(e, 0.1);
             }
             Steps(e, 0.5);
         }},
    };
    return screens;
}

const std::vector<std::string>& ScreenShow::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Screen& screen : Screens())
            out.emplace_back(screen.name);
        return out;
    }();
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

void ScreenShow::Open(bb::Engine& engine, const char* button) {
    Tap(engine, UIManager::Instance->menuStar->FindChild(button));
    Steps(engine, 0.8);
}

void ScreenShow::StartMatch(bb::Engine& engine) {
    // The match states skip the tutorial; the record is the caller's to keep out of harm.
    ReqData& record = OnceData::Instance()._SaveData;
    record.Level = std::max(record.Level, 3);
    engine.CreateObject("PlayerBot")->AddComponent<PlayerBot>();
    Tap(engine, UIManager::Instance->menuStar->FindChild("Start"));
}

void ScreenShow::ToResult(bb::Engine& engine, UIManager::EnumMenu result) {
    StartMatch(engine);
    Steps(engine, kReleased);
    GameManager& game = *GameManager::Instance;
    game.P_Then.mTrophy = std::max(game.P_Then.mTrophy, 7.0f);
    UIManager::Instance->SetMenuIndex(result);
    Steps(engine, 1.2); // the result has come in and the trophies are being counted
}

bool ScreenShow::Prepare(bb::Engine& engine, const std::string& name) {
    if (!Known(name) || !Scenarios::AtStartScreen()) return false;
    // The banner has come in by then.
    Steps(engine, 1.5);
    for (const Screen& screen : Screens())
        if (screen.name == name) screen.prepare(engine);
    return true;
}
