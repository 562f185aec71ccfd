#pragma once

namespace bb {
class Engine;
}
class GameManager;
struct StageTheme;

// What the cameras see the scene in: the sun, the two cameras of the match controller (placed and
// given their Camera) and the start screen's display die (placed and dressed).
//  - Board camera: behind and above the player's end, looking down the board toward +z, framing
//    both towers. The wall's end-of-match moves place it relative to the same frame (a root
//    object), so they land behind the wall at either end.
//  - Menu camera: before the start-screen line-up on `starLandTrans`, which faces it.
class StageLook {
public:
    // The controller's cameras, `starLandTrans` and `_MenuDiceObj` must be set.
    static void Build(bb::Engine& engine, GameManager& game);
    // The stage's light and the board camera's clear colour.
    static void ApplyTheme(bb::Engine& engine, GameManager& game, const StageTheme& theme);

    // Steep enough that the wall hides only a narrow strip behind it, wide enough that a portrait
    // screen shows both towers and the near end's full width.
    static constexpr float kBoardCameraHeight = 17.0f;
    static constexpr float kBoardCameraBack = 15.5f; // behind the board's centre, along -z
    static constexpr float kBoardCameraPitch = 50.0f;
    static constexpr float kBoardCameraFov = 64.0f;
    // The portrait window the cameras are framed for (width / height).
    static constexpr float kReferenceAspect = 720.0f / 1280.0f;
};
