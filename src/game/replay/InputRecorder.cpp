/*
 * Collects inputs between engine steps in pending_ and writes them as one line when the step is
 * over. Pointer and text events arrive through subscriptions, window sizes through NoteScreenSize,
 * and ad answers as the growth of a delivery count. AfterStep must follow every step, even one
 * without input, because a line's place in the file is its step number.
 */
#include "game/replay/InputRecorder.h"

#include "engine/core/Engine.h"
#include "game/match/MatchHash.h"
#include "game/services/AdEventQueue.h"

namespace {

uint64_t AdsDeliveredSoFar(bb::Engine& engine) {
    const auto* queue = engine.GetSystem<AdEventQueue>();
    return queue ? queue->Delivered() : 0;
}

} // namespace

InputRecorder::InputRecorder(bb::Engine& engine, std::unique_ptr<replay::Writer> writer, bb::PointerInput& pointer,
                             bb::TextInput* text)
    : engine_(engine), writer_(std::move(writer)), pointer_(pointer), text_(text) {
    pointerSubscription_ = pointer_.Subscribe([this](const bb::PointerEvent& e) {
        if (!engine_.InStep()) pending_.push_back(e);
    });
    if (text_)
        textSubscription_ = text_->Subscribe([this](const bb::TextInputEvent& e) {
            if (!engine_.InStep()) pending_.push_back(e);
        });
    // Answers delivered before recording began are left out of the first step's count.
    adsSeen_ = AdsDeliveredSoFar(engine_);
}

InputRecorder::~InputRecorder() {
    // The subscribed callbacks capture this, so they must be gone before the object is.
    pointer_.Unsubscribe(pointerSubscription_);
    if (text_) text_->Unsubscribe(textSubscription_);
}

replay::Header InputRecorder::HeaderFor(bb::Engine& engine, uint64_t seed, bool chinese, bool quickMatch, bool bot,
                                        bool fontMetrics) {
    replay::Header h;
    h.game = replay::GameVersion();
    h.seed = seed;
    h.chinese = chinese;
    h.ads = replay::AdSettingsJson();
    for (const auto& [key, value] : engine.prefs().Values())
        h.save[key] = value;
    h.quickMatch = quickMatch;
    h.bot = bot;
    h.fontMetrics = fontMetrics;
    h.startStep = engine.FixedStepCount();
    return h;
}

void InputRecorder::NoteScreenSize(glm::vec2 size) {
    // size_ starts at zero, so the first real size is recorded too.
    if (size == size_) return;
    size_ = size;
    pending_.push_back(replay::SizeInput{size});
}

void InputRecorder::AfterStep() {
    const uint64_t ads = AdsDeliveredSoFar(engine_);
    if (ads != adsSeen_) {
        // The count is a running total: if it goes from 3 to 5 during a step, the line records 2.
        pending_.push_back(replay::AdAnswers{static_cast<int>(ads - adsSeen_)});
        adsSeen_ = ads;
    }
    writer_->WriteStep(pending_);
    pending_.clear();
}

void InputRecorder::Finish() {
    // The hash describes the engine as it is now, so this belongs after the last AfterStep.
    writer_->Finish(MatchHash::Of(engine_));
}
