#include "engine/render/RenderSet.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderComponent.h"

#include <algorithm>

namespace bb {

namespace {
bool BySequence(const RenderComponent* a, const RenderComponent* b) {
    return a->Sequence() < b->Sequence();
}
} // namespace

RenderSet::~RenderSet() {
    // Components normally leave first (the engine removes objects before systems).
    for (RenderComponent* c : shown_)
        c->set_ = nullptr;
}

RenderSet& RenderSet::Get(Engine& engine) {
    if (auto* set = engine.GetSystem<RenderSet>()) return *set;
    return engine.AddSystem<RenderSet>();
}

void RenderSet::Add(RenderComponent& component) {
    // Newcomers mostly have the highest sequence; a respawned pooled copy goes back to its place.
    auto at = std::upper_bound(shown_.begin(), shown_.end(), &component, BySequence);
    shown_.insert(at, &component);
    component.set_ = this;
}

void RenderSet::Remove(RenderComponent& component) {
    auto at = std::lower_bound(shown_.begin(), shown_.end(), &component, BySequence);
    if (at != shown_.end() && *at == &component) shown_.erase(at);
    component.set_ = nullptr;
}

} // namespace bb
