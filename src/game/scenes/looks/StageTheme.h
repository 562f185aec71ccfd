#pragma once
#include <glm/vec4.hpp>

// The look of one stage of the trophy ladder, as its ladder card promises: the board's ground, the
// land around it and what stands at its sides. The board stays a board (stripes, chalk, camp end
// zones) on every stage, only in the stage's colours.
struct StageTheme {
    enum class Scenery {
        Backyard,
        Sandpit,
        Meadow,
        River,
        Glasshouse,
        TimberYard,
        Desert,
        FrozenLake,
        Market,
        Ridge,
        Cavern,
        SkyFortress,
        Hall
    };

    Scenery scenery = Scenery::Backyard;
    glm::vec4 sky;       // the camera's clear colour
    glm::vec4 lawnLight; // the board's two stripes
    glm::vec4 lawnDark;
    glm::vec4 boardSide; // the board's edge
    glm::vec4 surround;  // the land around the board
    glm::vec4 chalk;     // lines on the board
    glm::vec4 sunColour; // light and ambient, so dusk and caverns read as such
    glm::vec4 ambientSky;
    glm::vec4 ambientGround;

    // The theme of a stage row (clamped to the ladder's rows).
    static const StageTheme& ForRow(int row);
    static int RowCount();
    // The row the saved trophies choose, as the start screen's ladder shows it.
    static int CurrentRow();
};
