#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

#include <glm/vec4.hpp>

namespace bb {

class Graphic;
class UiSystem;

// A control the player presses: buttons, sliders, input fields. It is interactable when its own
// flag is on, it is active, and no canvas group above it turns interaction off. Its target graphic
// (by default the graphic on the same object) is tinted normal, pressed or disabled.
class Selectable : public Component, public PointerHandler {
public:
    struct Colors {
        glm::vec4 normal{1.0f};
        glm::vec4 pressed{0.784f, 0.784f, 0.784f, 1.0f};
        glm::vec4 disabled{0.784f, 0.784f, 0.784f, 0.5f};
    };

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    Graphic* TargetGraphic() const { return target_; }
    void SetTargetGraphic(Graphic* graphic);
    const Colors& GetColors() const { return colors_; }
    void SetColors(const Colors& c);

    void OnCreate() override;
    void OnDestroyed() override;
    void OnFrame() override { RefreshTint(); }
    void OnHide() override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;

    // The UI system tells controls that an object is going away, so they drop references into it.
    virtual void Forget(const GameObject& object);

protected:
    void RefreshTint();
    UiSystem* ui() const { return system_; }

private:
    friend class UiSystem;
    Graphic* target_ = nullptr;
    bool targetChosen_ = false;
    Colors colors_;
    bool interactable_ = true;
    bool pressed_ = false;
    UiSystem* system_ = nullptr;
};

} // namespace bb
