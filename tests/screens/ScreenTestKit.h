#pragma once
// The game scene with its screens on a fresh headless engine, a record of our choosing, an ad SDK
// stand-in that behaves as a test asks, and taps at the widgets' screen rectangles.
#include "../support/TempFiles.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/scenes/GameBoot.h"
#include "game/scenes/ScreenLayouts.h"
#include "game/screens/AdOverlay.h"
#include "game/screens/UIManager.h"
#include "game/services/AdEventQueue.h"
#include "harness/Scenarios.h"
#include "sdk/ads/AdSdk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace screens_test {

namespace fs = std::filesystem;

inline const fs::path kBuiltAssets = BRAWLBOX_ASSETS_DIR;

using testsupport::TempDir;

// The built assets with the tables copied, so a test can replace one.
struct AssetsWithTables {
    TempDir dir;
    AssetsWithTables() {
        fs::create_directories(dir.path / "Brawlbox");
        for (const auto& entry : fs::directory_iterator(kBuiltAssets / "Brawlbox")) {
            const fs::path to = dir.path / "Brawlbox" / entry.path().filename();
            if (entry.path().filename() == "Config")
                fs::copy(entry.path(), to, fs::copy_options::recursive);
            else
                fs::create_directory_symlink(entry.path(), to);
        }
    }
    void SetTable(const std::string& name, const std::string& text) const {
        std::ofstream(dir.path / "Brawlbox/Config" / (name + ".json"), std::ios::binary) << text;
    }
    const fs::path& Root() const { return dir.path; }
};

// What the ad SDK does in a test: every video fills, plays a second and rewards, unless told.
inline bb::sdk::AdSdkSettings QuickAds() {
    bb::sdk::AdSdkSettings s;
    s.fillRate = 1;
    s.loadFailRate = 0;
    s.playFailRate = 0;
    s.closeEarlyRate = 0;
    s.clickRate = 0;
    s.latencyMin = 0.1;
    s.latencyMax = 0.2;
    s.initLatency = 0.1;
    s.videoLength = 1.0;
    s.interstitialLength = 1.0;
    s.bannerRefresh = 0;
    return s;
}

// The record a first start writes.
inline ReqData FirstRun() {
    ReqData r;
    r.myPlayerName = "Player";
    r.ArrShopEnemy[0] = 3;
    return r;
}

struct BootOptions {
    fs::path assets = kBuiltAssets;
    std::optional<ReqData> record = std::nullopt; // stored before the scene loads; none: the first start
    bool chinese = false;
    uint64_t seed = 1;
    bb::sdk::AdSdkSettings ads = QuickAds();
    glm::vec2 screen{720, 1280};
    std::map<std::string, std::string> prefs = {}; // other preferences stored before the scene loads
};

class ScreenTest : public ::testing::Test {
protected:
    std::unique_ptr<bb::Engine> engine;
    bb::UiSystem* ui = nullptr;

    void Boot(const BootOptions& o = {}) {
        ui = nullptr;
        engine.reset(); // one world at a time: the newest live engine is the current one
        engine = Scenarios::NewEngine(o.assets, {}, o.seed);
        if (o.record) engine->prefs().SetString("BrawlboxSave", o.record->ToJson());
        for (const auto& [key, value] : o.prefs)
            engine->prefs().SetString(key, value);
        AdEventQueue::Of(*engine);
        engine->AddSystem<bb::sdk::AdSdk>(o.ads, o.seed, [e = engine.get()] { return e->HostTime(); });
        ScreenLayouts::EnsureUi(*engine);
        ui = engine->GetSystem<bb::UiSystem>();
        ui->SetScreenSize(o.screen);
        GameBoot::RegisterScenes(*engine, SceneOptions{o.chinese});
        engine->scenes().LoadScene("BrawlboxScene");
        Step();
        ASSERT_TRUE(Scenarios::AtStartScreen());
    }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->StepHeadless();
    }
    void StepSeconds(double s) { Step(static_cast<int>(s / bb::Engine::kFixedStep + 0.5)); }
    // Steps until `done` holds; false when it did not within maxSteps.
    bool StepUntil(const std::function<bool()>& done, int maxSteps = 5000) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // A finger's tap at the middle of the widget's screen rectangle, handled in the next frame.
    void Tap(const bb::GameObject* widget) {
        ASSERT_NE(widget, nullptr);
        ui->Tap(ui->ScreenRect(*widget).Center());
        Step();
    }
    void Tap(const bb::Component* widget) {
        ASSERT_NE(widget, nullptr);
        Tap(&widget->gameObject());
    }

    GameManager& Game() { return *GameManager::Instance; }
    UIManager& Menus() { return *UIManager::Instance; }
    ReqData& Record() { return OnceData::Instance()._SaveData; }
    // The record as stored in the preferences now.
    ReqData Saved() {
        auto r = ReqData::FromJson(engine->prefs().GetString("BrawlboxSave"));
        EXPECT_TRUE(r.has_value());
        return r.value_or(ReqData{});
    }
    uint64_t Sounds() const { return engine->GetSystem<bb::AudioSystem>()->OneShotCount(); }
    bb::sdk::AdSdk& Ads() { return *engine->GetSystem<bb::sdk::AdSdk>(); }
    bool AdCovering() const {
        auto* overlay = engine->FindComponent<AdOverlay>();
        return overlay && overlay->Covering();
    }

    static bb::GameObject* At(bb::GameObject* node, std::initializer_list<int> path) {
        for (int i : path)
            node = node ? node->Child(i) : nullptr;
        return node;
    }
    static std::string TextOf(const bb::GameObject* node) {
        const auto* t = node ? node->GetComponent<bb::Text>() : nullptr;
        return t ? t->GetText() : "<no text>";
    }
    static std::string SpriteOf(const bb::GameObject* node) {
        const auto* i = node ? node->GetComponent<bb::Image>() : nullptr;
        return i && i->GetSprite() ? i->GetSprite()->texture : "";
    }
    static bool Shown(const bb::GameObject* node) { return node && node->ActiveInHierarchy(); }
};

} // namespace screens_test
