/*
 * Keeps delayed calls in a flat list and runs those that are due. Cancelling, by id or by owner,
 * only marks entries; Run erases the marked ones once no callback is left to run. Callbacks may
 * therefore schedule and cancel freely while Run is going through the list.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace bb {

namespace {
// Game time is a sum of 0.02 s steps; allow for the rounding of that sum.
constexpr double kEpsilon = 1e-7;
} // namespace

Scheduler::Id Scheduler::After(GameObject* owner, double seconds, std::function<void()> fn) {
    return Repeat(owner, seconds, 0.0, std::move(fn));
}

Scheduler::Id Scheduler::Repeat(GameObject* owner, double first, double every, std::function<void()> fn) {
    const Id id = nextId_++;
    // A negative first delay counts as 0, which makes the call due at the next Run.
    entries_.push_back(Entry{id, owner, Now() + std::max(0.0, first), every, std::move(fn)});
    return id;
}

void Scheduler::Cancel(Id id) {
    for (auto& e : entries_)
        if (e.id == id) e.cancelled = true;
}

void Scheduler::CancelAll(GameObject* owner) {
    // A null owner matches the calls scheduled without one.
    for (auto& e : entries_)
        if (e.owner == owner) e.cancelled = true;
}

bool Scheduler::IsPending(Id id) const {
    for (const auto& e : entries_)
        if (e.id == id && !e.cancelled) return true;
    return false;
}

int Scheduler::PendingCount(const GameObject* owner) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.owner == owner && !e.cancelled) ++n;
    return n;
}

void Scheduler::DropOwner(const GameObject* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.cancelled = true;
}

void Scheduler::Run(double now) {
    for (;;) {
        // Earliest due entry; ties broken by id so the order is the scheduling order.
        int best = -1;
        // The list is searched afresh after each call, since the callback may have added or
        // cancelled entries.
        for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
            const auto& e = entries_[i];
            if (e.cancelled || e.due > now + kEpsilon) continue;
            if (best < 0 || e.due < entries_[best].due - kEpsilon ||
                (std::abs(e.due - entries_[best].due) <= kEpsilon && e.id < entries_[best].id))
                best = i;
        }
        if (best < 0) break;
        Entry& e = entries_[best];
        // Copied because the callback may schedule more, which can reallocate entries_ and leave e
        // dangling. For the same reason e is updated before the call and not touched after it.
        std::function<void()> fn = e.fn;
        if (e.every > 0) {
            // Counted from the due time, not from now, so late runs cause no drift and missed
            // calls are made up: due 1.0, every 0.5 and now 2.0 gives three calls and leaves 2.5.
            e.due += e.every;
        } else {
            e.cancelled = true;
        }
        fn();
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.cancelled; }),
                   entries_.end());
}

} // namespace bb
