#pragma once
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
    // start, pairing, match, win, loss, shop, settings, about.
    static const std::vector<std::string>& Names();
    static bool Known(const std::string& name);
    // Returns false (and does nothing) for an unknown name or when the game is not at its start
    // screen. The record is played with as it is: a caller keeps the player's progress out of it.
    static bool Prepare(bb::Engine& engine, const std::string& name);

private:
    static void Tap(bb::Engine& engine, const bb::GameObject* widget);
    static void Steps(bb::Engine& engine, double seconds);
};
