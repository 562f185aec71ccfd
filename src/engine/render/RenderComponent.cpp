/*
 * Joins the engine's RenderSet when shown and leaves it on hiding or destruction; set_ prevents
 * doing either twice.
 */
#include "engine/render/RenderComponent.h"

#include "engine/render/RenderSet.h"

namespace bb {

RenderComponent::~RenderComponent() {
    if (set_) set_->Remove(*this);
}

void RenderComponent::OnShow() {
    if (!set_) RenderSet::Get(engine()).Add(*this);
}

void RenderComponent::OnHide() {
    if (set_) set_->Remove(*this);
}

} // namespace bb
