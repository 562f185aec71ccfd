#pragma once
#include <glm/vec4.hpp>

// The colours of the game's look, in one place so the board, its props and the tests that read
// the picture agree. Camp colours are not here: they come from the skins (GetPlayerColor).
struct LookPalette {
    static constexpr glm::vec4 kMenuSky{0.98f, 0.86f, 0.62f, 1.0f};
    // The wall: warm brick under a slate cap, apart from the lawn, the faces and the camp colours.
    static constexpr glm::vec4 kWallBrick{0.86f, 0.46f, 0.22f, 1.0f};
    static constexpr glm::vec4 kWallMortar{0.70f, 0.34f, 0.16f, 1.0f};
    static constexpr glm::vec4 kWallCap{0.52f, 0.53f, 0.60f, 1.0f};
    static constexpr glm::vec4 kStone{0.62f, 0.64f, 0.70f, 1.0f};
    static constexpr glm::vec4 kStoneDark{0.42f, 0.44f, 0.50f, 1.0f};
    static constexpr glm::vec4 kStand{0.98f, 0.93f, 0.80f, 1.0f};
    static constexpr glm::vec4 kStandRim{0.90f, 0.62f, 0.36f, 1.0f};
    static constexpr glm::vec4 kFace{1.00f, 0.84f, 0.68f, 1.0f};
    static constexpr glm::vec4 kInk{0.10f, 0.10f, 0.14f, 1.0f};
    static constexpr glm::vec4 kTrousers{0.24f, 0.26f, 0.34f, 1.0f};
    static constexpr glm::vec4 kPip{0.99f, 0.99f, 0.97f, 1.0f};
    static constexpr glm::vec4 kGlass{0.72f, 0.92f, 1.00f, 0.42f};
    static constexpr glm::vec4 kGlassEdge{0.92f, 0.98f, 1.00f, 0.85f};
    static constexpr glm::vec4 kWood{0.72f, 0.47f, 0.24f, 1.0f};
    static constexpr glm::vec4 kWoodDark{0.50f, 0.30f, 0.14f, 1.0f};
    static constexpr glm::vec4 kPadBase{0.97f, 0.97f, 0.95f, 1.0f};
    static constexpr glm::vec4 kDouble{1.00f, 0.86f, 0.18f, 1.0f};
    static constexpr glm::vec4 kBig{1.00f, 0.50f, 0.16f, 1.0f};
};
