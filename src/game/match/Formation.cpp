/*
 * Computes grid positions for both starting armies from index and row length; perRow must not be
 * zero.
 */
#include "game/match/Formation.h"

namespace {
// Columns are centred on 3 whatever the row length: seven soldiers span -3..3.
float ColumnX(int column, int row) {
    // Column 0 stands at -3 in even rows, at -2.5 in odd ones.
    return static_cast<float>(column) - (row % 2 == 0 ? 3.0f : 2.5f);
}
} // namespace

glm::vec3 Formation::LineUpOffset(int index, int perRow, bool big) {
    const int row = index / perRow;
    const int column = index % perRow;
    const float f = big ? 1.2f : 1.0f;
    return {f * ColumnX(column, row), 1.0f, f * static_cast<float>(row) - 4.0f};
}

glm::vec3 Formation::LineUpToBoard(const glm::vec3& position, const glm::vec3& displaySpot, float mapHight) {
    // With mapHight 10, row 0 lands at z = -9, mirroring the opponent's first row at 9.
    return position - displaySpot + glm::vec3(0.0f, -1.0f, 5.0f - mapHight);
}

glm::vec3 Formation::OpponentPosition(int index, int perRow, float mapHight) {
    const int row = index / perRow;
    const int column = index % perRow;
    return {ColumnX(column, row), 0.0f, (mapHight - 1.0f) - static_cast<float>(row)};
}
