#pragma once
#include "engine/tween/Ease.h"

#include <functional>
#include <memory>
#include <vector>

namespace bb {

class Engine;
class GameObject;

// Moves one value from where it is when the tween starts to its target.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Reads the start value; runs once, at the tween's first step after its delay.
    virtual void Start() = 0;
    // `end` writes the exact target instead of the blend, so a finished tween lands on it.
    virtual void Apply(float eased, bool end) = 0;
};

// The state behind a Tween or Sequence handle. The TweenSystem owns running top-level cores, a
// sequence owns the cores appended to it, handles hold weak references. Engine side: game code
// uses the handles.
class TweenCore {
public:
    // Progress this close to an end counts as reached, so 30 frames of 0.02 s finish a 0.6 s tween.
    static constexpr double kEpsilon = 1e-6;

    struct Item {
        double at = 0;                    // start on the sequence's timeline, after its delay
        std::shared_ptr<TweenCore> tween; // either a tween...
        std::function<void()> callback;   // ...or a callback
        bool fired = false;
    };

    Engine* engine = nullptr;
    std::unique_ptr<TweenDriver> driver; // null for a sequence
    bool isSequence = false;
    Ease ease = Ease::Default;
    double delay = 0;
    double duration = 0; // a sequence: the end of its timeline
    double elapsed = 0;  // local time including the delay
    // Objects whose removal (or release to the pool) ends this tween without its callback. A
    // sequence holds the union of its items' links. A removed link is set to null, never read again.
    std::vector<GameObject*> links;
    std::function<void()> onComplete;

    std::vector<Item> items;
    double lastInsertAt = 0; // where Join puts the next tween

    bool touched = false;   // stepped at least once: no more appending it anywhere
    bool started = false;   // driver started / items ordered
    bool completed = false; // reached its end and called back
    bool killed = false;    // ended early, no callback
    bool nested = false;    // owned by a sequence, stepped only by it

    bool Running() const { return !completed && !killed; }
    double Length() const { return delay + duration; }
    // Any link gone, hidden in the pool or ended this step.
    bool LinksAlive() const;
    bool LinksTo(const GameObject* object) const;
    void ForgetLink(const GameObject* object);
    // Sets local time (delay included) and applies it; may complete and call back.
    void Evaluate(double time);
    // Ends without calling back, nested items too.
    void Kill();
    // Jumps to the end: applies targets, runs every pending callback in order.
    void Complete();

private:
    void Finish();
};

} // namespace bb
