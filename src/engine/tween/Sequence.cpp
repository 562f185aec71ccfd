/*
 * Builds timelines by editing a shared TweenCore. Each edit passes through Editable, which hands
 * the core out only while it is running, untouched and not nested. Tweens and callbacks become
 * items stamped with a start time in seconds; the core's duration doubles as the append position
 * and lastInsertAt as the start Join uses. Refused edits still return the sequence, so a chain
 * carries on.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace bb {

Sequence Sequence::Create(Engine& engine) {
    auto core = std::make_shared<TweenCore>();
    core->engine = &engine;
    core->isSequence = true;
    core->ease = Ease::Linear;
    TweenSystem::Of(engine).Add(core);
    return Sequence(core);
}

Sequence Sequence::Create() {
    Engine* engine = Engine::Current();
    return engine ? Create(*engine) : Sequence();
}

std::shared_ptr<TweenCore> Sequence::Editable(const char* what) const {
    auto core = Lock();
    if (!core || !core->Running()) return nullptr;
    if (core->touched || core->nested) {
        core->engine->log().Warning(std::string("sequence: ") + what +
                                    " after the sequence started or joined another; ignored");
        return nullptr;
    }
    return core;
}

void Sequence::Place(double at, const Tween& tween, bool join) {
    auto core = Editable(join ? "Join" : "Append");
    if (!core) return;
    auto item = tween.Lock();
    // The item == core test keeps a sequence from owning itself through its own item list.
    if (!item || !item->Running() || item->touched || item->nested || item == core || item->engine != core->engine) {
        core->engine->log().Warning("sequence: only a fresh tween of the same engine can be added; ignored");
        return;
    }
    // From here on the tween's own handle refuses SetDelay, SetLink and Complete.
    item->nested = true;
    for (GameObject* link : item->links)
        if (link && !core->LinksTo(link)) core->links.push_back(link);
    core->items.push_back(TweenCore::Item{at, item, nullptr, false});
    core->lastInsertAt = at;
    // The maximum keeps an early insert from shortening the timeline: length 1 at 0.5 leaves a
    // duration of 2 as it is.
    core->duration = std::max(core->duration, at + item->Length());
}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto core = Lock()) Place(core->duration, tween, false);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto core = Lock()) Place(core->lastInsertAt, tween, true);
    return *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
    Place(std::max(0.0f, seconds), tween, false);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // lastInsertAt stays put, so a Join after a callback still lines up with the last tween.
    if (auto core = Editable("AppendCallback"))
        core->items.push_back(TweenCore::Item{core->duration, nullptr, std::move(fn), false});
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
    if (auto core = Editable("InsertCallback")) {
        const double at = std::max(0.0f, seconds);
        core->items.push_back(TweenCore::Item{at, nullptr, std::move(fn), false});
        // A callback past the end stretches the timeline, and the next Append starts there.
        core->duration = std::max(core->duration, at);
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto core = Editable("AppendInterval")) core->duration += std::max(0.0f, seconds);
    return *this;
}

// These wrappers return Sequence& instead of Tween&, so Append and the like can follow in the
// chain.
Sequence& Sequence::SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
}

Sequence& Sequence::SetLink(GameObject* object) {
    Tween::SetLink(object);
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
}

} // namespace bb
