#pragma once
#include <glm/vec3.hpp>

// Where the soldiers of a starting army stand, by their index in the army: rows of `perRow`, odd
// rows shifted half a column to the right.
class Formation {
public:
    // Start-screen line-up: offset from the display spot. Spacing 1 (1.2 when big), row 0 at z = -4.
    static glm::vec3 LineUpOffset(int index, int perRow, bool big);
    // Where a line-up soldier standing at `position` goes on the board when the match starts:
    // row 0 at z = 5 - mapHight + offset z, on the ground.
    static glm::vec3 LineUpToBoard(const glm::vec3& position, const glm::vec3& displaySpot, float mapHight);
    // Opponent soldier: on the ground from the opponent's end zone toward the middle.
    static glm::vec3 OpponentPosition(int index, int perRow, float mapHight);
};
