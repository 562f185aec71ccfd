#pragma once
#include "game/replay/ReplayFile.h"

#include <functional>
#include <optional>

namespace bb {
class Engine;
class PointerInput;
class TextInput;
} // namespace bb

// Plays a recording's inputs back into the channels the UI listens to, each before the step it
// arrived before when recorded, and checks the ad SDK's answers land in the same steps.
class InputFeeder {
public:
    // `onSize` takes the recorded window sizes (the UI's screen size follows them).
    InputFeeder(bb::Engine& engine, const replay::Recording& recording, bb::PointerInput& pointer, bb::TextInput& text,
                std::function<void(glm::vec2)> onSize);

    bool Done() const { return next_ >= recording_.steps.size(); }
    uint64_t StepsLeft() const { return recording_.steps.size() - next_; }
    // Sends the next step's inputs (once; a second call before the step does nothing); call right
    // before that step.
    void BeforeStep();
    // After the step: compares the ad answers delivered in it with the recording.
    void AfterStep();
    // The first step whose ad answers differ from the recording's.
    std::optional<uint64_t> AdsDivergedAt() const { return adsDivergedAt_; }

private:
    bb::Engine& engine_;
    const replay::Recording& recording_;
    bb::PointerInput& pointer_;
    bb::TextInput& text_;
    std::function<void(glm::vec2)> onSize_;
    size_t next_ = 0;  // the recording's next step to run
    bool fed_ = false; // its inputs have been sent
    int expectedAds_ = 0;
    uint64_t adsBefore_ = 0;
    std::optional<uint64_t> adsDivergedAt_;
};
