/*
 * Records a run's input, step by step, through a UI system it finds or adds and connects to its
 * pointer and text; without a writer nothing is recorded.
 */
#include "app/HeadlessRecording.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

HeadlessRecording::HeadlessRecording(bb::Engine& engine, std::unique_ptr<replay::Writer> writer) {
    if (!writer) return;
    ui_ = engine.GetSystem<bb::UiSystem>();
    if (!ui_) ui_ = &engine.AddSystem<bb::UiSystem>(engine);
    ui_->Connect(pointer_, &text_);
    recorder_ = std::make_unique<InputRecorder>(engine, std::move(writer), pointer_, &text_);
}

HeadlessRecording::~HeadlessRecording() {
    // The recorder goes first, while the UI is still connected.
    recorder_.reset();
    if (ui_) ui_->Disconnect();
}

void HeadlessRecording::AfterStep() {
    if (recorder_) recorder_->AfterStep();
}

void HeadlessRecording::Finish() {
    if (recorder_) recorder_->Finish();
}
