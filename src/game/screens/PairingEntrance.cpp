/*
 * Plays a one-time entrance driven by an animator state. OnCreate subscribes to the animator, and
 * entering the Star state calls Play, which starts the bar, fade and glide tweens together. The
 * bar's final place is worked out before anything moves, because the glides aim at it rather than
 * at the moving bar.
 */
#include "game/screens/PairingEntrance.h"

#include "engine/ui/RectTransform.h"
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/screens/UIReady.h"

// Built on the first call and shared by all callers after it. Nothing leads out of kState, so the
// animator stays there once the bool has been set.
std::shared_ptr<const bb::AnimatorController> PairingEntrance::Controller() {
    static const auto controller = bb::AnimatorControllerBuilder()
                                       .Bool(UIReady::kStarParameter)
                                       .State("Idle")
                                       .State(kState)
                                       .Length(kSeconds)
                                       .Loop(false)
                                       .Default("Idle")
                                       .Transition("Idle", kState)
                                       .When(UIReady::kStarParameter, bb::AnimCondition::Mode::True)
                                       .Build();
    return controller;
}

void PairingEntrance::OnCreate() {
    if (auto* animator = gameObject().GetComponent<bb::Animator>())
        animator->OnStateEntered([this](const std::string& state) {
            if (state == kState) Play();
        });
}

void PairingEntrance::Play() {
    // Play is public and also runs from the animator's callback, so the flag keeps a second call
    // from throwing the bar back to its start.
    if (played_) return;
    played_ = true;
    // Where the bar ends, in its parent's space: the glides aim beside it.
    glm::mat4 barEnd(1.0f);
    if (bar) {
        bar->SetActive(true);
        auto& rect = bb::RectTransform::Of(*bar);
        rect.SetAnchoredPosition(barFrom);
        // The anchored position has to be applied first, so that LocalPosition below reads the
        // bar's start. Adding barTo - barFrom then gives the end in local space, whatever the
        // anchors are.
        rect.Apply();
        const glm::vec3 to = bar->transform().LocalPosition() + glm::vec3(barTo - barFrom, 0.0f);
        const bb::GameObject* parent = bar->Parent();
        // Maps an offset from the bar's final place, in the parent's units, to world space, which
        // Move takes. Without a bar the matrix stays identity and besideBar acts as a world
        // position.
        barEnd = glm::translate(parent ? parent->transform().WorldMatrix() : glm::mat4(1.0f), to);
        bb::Tween::LocalMove(bar, to, kSeconds).SetEase(bb::Ease::OutBack);
        if (auto* group = bar->GetComponent<bb::CanvasGroup>()) {
            group->SetAlpha(0.0f);
            bb::Tween::Fade(*group, 1.0f, kSeconds);
        }
    }
    for (bb::CanvasGroup* group : fadeOut) {
        if (!group) continue;
        bb::GameObject* node = &group->gameObject();
        // Fades end after 0.27 s, before the bar lands, and only then is the node switched off.
        bb::Tween::Fade(*group, 0.0f, kSeconds * 0.6f).OnComplete([node] { node->SetActive(false); });
    }
    for (const Glide& g : glides)
        if (g.node)
            bb::Tween::Move(g.node, glm::vec3(barEnd * glm::vec4(g.besideBar, 0.0f, 1.0f)), kSeconds)
                .SetEase(bb::Ease::InOutSine);
}
