#include "game/match/LineUpStand.h"

#include <algorithm>
#include <cmath>

namespace {
// Shoulder to shoulder with a little air, for the display scales (1.2, giants 1.75).
float Spacing(bool big) {
    return big ? 1.0f : 0.72f;
}

int Capacity(int tier, float spacing) {
    return static_cast<int>(LineUpStand::RowWidth(tier) / spacing) + 1;
}

int RowCount(int row, int count, int rows) {
    // The rows share the army evenly; the further rows take the odd ones.
    return count / rows + (row >= rows - count % rows ? 1 : 0);
}
} // namespace

float LineUpStand::RowWidth(int tier) {
    return 5.0f + 0.55f * static_cast<float>(tier);
}

int LineUpStand::Rows(int count, bool big) {
    int room = 0;
    for (int rows = 1; rows <= kTiers; ++rows) {
        room += Capacity(rows - 1, Spacing(big));
        if (room >= count) return rows;
    }
    return kTiers;
}

glm::vec3 LineUpStand::Offset(int index, int count, bool big) {
    const int rows = Rows(count, big);
    int row = 0, first = 0;
    while (row < rows - 1 && index >= first + RowCount(row, count, rows)) {
        first += RowCount(row, count, rows);
        ++row;
    }
    const int n = RowCount(row, count, rows);
    // A large army stands closer: the row keeps to its width.
    const float spacing = n > 1 ? std::min(Spacing(big), RowWidth(row) / static_cast<float>(n - 1)) : 0.0f;
    // Every other row half a place aside, so the faces behind show between the heads in front.
    const float stagger = rows > 1 ? (row % 2 == 0 ? -0.25f : 0.25f) * spacing : 0.0f;
    const float x =
        kCentreX + stagger + spacing * (static_cast<float>(index - first) - 0.5f * static_cast<float>(n - 1));
    return {x, TierTop(row), TierZ(row)};
}

LineUpStand::Framing LineUpStand::Frame(int count, bool big) {
    struct Shot {
        float distance; // from the target along the view
        float height;   // of the target
    };
    // By tiers used (1 to 5): found by projecting every army of the upgrade table into the band
    // between the name field and the upgrade cards.
    static constexpr Shot kSoldiers[kTiers] = {
        {14.0f, 1.85f}, {14.5f, 2.3f}, {15.75f, 2.3f}, {15.75f, 2.35f}, {16.5f, 2.5f}};
    static constexpr Shot kGiants[kTiers] = {
        {15.75f, 1.95f}, {16.5f, 2.4f}, {16.5f, 2.4f}, {16.75f, 2.75f}, {19.0f, 3.1f}};
    const int rows = Rows(count, big); // 1 to kTiers
    const Shot shot = (big ? kGiants : kSoldiers)[rows - 1];
    const float pitch = kPitchDegrees * 3.14159265f / 180.0f;
    const glm::vec3 target(0.0f, shot.height, -2.5f);
    const glm::vec3 view(0.0f, -std::sin(pitch), std::cos(pitch));
    return {target - view * shot.distance, target};
}
