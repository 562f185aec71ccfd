#pragma once
#include "game/replay/ReplayFile.h"

#include <memory>

namespace bb {
class Engine;
class PointerInput;
class TextInput;
} // namespace bb

// Takes down the inputs that reach the game, at the seam where they do: the pointer and text
// channels the window's pump feeds and the UI listens to, and the window's size. Inputs sent from
// inside a step (the player bot's finger) are the game's own doing and come back by themselves on
// replay, so only those arriving between steps are kept. After each step the host calls AfterStep,
// which writes that step's line.
class InputRecorder {
public:
    InputRecorder(bb::Engine& engine, std::unique_ptr<replay::Writer> writer, bb::PointerInput& pointer,
                  bb::TextInput* text);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // The header of a run about to boot on `engine`, whose preferences are already open: the save
    // record is read now, before the game touches it.
    static replay::Header HeaderFor(bb::Engine& engine, uint64_t seed, bool chinese, bool quickMatch, bool bot,
                                    bool fontMetrics);

    // The window's drawable size this frame; a change is an input of the next step.
    void NoteScreenSize(glm::vec2 size);
    void AfterStep();
    // The end line: the steps run and the final-state hash.
    void Finish();

private:
    bb::Engine& engine_;
    std::unique_ptr<replay::Writer> writer_;
    bb::PointerInput& pointer_;
    bb::TextInput* text_;
    uint64_t pointerSubscription_ = 0;
    uint64_t textSubscription_ = 0;
    replay::Step pending_;
    glm::vec2 size_{0.0f};
    uint64_t adsSeen_ = 0;
};
