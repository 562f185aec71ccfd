#pragma once
#include "app/CommandLine.h"

#include <string>

namespace bb {
class Engine;
class PointerInput;
} // namespace bb

// What the command line asks of a running game beyond booting it: a quick match or a prepared
// screen (--show) as soon as the start screen is up, and the player bot in every game scene. Called between engine
// steps, never inside one, so it may create objects and switch menus freely.
class GameSession {
public:
    // `pointer` is the channel the UI listens to; the bot's finger goes there (null: straight to
    // the UI system).
    GameSession(bb::Engine& engine, const AppOptions& options, bb::PointerInput* pointer);

    void AfterStep();

    bool QuickMatchStarted() const { return quickStarted_; }
    // "scene=... steps=... menu=... gold=... trophies=... level=...": what tests and scripts read.
    static std::string StatusLine(bb::Engine& engine);
    // The current scene's match has ended: the wall stands in an end zone and paused the game.
    static bool MatchOver();

private:
    bb::Engine& engine_;
    const AppOptions& options_;
    bb::PointerInput* pointer_;
    bool quickStarted_ = false;
    bool showPrepared_ = false;
    // The scene load the live bot was made in; a reload ends the bot with the scene.
    int botLoad_ = -1;
};
