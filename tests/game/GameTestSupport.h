#pragma once
// Shared helpers of the game tests: temp folders, assets copies with replaced tables, and a
// fresh engine with the game scene loaded.
#include "../support/TempFiles.h"
#include "engine/core/Engine.h"
#include "game/scenes/GameBoot.h"
#include "harness/Scenarios.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

inline const fs::path kShippedAssets = BRAWLBOX_ASSETS_DIR;

using testsupport::TempDir;

using testsupport::ReadFile;

inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A copy of the shipped Config tables, to replace some of them.
struct AssetsCopy {
    TempDir dir;
    AssetsCopy() {
        fs::create_directories(dir.path / "Brawlbox");
        fs::copy(kShippedAssets / "Brawlbox/Config", dir.path / "Brawlbox/Config", fs::copy_options::recursive);
        fs::copy(kShippedAssets / "Brawlbox/Scene", dir.path / "Brawlbox/Scene", fs::copy_options::recursive);
    }
    void SetTable(const std::string& name, const std::string& text) const {
        WriteFile(dir.path / "Brawlbox/Config" / (name + ".json"), text);
    }
    const fs::path& Root() const { return dir.path; }
};

// Collects log lines by level.
struct LogCapture {
    std::vector<std::string> warnings, errors;
    explicit LogCapture(bb::Engine& engine) {
        engine.log().SetSink([this](bb::LogLevel level, std::string_view line) {
            if (level == bb::LogLevel::Warning) warnings.emplace_back(line);
            if (level == bb::LogLevel::Error) errors.emplace_back(line);
        });
    }
};

// The game scene loaded directly (no splash), first activations not yet run.
inline void LoadGameScene(bb::Engine& engine, const SceneOptions& options = {}) {
    GameBoot::RegisterScenes(engine, options);
    engine.scenes().LoadScene("BrawlboxScene");
}

} // namespace testing_support
