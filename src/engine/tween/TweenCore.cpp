/*
 * Advances one tween or sequence to an absolute local time. Evaluate prepares the core once, then
 * either applies the eased value or walks the items that are due, and Finish reports the end. A
 * sequence hands each item the time minus its start, so nested cores run through the same method.
 * Completed and killed are both final: an ended core ignores further steps.
 */
#include "engine/tween/TweenCore.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <limits>

namespace bb {

bool TweenCore::LinksAlive() const {
    for (const GameObject* link : links)
        if (!link || link->IsDestroyed() || link->InPool()) return false;
    return true;
}

bool TweenCore::LinksTo(const GameObject* object) const {
    return std::find(links.begin(), links.end(), object) != links.end();
}

// Nulls the entries instead of erasing them, so LinksAlive keeps failing and the removed object is
// not dereferenced.
void TweenCore::ForgetLink(const GameObject* object) {
    std::replace(links.begin(), links.end(), const_cast<GameObject*>(object), static_cast<GameObject*>(nullptr));
    for (auto& item : items)
        if (item.tween) item.tween->ForgetLink(object);
}

void TweenCore::Kill() {
    if (!Running()) return;
    killed = true;
    onComplete = nullptr;
    for (auto& item : items)
        if (item.tween) item.tween->Kill();
}

void TweenCore::Finish() {
    // Set before the callback runs, so a Kill or Complete made from inside it finds the core
    // already ended.
    completed = true;
    // Moved out first: the callback may set a new one on a fresh tween, kill things, or remove us.
    auto fn = std::move(onComplete);
    onComplete = nullptr;
    if (fn) fn();
}

void TweenCore::Complete() {
    Evaluate(std::numeric_limits<double>::max());
}

void TweenCore::Evaluate(double time) {
    if (!Running()) return;
    touched = true;
    elapsed = time;
    const double local = time - delay;
    if (local < -kEpsilon) return;
    // A zero duration counts as the end at once, so the division below is never reached with it.
    const bool end = local >= duration - kEpsilon;

    if (!isSequence) {
        if (!started) {
            started = true;
            driver->Start();
        }
        const float progress = end ? 1.0f : static_cast<float>(local / duration);
        driver->Apply(EaseValue(ease, progress), end);
        if (end) Finish();
        return;
    }

    if (!started) {
        started = true;
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
    }
    // Items cannot be added once started, so indexing stays valid while callbacks run.
    for (size_t i = 0; i < items.size(); ++i) {
        if (killed) return;
        // Checked again for each item, because an earlier item's callback may have destroyed or
        // released a linked object.
        if (!LinksAlive()) {
            Kill();
            return;
        }
        Item& item = items[i];
        if (local < item.at - kEpsilon) continue;
        if (item.tween) {
            // An item at 0.5 s gets 0.2 when the sequence stands at 0.7; its own delay is then
            // taken off inside.
            item.tween->Evaluate(local - item.at);
        } else if (!item.fired) {
            item.fired = true;
            auto fn = item.callback; // a copy: the callback may kill this sequence
            if (fn) fn();
        }
    }
    if (Running() && end) Finish();
}

} // namespace bb
