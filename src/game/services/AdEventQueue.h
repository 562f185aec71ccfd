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
//
// It also suspends the engine while a full-screen ad is in front of the game, from the moment the
// ad is up until it has closed: the match, its timers, tweens and delayed calls stand still under
// the ad and go on where they were. The SDK's clock is the engine's host time, which runs on while
// the game is suspended, and the posted work is still run in the suspended frames.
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

    // What an ad wrapper's listener does with an SDK event: posts `handle` to run on the game loop
    // with the wrapper that exists then (none by then: the event is dropped).
    template <class Wrapper, class F> static void PostTo(const std::shared_ptr<Inbox>& inbox, F handle) {
        inbox->Post([handle] {
            if (auto* wrapper = Wrapper::Existing()) handle(*wrapper);
        });
    }

    explicit AdEventQueue(bb::Engine& engine) : engine_(engine) {}
    // The engine's queue, added on first use.
    static AdEventQueue& Of(bb::Engine& engine);

    const std::shared_ptr<Inbox>& inbox() const { return inbox_; }
    // Lets the ad SDK's clock reach this step (events due by now are then posted), then runs the
    // posted work. Work posted while it runs waits for the next step.
    void BeforeFixedStep(double dt) override;
    void Frame(double dt) override;
    void SuspendedFrame(double realSeconds) override;
    void Drain();
    // Answers run so far; a replay checks they arrive at the recorded steps.
    uint64_t Delivered() const { return delivered_; }

    // Called after every change of the suspension and in every suspended frame (a cover that counts
    // down, music that ducks). Returns an id for Unwatch.
    int WatchCover(std::function<void(bool covered)> watcher);
    void Unwatch(int id);
    // Whether a full-screen ad is in front of the game now, on the SDK's clock.
    bool AdUp() const;

private:
    // Suspends or resumes the engine by AdUp, telling the watchers.
    void UpdateSuspension(bool suspendedFrame);

    bb::Engine& engine_;
    std::vector<std::pair<int, std::function<void(bool)>>> watchers_;
    int nextWatcher_ = 1;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    uint64_t delivered_ = 0;
};
