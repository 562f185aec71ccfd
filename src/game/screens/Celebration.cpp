/*
 * Builds short-lived UI nodes and tweens to celebrate an item, keeping no state between calls.
 * Purchase and Unlock start the parts one after the other, and the parts then run side by side,
 * each on its own tweens. The burst lives on a separate node under the item's screen, so the tween
 * reset in Bounce leaves the pieces flying. The fanfare is played by Purchase and Unlock, so the
 * parts stay silent when called on their own.
 */
#include "game/screens/Celebration.h"

#include "engine/core/Engine.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/ScreenSprites.h"
#include "game/services/AudioManager.h"
#include "game/services/SoundClips.h"

#include <cmath>
#include <string>

namespace {

// Over the 0.9 s of a burst this pulls a piece 0.5 * 1500 * 0.81 = 607.5 units below its straight
// path.
constexpr float kGravity = 1500.0f; // canvas units per second squared, downward
constexpr float kGoldenRatio = 0.618034f;
constexpr const char* kRingSprite = "Brawlbox/ScenesUI/UI/ring";

// The item's screen: the ancestor right under the canvas. The burst is its last child, so it
// flies over everything the screen shows.
bb::GameObject* ScreenOf(bb::GameObject* item) {
    // Climbs for as long as there is a grandparent, so it stops one level below the root. An item
    // that is the root, or sits right under it, comes back as itself.
    bb::GameObject* o = item;
    while (o->Parent() && o->Parent()->Parent())
        o = o->Parent();
    return o;
}

// The anchors coincide at the parent's centre, so the size delta is the node's real size and
// position zero is the parent's middle.
bb::GameObject* Rect(bb::Engine& engine, const char* name, bb::GameObject* parent, glm::vec2 size) {
    bb::GameObject* o = engine.CreateObject(name, parent);
    auto& r = o->AddComponent<bb::RectTransform>();
    r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.SetPivot({0.5f, 0.5f});
    r.SetSizeDelta(size);
    r.SetAnchoredPosition({0, 0});
    return o;
}

} // namespace

void Celebration::Burst(bb::GameObject* item) {
    if (!item) return;
    bb::Engine& engine = item->engine();
    bb::GameObject* screen = ScreenOf(item);
    bb::GameObject* burst = Rect(engine, kBurstNode, screen, {0, 0});
    // The burst hangs under the screen, so it takes the item's position once, here. The pieces
    // then fly relative to this point even if the item moves.
    burst->transform().SetPosition(item->transform().Position());
    // The extra 0.05 s lets the piece tweens reach their end before the node goes, taking the
    // flash and the pieces with it.
    engine.scheduler().After(burst, kBurstTime + 0.05, [burst] { burst->engine().Destroy(burst); });

    // A ring of light that opens and fades first.
    bb::GameObject* flash = Rect(engine, "Flash", burst, {60, 60});
    auto& shine = flash->AddComponent<bb::Image>();
    ScreenSprites::Set(shine, kRingSprite);
    shine.SetColor({1.0f, 0.95f, 0.7f, 0.9f});
    shine.SetRaycastTarget(false);
    // k runs from 0 to 1 in 0.4 s. At k = 0.5 the ring is 200 units wide and its alpha is 0.9 *
    // 0.25 = 0.225.
    bb::Tween::To(
        flash, [] { return 0.0f; },
        [flash, &shine](float k) {
            bb::RectTransform::Of(*flash).SetSizeDelta(glm::vec2(60.0f + 280.0f * k));
            shine.SetColor({1.0f, 0.95f, 0.7f, 0.9f * (1.0f - k) * (1.0f - k)});
        },
        1.0f, 0.4f)
        .SetEase(bb::Ease::OutQuad);

    // Confetti out of the item on fixed paths: up and outward, then falling, spinning and fading.
    for (int i = 0; i < kPieces; ++i) {
        bb::GameObject* piece = Rect(engine, "Piece", burst, i % 3 == 0 ? glm::vec2(24, 15) : glm::vec2(15, 28));
        auto& paper = piece->AddComponent<bb::Image>();
        const glm::vec4 colour = kColours[i % std::size(kColours)];
        paper.SetColor(colour);
        paper.SetRaycastTarget(false);
        // Spread evenly (the golden ratio's steps) over the upper half-turn, faster every other one.
        const float angle = 0.3f + 2.54f * std::fmod(static_cast<float>(i) * kGoldenRatio, 1.0f);
        const float speed = (i % 2 ? 720.0f : 520.0f) + 9.0f * static_cast<float>(i % 5);
        const glm::vec2 velocity(std::cos(angle) * speed, std::sin(angle) * speed);
        const float spin = (i % 2 ? 1.0f : -1.0f) * (540.0f + 40.0f * static_cast<float>(i % 4));
        // The value goes linearly from 0 to kBurstTime in kBurstTime, so t is the elapsed time in
        // seconds. The flight formula relies on that, and another ease would bend the motion.
        bb::Tween::To(
            piece, [] { return 0.0f; },
            [piece, &paper, velocity, spin, colour](float t) {
                const glm::vec2 at = velocity * t - glm::vec2(0.0f, 0.5f * kGravity * t * t);
                piece->transform().SetLocalPosition({at.x, at.y, 0.0f});
                piece->transform().SetLocalEulerAngles({0.0f, 0.0f, spin * t});
                // Opaque for the first 0.495 s, then a straight fade over the remaining 0.405 s.
                // At t = 0.7 the alpha is about 0.49.
                const float fade =
                    t < 0.55f * kBurstTime ? 1.0f : 1.0f - (t - 0.55f * kBurstTime) / (0.45f * kBurstTime);
                paper.SetColor({colour.r, colour.g, colour.b, std::max(0.0f, fade)});
            },
            kBurstTime, kBurstTime)
            .SetEase(bb::Ease::Linear);
    }
}

// Runs for 0.48 s in all. The item's resting scale is taken to be 1: a bounce still running is
// ended and the scale reset first, so quick repeats do not build on a half-stretched size.
void Celebration::Bounce(bb::GameObject* item) {
    if (!item) return;
    bb::Tween::KillTweensOf(item, true);
    item->transform().SetLocalScale(glm::vec3(1.0f));
    bb::Sequence::Create(item->engine())
        .Append(bb::Tween::Scale(item, glm::vec3(1.16f, 1.28f, 1.0f), 0.1f).SetEase(bb::Ease::OutQuad))
        .Append(bb::Tween::Scale(item, glm::vec3(1.12f, 0.9f, 1.0f), 0.1f).SetEase(bb::Ease::InOutQuad))
        .Append(bb::Tween::Scale(item, glm::vec3(0.97f, 1.06f, 1.0f), 0.1f).SetEase(bb::Ease::InOutQuad))
        .Append(bb::Tween::Scale(item, 1.0f, 0.18f).SetEase(bb::Ease::OutBack));
}

void Celebration::CountDown(bb::Text* counter, int from, int to) {
    if (!counter) return;
    bb::GameObject* owner = &counter->gameObject();
    // A count still running must end before the new start is written, or its last text would
    // replace it.
    bb::Tween::KillTweensOf(owner, true);
    counter->SetText(std::to_string(from));
    // OutQuad makes the number drop fast and then settle: from 500 to 200, it shows 275 at half
    // time. The tween works in floats, which cannot hold every integer above 16777216, so the
    // completion step writes the exact target.
    bb::Tween::To(
        owner, [from] { return static_cast<float>(from); },
        [counter](float v) { counter->SetText(std::to_string(static_cast<int>(std::lround(v)))); },
        static_cast<float>(to), kCountTime)
        .SetEase(bb::Ease::OutQuad)
        .OnComplete([counter, to] { counter->SetText(std::to_string(to)); });
}

// A null item or counter skips only its own part, and the sound still plays.
void Celebration::Purchase(bb::GameObject* item, bb::Text* gold, int goldBefore, int goldAfter) {
    Burst(item);
    Bounce(item);
    CountDown(gold, goldBefore, goldAfter);
    if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::GameSuccess);
}

void Celebration::Unlock(bb::GameObject* item) {
    Burst(item);
    Bounce(item);
    if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::GameSuccess);
}
