#pragma once
#include "engine/core/PointerEvent.h"
#include "game/replay/InputRecorder.h"

#include <memory>

namespace bb {
class Engine;
class UiSystem;
} // namespace bb

// --record on a headless run: the UI listens to pointer and text channels, as in a window, and the
// recorder to them. Without a writer it does nothing and the game runs as it always does headless.
class HeadlessRecording {
public:
    HeadlessRecording(bb::Engine& engine, std::unique_ptr<replay::Writer> writer);
    ~HeadlessRecording();
    HeadlessRecording(const HeadlessRecording&) = delete;
    HeadlessRecording& operator=(const HeadlessRecording&) = delete;

    // The channel the bot's finger goes to; null when not recording.
    bb::PointerInput* Pointer() { return recorder_ ? &pointer_ : nullptr; }
    void AfterStep();
    void Finish();

private:
    bb::PointerInput pointer_;
    bb::TextInput text_;
    bb::UiSystem* ui_ = nullptr;
    std::unique_ptr<InputRecorder> recorder_;
};
