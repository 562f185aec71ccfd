#pragma once
#include "game/units/EnemyManager.h"

#include <string>
#include <vector>

namespace bb {
class Engine;
}

// The skin table and its accessories, read from scene configuration. Each skin gets a material of
// its own; the accessories are registered as templates whose renderers share one material per colour.
class SkinTable {
public:
    static constexpr const char* kPath = "Brawlbox/Scene/Skins";

    // Parses the table at `path`, registers every accessory template it describes and returns the
    // records in file order (EnemyManager sorts them). Throws bb::ResourceError for a missing file and
    // std::invalid_argument naming the entry for a malformed one.
    static std::vector<EnemySprit> Load(bb::Engine& engine, const std::string& path = kPath);
};
