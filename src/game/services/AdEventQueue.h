#pragma once
#include "engine/core/System.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bb {
class Engine;
}

// Brings ad SDK events onto the game loop. The SDK calls its listeners on its own thread; the
// listeners only post here, and the posted work runs at the start of the next fixed step, on the
// main thread, in the order it arrived. So reward actions and the wrappers' state are only ever
// touched by the game loop.
class AdEventQueue : public bb::System {
public:
    // The thread-safe part the listeners hold; it outlives the queue, so a late post is harmless.
    class Inbox {
    public:
        void Post(std::function<void()> work);
        std::vector<std::function<void()>> Take();

    private:
        std::mutex mutex_;
        std::vector<std::function<void()>> work_;
    };

    explicit AdEventQueue(bb::Engine& engine) : engine_(engine) {}
    // The engine's queue, added on first use.
    static AdEventQueue& Of(bb::Engine& engine);

    const std::shared_ptr<Inbox>& inbox() const { return inbox_; }
    // Lets the ad SDK's clock reach this step (events due by now are then posted), then runs the
    // posted work. Work posted while it runs waits for the next step.
    void BeforeFixedStep(double dt) override;
    void Drain();
    // Answers run so far; a replay checks they arrive at the recorded steps.
    uint64_t Delivered() const { return delivered_; }

private:
    bb::Engine& engine_;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    uint64_t delivered_ = 0;
};
