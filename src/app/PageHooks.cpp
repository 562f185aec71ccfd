/*
 * Answers a page script from two borrowed pointers, which Attach sets and Detach clears; while
 * they are null both exports return an empty string. The exports share one answer buffer, so a
 * caller must copy the text before calling either again.
 */
#include "app/PageHooks.h"

#include "app/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

#include <cstdio>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// No C++ code calls the exports, so without this the linker would drop them as dead.
#define BB_PAGE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define BB_PAGE_EXPORT
#endif

namespace {
bb::Engine* gEngine = nullptr;
bb::UiSystem* gUi = nullptr;
std::string gAnswer; // the last answer, alive until the next call
} // namespace

void PageHooks::Attach(bb::Engine& engine, bb::UiSystem& ui) {
    gEngine = &engine;
    gUi = &ui;
}

void PageHooks::Detach() {
    gEngine = nullptr;
    gUi = nullptr;
}

extern "C" {

BB_PAGE_EXPORT const char* brawlbox_status() {
    gAnswer = gEngine ? GameSession::StatusLine(*gEngine) : std::string();
    return gAnswer.c_str();
}

BB_PAGE_EXPORT const char* brawlbox_locate(const char* name) {
    gAnswer.clear();
    if (!gEngine || !gUi || !name) return gAnswer.c_str();
    if (const bb::GameObject* object = gEngine->Find(name)) {
        const bb::UiRect r = gUi->ScreenRect(*object);
        char text[96];
        std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", r.min.x, r.min.y, r.size.x, r.size.y);
        gAnswer = text;
    }
    return gAnswer.c_str();
}

} // extern "C"
