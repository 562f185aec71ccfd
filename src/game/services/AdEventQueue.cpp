/*
 * Carries ad SDK events to the game loop and keeps the engine suspended while an ad covers the
 * game. Both the fixed step and the suspended frame advance the SDK's clock, run the posted work
 * and then update the suspension, in that order, so work that opens or closes an ad takes effect
 * in the same pass.
 */
#include "game/services/AdEventQueue.h"

#include "engine/core/Engine.h"
#include "sdk/ads/AdSdk.h"

void AdEventQueue::Inbox::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

std::vector<std::function<void()>> AdEventQueue::Inbox::Take() {
    std::lock_guard lock(mutex_);
    // Takes the whole batch under the lock and lets Drain run it outside, so posted work may
    // itself call Post without deadlocking on the mutex.
    return std::exchange(work_, {});
}

AdEventQueue& AdEventQueue::Of(bb::Engine& engine) {
    if (auto* queue = engine.GetSystem<AdEventQueue>()) return *queue;
    return engine.AddSystem<AdEventQueue>(engine);
}

void AdEventQueue::BeforeFixedStep(double) {
    if (auto* sdk = engine_.GetSystem<bb::sdk::AdSdk>()) sdk->SyncTo(engine_.HostTime());
    Drain();
    UpdateSuspension(false);
}

void AdEventQueue::Frame(double) {
    UpdateSuspension(false);
}

void AdEventQueue::SuspendedFrame(double) {
    if (auto* sdk = engine_.GetSystem<bb::sdk::AdSdk>()) sdk->SyncTo(engine_.HostTime());
    Drain();
    UpdateSuspension(true);
}

bool AdEventQueue::AdUp() const {
    const auto* sdk = engine_.GetSystem<bb::sdk::AdSdk>();
    if (!sdk) return false;
    const auto ad = sdk->OnScreen();
    // An ad with a start time still ahead does not cover the game yet.
    return ad && sdk->Clock() >= ad->startsAt;
}

void AdEventQueue::UpdateSuspension(bool suspendedFrame) {
    const bool up = AdUp();
    const bool changed = up != engine_.Suspended();
    engine_.SetSuspended(up);
    if (!changed && !suspendedFrame) return;
    // A copy: a watcher may unwatch itself.
    const auto watchers = watchers_;
    for (const auto& [id, watcher] : watchers)
        watcher(up);
}

int AdEventQueue::WatchCover(std::function<void(bool)> watcher) {
    const int id = nextWatcher_++;
    watchers_.emplace_back(id, std::move(watcher));
    return id;
}

void AdEventQueue::Unwatch(int id) {
    std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
}

void AdEventQueue::Drain() {
    for (auto& work : inbox_->Take()) {
        ++delivered_;
        work();
    }
}
