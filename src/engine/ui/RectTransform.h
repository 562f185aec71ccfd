#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

#include <glm/vec2.hpp>

namespace bb {

class UiSystem;

// The rectangle of a UI element, in the units of its canvas, laid out against its parent's
// rectangle. Anchors (fractions of the parent's rectangle) and the size delta give the size; the
// anchored position places the pivot relative to the anchors' reference point.
//
// The object's Transform stays the one truth for where it is: layout writes the local position
// (the pivot, relative to the parent's pivot), and a local position changed by anything else (a
// tween, a re-parent that keeps the world position) is read back as a new anchored position. So
// `anchored position = local position - reference point` holds after every Apply.
class RectTransform : public Component {
public:
    // The object's RectTransform, added if it has none.
    static RectTransform& Of(GameObject& object);

    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    // Setters keep the anchored position and the size delta, as a script expects, so the rectangle
    // may move when anchors or pivot change.
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);

    glm::vec2 AnchoredPosition();
    void SetAnchoredPosition(glm::vec2 v);
    // Sets the size delta so the rectangle gets this size under the current anchors.
    void SetSize(glm::vec2 size);
    // Edges relative to the anchors: lower-left and upper-right corner offsets.
    glm::vec2 OffsetMin();
    glm::vec2 OffsetMax();
    void SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);

    // Size in own units, and the rectangle in the object's local space (pivot at the origin).
    glm::vec2 Size() const;
    UiRect LocalRect() const;

    // The parent's RectTransform, if the parent has one.
    RectTransform* ParentRect() const;
    // Writes the laid-out local position into the Transform (reading back outside moves first).
    void Apply();

    // A root canvas's size is set by its canvas, not by anchors.
    void SetDrivenSize(glm::vec2 size);
    void ClearDrivenSize();

    void OnCreate() override;

private:
    friend class UiSystem;
    glm::vec2 ReferencePoint() const;
    // Reads an outside change of the local position (or a new parent) into anchored_.
    void Sync();
    // Lays the local position out from anchored_.
    void Write();
    // The size or pivot changed, so the children's reference points may have: the next layout pass
    // must visit the tree.
    void SizeChanged();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
    glm::vec2 anchored_{0.0f};
    glm::vec2 drivenSize_{0.0f};
    mutable const GameObject* parentSeen_ = nullptr;
    mutable RectTransform* parentRect_ = nullptr;
    bool driven_ = false;
    // The UI system told of size changes; found on the first one (it may be added after this).
    UiSystem* system_ = nullptr;

    // After Sync or Write: local position == syncedReference_ + anchored_ when it was last seen.
    bool synced_ = false;
    const GameObject* syncedParent_ = nullptr;
    glm::vec2 syncedLocal_{0.0f};
    glm::vec2 syncedReference_{0.0f};
};

} // namespace bb
