#pragma once
#include "game/screens/UIManager.h"

#include <functional>
#include <string>
#include <vector>

namespace bb {
class Engine;
class GameObject;
} // namespace bb

// Brings a booted game from its start screen into a prepared state of one screen, for looking at it
// and for screenshots: the buttons are pressed with taps as a player would, the match is played by
// the player bot. Steps the engine itself, between steps only.
class ScreenShow {
public:
    // One row a screen that can be prepared: its --show name and the set-up from the start screen
    // (after the banner has come in). A new screen is a row here.
    struct Screen {
        const char* name;
        std::function<void(bb::Engine&)> prepare;
    };
    static const std::vector<Screen>& Screens();
    // The names of the rows, in order: start, giants, upgrade, unlock, pairing, match, tutorial, win, loss,
    // shop, settings, about.
    static const std::vector<std::string>& Names();
    static bool Known(const std::string& name);
    // Returns false (and does nothing) for an unknown name or when the game is not at its start
    // screen. The record is played with as it is: a caller keeps the player's progress out of it.
    static bool Prepare(bb::Engine& engine, const std::string& name);

private:
    static void Tap(bb::Engine& engine, const bb::GameObject* widget);
    static void Steps(bb::Engine& engine, double seconds);
    // Taps the start screen's button and waits for its panel to come in.
    static void Open(bb::Engine& engine, const char* button);
    // Presses start with the player bot in the scene and the tutorial skipped.
    static void StartMatch(bb::Engine& engine);
    static void ToResult(bb::Engine& engine, UIManager::EnumMenu result);
};
