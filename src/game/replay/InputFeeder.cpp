/*
 * Replays recorded inputs step by step through a strict pair of calls around each engine step.
 * BeforeStep dispatches the inputs in their recorded order and adds up the expected ad answers;
 * AfterStep moves to the next step and compares that sum with the answers delivered. The recording
 * and channels are held by reference and must outlive the feeder.
 */
#include "game/replay/InputFeeder.h"

#include "engine/core/Engine.h"
#include "game/services/AdEventQueue.h"

namespace {

uint64_t AdsDelivered(bb::Engine& engine) {
    const auto* queue = engine.GetSystem<AdEventQueue>();
    return queue ? queue->Delivered() : 0;
}

} // namespace

InputFeeder::InputFeeder(bb::Engine& engine, const replay::Recording& recording, bb::PointerInput& pointer,
                         bb::TextInput& text, std::function<void(glm::vec2)> onSize)
    : engine_(engine), recording_(recording), pointer_(pointer), text_(text), onSize_(std::move(onSize)) {}

void InputFeeder::BeforeStep() {
    if (Done() || fed_) return;
    fed_ = true;
    expectedAds_ = 0;
    for (const replay::Input& input : recording_.steps[next_]) {
        if (const auto* p = std::get_if<bb::PointerEvent>(&input)) {
            pointer_.Dispatch(*p);
        } else if (const auto* t = std::get_if<bb::TextInputEvent>(&input)) {
            // The field had the keyboard when this was typed; it has it now too, or the replay has
            // already gone its own way.
            text_.Dispatch(*t);
        } else if (const auto* s = std::get_if<replay::SizeInput>(&input)) {
            if (onSize_) onSize_(s->size);
        } else {
            expectedAds_ += std::get<replay::AdAnswers>(input).count;
        }
    }
    // Read after the inputs are dispatched, so the difference taken in AfterStep spans the step
    // itself.
    adsBefore_ = AdsDelivered(engine_);
}

void InputFeeder::AfterStep() {
    // Without a fed step there is nothing to compare, and next_ must not move past the recording's
    // end.
    if (!fed_) return;
    fed_ = false;
    ++next_;
    const uint64_t delivered = AdsDelivered(engine_) - adsBefore_;
    // Only the first mismatch is kept; later ones may just follow from it.
    if (!adsDivergedAt_ && delivered != static_cast<uint64_t>(expectedAds_)) adsDivergedAt_ = engine_.FixedStepCount();
}
