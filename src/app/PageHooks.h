#pragma once

namespace bb {
class Engine;
class UiSystem;
} // namespace bb

// What a browser page's script may ask the running game (the web tests do, to find where to touch
// and to read the outcome): brawlbox_status() gives GameSession's status line, brawlbox_locate(name)
// the screen rectangle of the shown object of that name ("x y width height" in drawable pixels,
// empty when none is shown). Exported from the web build only; natively nothing calls them.
namespace PageHooks {
void Attach(bb::Engine& engine, bb::UiSystem& ui);
void Detach();
} // namespace PageHooks
