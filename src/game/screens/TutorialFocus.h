#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace bb {
class GameObject;
}
class Spotlight;

// Keeps the tutorial's mask on what its instruction talks about: a hole over the subject of the
// lesson (the die to roll, the enemy the demonstration aims at, the pad to use) and one over the
// hand, and the mask's words (title, instruction, hint, close button) moved as one block onto the
// dimmed part, clear of both and of the hand's whole way, as near the subject as they fit. Runs
// on the mask; drawing only.
class TutorialFocus : public bb::Component {
public:
    Spotlight* mask = nullptr;
    bb::GameObject* hand = nullptr;
    float handTravel = 300; // world units the hand starts below its rest
    // The block's parts, laid out around the block's centre.
    std::vector<bb::GameObject*> block;

    // Where the lesson's subject is in the world, and how far around it the hole reaches.
    struct Subject {
        glm::vec3 at{0.0f};
        float radius = 1.0f;
    };
    // The die while it waits in hand (a thrown die flies off; the next comes where it waited),
    // else the enemy or the pad the demonstration aims at (stages 2 and 3).
    Subject SubjectOf(int helpId);
    // The subject's hole and the hand's way in the mask's local space, as last laid out.
    const bb::UiRect& SubjectHole() const { return subject_; }
    const bb::UiRect& HandWay() const { return handWay_; }

    void OnFirstActive() override;
    void OnFrame() override;

private:
    void Place();

    std::vector<glm::vec2> base_;
    bb::UiRect extent_;
    bb::UiRect subject_;
    bb::UiRect handWay_;
    bb::UiRect handRest_;
    glm::vec3 diePlace_{0.0f};
    bool dieSeen_ = false;
};
