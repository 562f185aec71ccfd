/*
 * Computes a rectangle from its parent's and keeps it in agreement with the Transform's local
 * position. Sizes are worked out on demand up the parent chain, while the position is cached with
 * the reference point it was based on. Setters call Sync first to take in outside moves, then
 * change their fields, then Write the new position.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace bb {

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* r = object.GetComponent<RectTransform>()) return *r;
    return object.AddComponent<RectTransform>();
}

void RectTransform::OnCreate() {
    // A parent that gains a rectangle moves its children's reference points.
    SizeChanged();
    Apply();
}

void RectTransform::SizeChanged() {
    // Looked up until found, since the system may be added after this component.
    if (!system_) system_ = engine().GetSystem<UiSystem>();
    if (system_) system_->RectChanged(gameObject());
}

RectTransform* RectTransform::ParentRect() const {
    GameObject* parent = gameObject().Parent();
    // Components are never taken off an object, so a found parent rect stays valid while the parent
    // does; a child never outlives its parent.
    if (parent != parentSeen_ || !parentRect_) {
        parentSeen_ = parent;
        parentRect_ = parent ? parent->GetComponent<RectTransform>() : nullptr;
    }
    return parentRect_;
}

// A parent 200 wide, anchors 0.25 to 0.75 and a size delta of 20 give 0.5 * 200 + 20 = 120.
// Without a parent rectangle the size delta alone counts.
glm::vec2 RectTransform::Size() const {
    if (driven_) return drivenSize_;
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.0f);
    return (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
}

UiRect RectTransform::LocalRect() const {
    const glm::vec2 size = Size();
    return {-pivot_ * size, size};
}

// With a parent 200 wide whose pivot is 0.5, its local x runs from -100 to 100, so both anchors at
// 1 put the reference at 100.
glm::vec2 RectTransform::ReferencePoint() const {
    const RectTransform* parent = ParentRect();
    if (!parent) return glm::vec2(0.0f);
    const UiRect p = parent->LocalRect();
    const glm::vec2 lo = p.min + anchorMin_ * p.size;
    const glm::vec2 hi = p.min + anchorMax_ * p.size;
    return lo + (hi - lo) * pivot_;
}

void RectTransform::Sync() {
    const glm::vec2 local(transform().LocalPosition());
    const GameObject* parent = gameObject().Parent();
    if (!synced_ || parent != syncedParent_) {
        syncedReference_ = ReferencePoint();
        anchored_ = local - syncedReference_;
    } else if (local != syncedLocal_) {
        // Measured from the old reference, so a tween of 10 units adds exactly 10 even if the
        // parent was resized meanwhile.
        anchored_ = local - syncedReference_;
    }
    synced_ = true;
    syncedParent_ = parent;
    syncedLocal_ = local;
}

void RectTransform::Write() {
    const glm::vec2 reference = ReferencePoint();
    const glm::vec2 laid = reference + anchored_;
    glm::vec3 local = transform().LocalPosition();
    // Writes only on a real difference, and leaves z as it was.
    if (laid.x != local.x || laid.y != local.y) {
        local.x = laid.x;
        local.y = laid.y;
        transform().SetLocalPosition(local);
    }
    syncedLocal_ = laid;
    syncedReference_ = reference;
}

void RectTransform::Apply() {
    Sync();
    // An unchanged reference leaves the Transform alone, so repeated passes never drift.
    if (ReferencePoint() != syncedReference_) Write();
}

glm::vec2 RectTransform::AnchoredPosition() {
    Sync();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    Sync();
    anchored_ = v;
    Write();
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    SetAnchors(v, anchorMax_);
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    SetAnchors(anchorMin_, v);
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    if (min != anchorMin_ || max != anchorMax_) SizeChanged();
    // Runs before the anchors change: a first Sync or a new parent computes the reference from
    // them, and the new ones would alter the anchored position.
    Sync();
    anchorMin_ = min;
    anchorMax_ = max;
    Write();
}

void RectTransform::SetPivot(glm::vec2 v) {
    if (v != pivot_) SizeChanged();
    Sync();
    pivot_ = v;
    Write();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    if (v != sizeDelta_) SizeChanged();
    Sync();
    sizeDelta_ = v;
    Write();
}

void RectTransform::SetSize(glm::vec2 size) {
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.0f);
    // Under a parent 200 wide with anchors 0 to 1, a size of 150 needs a delta of -50.
    SetSizeDelta(size - (anchorMax_ - anchorMin_) * parentSize);
}

glm::vec2 RectTransform::OffsetMin() {
    return AnchoredPosition() - sizeDelta_ * pivot_;
}
glm::vec2 RectTransform::OffsetMax() {
    return AnchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}

void RectTransform::SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax) {
    if (offsetMax - offsetMin != sizeDelta_) SizeChanged();
    Sync();
    sizeDelta_ = offsetMax - offsetMin;
    // Offsets of 10 and -10 give a size delta of -20 and, with pivot 0.5, an anchored position of
    // 0.
    anchored_ = offsetMin + sizeDelta_ * pivot_;
    Write();
}

void RectTransform::SetDrivenSize(glm::vec2 size) {
    // Setting the same size again asks for no new layout.
    if (driven_ && size == drivenSize_) return;
    driven_ = true;
    drivenSize_ = size;
    SizeChanged();
}

void RectTransform::ClearDrivenSize() {
    if (!driven_) return;
    driven_ = false;
    SizeChanged();
}

} // namespace bb
