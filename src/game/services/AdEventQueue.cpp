#include "game/services/AdEventQueue.h"

#include "engine/core/Engine.h"
#include "sdk/ads/AdSdk.h"

void AdEventQueue::Inbox::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

std::vector<std::function<void()>> AdEventQueue::Inbox::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(work_, {});
}

AdEventQueue& AdEventQueue::Of(bb::Engine& engine) {
    if (auto* queue = engine.GetSystem<AdEventQueue>()) return *queue;
    return engine.AddSystem<AdEventQueue>(engine);
}

void AdEventQueue::BeforeFixedStep(double) {
    if (auto* sdk = engine_.GetSystem<bb::sdk::AdSdk>()) sdk->SyncTo(engine_.Time());
    Drain();
}

void AdEventQueue::Drain() {
    for (auto& work : inbox_->Take()) {
        ++delivered_;
        work();
    }
}
