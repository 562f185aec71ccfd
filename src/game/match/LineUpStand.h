#pragma once
#include <glm/vec3.hpp>

// The start screen's display of the player's army: rows on the tiers of a stand that rise away from
// the menu camera, left of the display die, closer together when the army is large, so every army
// the upgrade table allows (and giants) stands whole and apart in the view. Only the display: the
// match sets the army out in its board formation by index, whatever the display did.
class LineUpStand {
public:
    static constexpr int kTiers = 5;
    // Row 0 (the front tier) from the display spot; each tier a step back and up.
    static constexpr float kFrontZ = -4.8f;
    static constexpr float kTierDepth = 1.05f;
    static constexpr float kTierRise = 0.42f;
    // The front tier's top, where the board formation's line-up stood.
    static constexpr float kFrontTop = 1.0f;

    static float TierZ(int tier) { return kFrontZ + kTierDepth * static_cast<float>(tier); }
    static float TierTop(int tier) { return kFrontTop + kTierRise * static_cast<float>(tier); }
    // How wide a row's soldiers may spread at a tier (further back the view is wider), and where the
    // rows are centred across.
    static float RowWidth(int tier);
    static constexpr float kCentreX = -0.95f;

    // How many tiers an army of `count` uses.
    static int Rows(int count, bool big);
    // Where soldier `index` of `count` stands, from the display spot (on its tier's top).
    static glm::vec3 Offset(int index, int count, bool big);

    // The menu camera's framing of that army, from the display spot: the same slight look down,
    // further back and higher the more tiers (and the taller giants) it has to take in.
    struct Framing {
        glm::vec3 eye;
        glm::vec3 target;
    };
    static Framing Frame(int count, bool big);
    static constexpr float kPitchDegrees = 14.0f;
};
