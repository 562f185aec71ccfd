#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace bb {
class AnimatorController;
class CanvasGroup;
class GameObject;
} // namespace bb

// The pairing screen's entrance, played when its animator enters "Star" (the pairing sets "isStar"
// 2.4 s after the panel opens): the name plates and "VS" fade away, the trophy labels glide to the
// ends of the bar, and the balance bar slides in from above. Needs an Animator on its object.
class PairingEntrance : public bb::Component {
public:
    static constexpr const char* kState = "Star";
    static constexpr float kSeconds = 0.45f;

    // Idle until the bool "isStar" is set, then Star.
    static std::shared_ptr<const bb::AnimatorController> Controller();

    bb::GameObject* bar = nullptr;
    // Anchored positions of the bar (it may be pinned to the window's top).
    glm::vec2 barFrom{0.0f};
    glm::vec2 barTo{0.0f};
    // Faded out and then hidden.
    std::vector<bb::CanvasGroup*> fadeOut;
    struct Glide {
        bb::GameObject* node = nullptr;
        glm::vec2 besideBar{0.0f}; // where it ends, relative to the bar's final place (canvas units)
    };
    std::vector<Glide> glides;

    void Play();
    bool Played() const { return played_; }

    void OnCreate() override;

private:
    bool played_ = false;
};
