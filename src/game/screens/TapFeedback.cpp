#include "game/screens/TapFeedback.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

#include <cmath>

void TapFeedback::Shake(bb::GameObject* target) {
    if (!target) return;
    // A shake still running ends first, back at rest: a second refusal restarts it from there.
    bb::Tween::KillTweensOf(target, true);
    const glm::vec3 rest = target->transform().LocalPosition();
    bb::GameObject* t = target;
    bb::Tween::To(
        target, [] { return 0.0f; },
        [t, rest](float k) {
            // Four swings that die out.
            const float x = 14.0f * (1.0f - k) * std::sin(k * 4.0f * 6.2831853f);
            t->transform().SetLocalPosition(rest + glm::vec3(x, 0.0f, 0.0f));
        },
        1.0f, kShakeTime)
        .OnComplete([t, rest] { t->transform().SetLocalPosition(rest); });
}

void TapFeedback::FlashRed(bb::Text* price) {
    if (!price) return;
    bb::GameObject* owner = &price->gameObject();
    // A flash still running ends first, back in the price's own colour.
    bb::Tween::KillTweensOf(owner, true);
    const glm::vec4 own = price->Color();
    price->SetColor(kRefused);
    bb::Tween::To(
        owner, [price] { return price->Color(); }, [price](const glm::vec4& c) { price->SetColor(c); }, own, kFlashTime)
        .SetEase(bb::Ease::InQuad);
}

void TapFeedback::Pop(bb::GameObject* target) {
    if (!target) return;
    target->transform().SetLocalScale(glm::vec3(1.0f));
    bb::Sequence::Create(target->engine())
        .Append(bb::Tween::Scale(target, 1.18f, 0.12f).SetEase(bb::Ease::OutQuad))
        .Append(bb::Tween::Scale(target, 1.0f, 0.22f).SetEase(bb::Ease::OutBack));
}
