#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace bb {

class GameObject;

// Delayed and repeating calls on game time. They run whether the owner is shown or hidden and are
// dropped when the owner is removed. Calls with no owner live until cancelled.
class Scheduler {
public:
    using Id = uint64_t;

    Id After(GameObject* owner, double seconds, std::function<void()> fn);
    // First call after `first` seconds, then every `every` seconds (every <= 0: once).
    Id Repeat(GameObject* owner, double first, double every, std::function<void()> fn);
    void Cancel(Id id);
    void CancelAll(GameObject* owner);
    bool IsPending(Id id) const;
    int PendingCount(const GameObject* owner) const;

    // Runs every call due at `now`, in due order (ties in scheduling order). Calls scheduled while
    // running wait for a later Run unless already due.
    void Run(double now);
    void SetClock(std::function<double()> now) { now_ = std::move(now); }
    void DropOwner(const GameObject* owner);
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        Id id;
        GameObject* owner;
        double due;
        double every;
        std::function<void()> fn;
        bool cancelled = false;
    };
    double Now() const { return now_ ? now_() : 0.0; }
    std::function<double()> now_;
    Id nextId_ = 1;
    std::vector<Entry> entries_;
};

} // namespace bb
