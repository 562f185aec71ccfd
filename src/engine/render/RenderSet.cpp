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
        if (c) c->set_ = nullptr;
}

RenderSet& RenderSet::Get(Engine& engine) {
    if (auto* set = engine.GetSystem<RenderSet>()) return *set;
    return engine.AddSystem<RenderSet>();
}

void RenderSet::Add(RenderComponent& component) {
    // Newcomers mostly have the highest sequence; a respawned pooled copy is sorted back in later.
    if (component.Sequence() < lastSequence_) sorted_ = false;
    lastSequence_ = std::max(lastSequence_, component.Sequence());
    component.set_ = this;
    component.setIndex_ = shown_.size();
    shown_.push_back(&component);
}

void RenderSet::Remove(RenderComponent& component) {
    shown_[component.setIndex_] = nullptr;
    component.set_ = nullptr;
    ++holes_;
    if (holes_ * 2 > shown_.size()) Tidy();
}

void RenderSet::Tidy() const {
    if (holes_ == 0 && sorted_) return;
    shown_.erase(std::remove(shown_.begin(), shown_.end(), nullptr), shown_.end());
    if (!sorted_) std::sort(shown_.begin(), shown_.end(), BySequence);
    for (size_t i = 0; i < shown_.size(); ++i)
        shown_[i]->setIndex_ = i;
    holes_ = 0;
    sorted_ = true;
}

} // namespace bb
