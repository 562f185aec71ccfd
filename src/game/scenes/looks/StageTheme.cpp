#include "game/scenes/looks/StageTheme.h"

#include "game/data/OnceData.h"
#include "game/screens/UIGameStart.h"

#include <algorithm>
#include <array>

namespace {

using S = StageTheme::Scenery;

constexpr glm::vec4 C(int hex) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, 1.0f};
}

// Daylight, as the board had it before stages had their own looks.
constexpr glm::vec4 kSun = C(0xfff7e6);
constexpr glm::vec4 kAmbSky = C(0x9ea8bd);
constexpr glm::vec4 kAmbGround = C(0x6b665c);

// Colours follow the ladder cards' pictures (stage_N). Lawns stay mid-bright and unsaturated
// enough that every camp colour reads on them.
const std::array<StageTheme, 13> kThemes{{
    {S::Backyard, C(0x89cff0), C(0x78cc57), C(0x67b84a), C(0x8a5a30), C(0x5fae45), C(0xf5faeb), kSun, kAmbSky,
     kAmbGround},
    {S::Sandpit, C(0x9ad8f5), C(0xe8c98a), C(0xdab978), C(0xb07438), C(0xf2dca6), C(0xfffbef), kSun, kAmbSky,
     kAmbGround},
    {S::Meadow, C(0x8fd3f7), C(0x86d260), C(0x74c052), C(0x5a8a34), C(0x9bd76a), C(0xf5faeb), kSun, kAmbSky,
     kAmbGround},
    {S::River, C(0x89cff0), C(0x72c458), C(0x62b24c), C(0x9a6a3a), C(0x3fa9f5), C(0xf5faeb), kSun, kAmbSky, kAmbGround},
    {S::Glasshouse, C(0xcdeef0), C(0x7fcf77), C(0x6dbd66), C(0x8c9aa0), C(0xd9dcd2), C(0xf5faeb), kSun, kAmbSky,
     kAmbGround},
    {S::TimberYard, C(0xa9d8f0), C(0xcfa56d), C(0xbd935e), C(0x6b4424), C(0xa8875c), C(0xfff4e0), kSun, kAmbSky,
     kAmbGround},
    {S::Desert, C(0xf7c873), C(0xe8b36a), C(0xd8a15c), C(0x9b5f2c), C(0xf0c27d), C(0xfff4e0), C(0xfff0d0), C(0xb0a090),
     C(0x7a6040)},
    {S::FrozenLake, C(0xcfe8f7), C(0xbfe3f2), C(0xaed6ea), C(0x7aa7c2), C(0xf4f8fc), C(0x5f8fb0), kSun, C(0xa8b8d0),
     C(0x7888a0)},
    {S::Market, C(0x5b4a8a), C(0xc9a77e), C(0xb99770), C(0x6a3a2a), C(0x8a6a56), C(0xfff4e0), C(0xffd9a8), C(0x8a80b0),
     C(0x604850)},
    {S::Ridge, C(0x6a7588), C(0x8fae78), C(0x7f9e6b), C(0x4e5560), C(0x7c8490), C(0xf5faeb), C(0xe8ecf5), C(0x8a94a8),
     C(0x585c64)},
    {S::Cavern, C(0x2a2448), C(0xa49fb0), C(0x9893a5), C(0x3c3466), C(0x3e3564), C(0xf0f0ff), C(0xe8ecff), C(0xa8a4b8),
     C(0x5c5870)},
    {S::SkyFortress, C(0x7cc4f5), C(0x9ccf8a), C(0x8cbf7c), C(0x8a8f9c), C(0xa9dcfa), C(0xf5faeb), kSun, C(0xa8b8d8),
     C(0x8890a0)},
    {S::Hall, C(0x4a2a3a), C(0xe8dcc8), C(0xdccfb8), C(0x8a2030), C(0xa8242e), C(0xb08a2a), C(0xfff0d8), C(0xb09898),
     C(0x705050)},
}};

} // namespace

const StageTheme& StageTheme::ForRow(int row) {
    return kThemes[static_cast<size_t>(std::clamp(row, 0, RowCount() - 1))];
}

int StageTheme::RowCount() {
    return static_cast<int>(kThemes.size());
}

int StageTheme::CurrentRow() {
    const OnceData& data = OnceData::Instance();
    if (data._StageDates.empty()) return 0;
    return UIGameStart::TrophyLevel(data._StageDates, data._SaveData.mTrophy, nullptr);
}
