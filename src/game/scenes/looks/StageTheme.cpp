/*
 * Keeps a fixed table of stage looks and picks one by row. A row's index in the table is its stage
 * row, counted from 0, so reordering entries changes which stage gets which look. CurrentRow works
 * out a row from the stage dates and the saved trophies, and ForRow turns a row into a theme,
 * clamping it so that callers need no range check of their own.
 */
#include "game/scenes/looks/StageTheme.h"

#include "game/data/OnceData.h"
#include "game/screens/UIGameStart.h"

#include <algorithm>
#include <array>

namespace {

using S = StageTheme::Scenery;

// Splits 0xRRGGBB into its three bytes and scales each from 0..255 to 0..1, with alpha fixed at 1.
// For 0x89cff0 the bytes are 137, 207 and 240, which give about 0.54, 0.81 and 0.94.
constexpr glm::vec4 ThemeRgb(int hex) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, 1.0f};
}

// Daylight, as the board had it before stages had their own looks.
constexpr glm::vec4 kSun = ThemeRgb(0xfff7e6);
// Several rows share these daylight values, so a change here shifts all of those stages at once.
constexpr glm::vec4 kAmbSky = ThemeRgb(0x9ea8bd);
constexpr glm::vec4 kAmbGround = ThemeRgb(0x6b665c);

// Colours follow the ladder cards' pictures (stage_N). Lawns stay mid-bright and unsaturated
// enough that every camp colour reads on them.
const std::array<StageTheme, 13> kThemes{{
    {S::Backyard, ThemeRgb(0x89cff0), ThemeRgb(0x78cc57), ThemeRgb(0x67b84a), ThemeRgb(0x8a5a30), ThemeRgb(0x5fae45),
     ThemeRgb(0xf5faeb), kSun, kAmbSky, kAmbGround},
    {S::Sandpit, ThemeRgb(0x9ad8f5), ThemeRgb(0xe8c98a), ThemeRgb(0xdab978), ThemeRgb(0xb07438), ThemeRgb(0xf2dca6),
     ThemeRgb(0xfffbef), kSun, kAmbSky, kAmbGround},
    {S::Meadow, ThemeRgb(0x8fd3f7), ThemeRgb(0x86d260), ThemeRgb(0x74c052), ThemeRgb(0x5a8a34), ThemeRgb(0x9bd76a),
     ThemeRgb(0xf5faeb), kSun, kAmbSky, kAmbGround},
    {S::River, ThemeRgb(0x89cff0), ThemeRgb(0x72c458), ThemeRgb(0x62b24c), ThemeRgb(0x9a6a3a), ThemeRgb(0x3fa9f5),
     ThemeRgb(0xf5faeb), kSun, kAmbSky, kAmbGround},
    {S::Glasshouse, ThemeRgb(0xcdeef0), ThemeRgb(0x7fcf77), ThemeRgb(0x6dbd66), ThemeRgb(0x8c9aa0), ThemeRgb(0xd9dcd2),
     ThemeRgb(0xf5faeb), kSun, kAmbSky, kAmbGround},
    {S::TimberYard, ThemeRgb(0xa9d8f0), ThemeRgb(0xcfa56d), ThemeRgb(0xbd935e), ThemeRgb(0x6b4424), ThemeRgb(0xa8875c),
     ThemeRgb(0xfff4e0), kSun, kAmbSky, kAmbGround},
    {S::Desert, ThemeRgb(0xf7c873), ThemeRgb(0xe8b36a), ThemeRgb(0xd8a15c), ThemeRgb(0x9b5f2c), ThemeRgb(0xf0c27d),
     ThemeRgb(0xfff4e0), ThemeRgb(0xfff0d0), ThemeRgb(0xb0a090), ThemeRgb(0x7a6040)},
    {S::FrozenLake, ThemeRgb(0xcfe8f7), ThemeRgb(0xbfe3f2), ThemeRgb(0xaed6ea), ThemeRgb(0x7aa7c2), ThemeRgb(0xf4f8fc),
     ThemeRgb(0x5f8fb0), kSun, ThemeRgb(0xa8b8d0), ThemeRgb(0x7888a0)},
    {S::Market, ThemeRgb(0x5b4a8a), ThemeRgb(0xc9a77e), ThemeRgb(0xb99770), ThemeRgb(0x6a3a2a), ThemeRgb(0x8a6a56),
     ThemeRgb(0xfff4e0), ThemeRgb(0xffd9a8), ThemeRgb(0x8a80b0), ThemeRgb(0x604850)},
    {S::Ridge, ThemeRgb(0x6a7588), ThemeRgb(0x8fae78), ThemeRgb(0x7f9e6b), ThemeRgb(0x4e5560), ThemeRgb(0x7c8490),
     ThemeRgb(0xf5faeb), ThemeRgb(0xe8ecf5), ThemeRgb(0x8a94a8), ThemeRgb(0x585c64)},
    {S::Cavern, ThemeRgb(0x2a2448), ThemeRgb(0xa49fb0), ThemeRgb(0x9893a5), ThemeRgb(0x3c3466), ThemeRgb(0x3e3564),
     ThemeRgb(0xf0f0ff), ThemeRgb(0xe8ecff), ThemeRgb(0xa8a4b8), ThemeRgb(0x5c5870)},
    {S::SkyFortress, ThemeRgb(0x7cc4f5), ThemeRgb(0x9ccf8a), ThemeRgb(0x8cbf7c), ThemeRgb(0x8a8f9c), ThemeRgb(0xa9dcfa),
     ThemeRgb(0xf5faeb), kSun, ThemeRgb(0xa8b8d8), ThemeRgb(0x8890a0)},
    {S::Hall, ThemeRgb(0x4a2a3a), ThemeRgb(0xe8dcc8), ThemeRgb(0xdccfb8), ThemeRgb(0x8a2030), ThemeRgb(0xa8242e),
     ThemeRgb(0xb08a2a), ThemeRgb(0xfff0d8), ThemeRgb(0xb09898), ThemeRgb(0x705050)},
}};

} // namespace

const StageTheme& StageTheme::ForRow(int row) {
    // With 13 rows, -1 gives row 0 and 20 gives row 12. The reference points into the static
    // table, so it stays valid after the call.
    return kThemes[static_cast<size_t>(std::clamp(row, 0, RowCount() - 1))];
}

int StageTheme::RowCount() {
    return static_cast<int>(kThemes.size());
}

int StageTheme::CurrentRow() {
    const OnceData& data = OnceData::Instance();
    // Without stage dates there is no ladder to measure the trophies against, so the first row is
    // used and TrophyLevel is not called.
    if (data._StageDates.empty()) return 0;
    return UIGameStart::TrophyLevel(data._StageDates, data._SaveData.mTrophy, nullptr);
}
