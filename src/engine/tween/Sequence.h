#pragma once
#include "engine/tween/Tween.h"

#include <functional>

namespace bb {

class Engine;

// A timeline of tweens and callbacks, itself a tween (it can be appended to another sequence,
// killed, completed, given a delay, a link and a completion callback; its own ease is linear).
//
//   bb::Sequence::Create(engine)
//       .Append(bb::Tween::LocalMove(coin, scatter, 0.5f))
//       .Append(bb::Tween::LocalMove(coin, glm::vec3(0), 1.0f))
//       .AppendCallback([=] { Arrive(coin); });
//
// Items are added before the sequence's first frame; later additions are refused with a log line,
// as are tweens that already ran or belong to another sequence. An appended tween leaves the
// system's own list and is stepped only by the sequence. The sequence is linked to every object its
// tweens move: when one is removed or released, the whole sequence ends without calling back. Items
// that fall due in the same frame run in timeline order (ties in the order added), so a callback
// appended after a tween runs after that tween's own completion callback.
class Sequence : public Tween {
public:
    Sequence() = default;
    static Sequence Create(Engine& engine);
    // On Engine::Current().
    static Sequence Create();

    // After everything so far.
    Sequence& Append(const Tween& tween);
    // At the same start as the tween appended (or inserted) last.
    Sequence& Join(const Tween& tween);
    // At `seconds` on the timeline.
    Sequence& Insert(float seconds, const Tween& tween);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float seconds, std::function<void()> fn);
    Sequence& AppendInterval(float seconds);

    Sequence& SetDelay(float seconds);
    Sequence& SetLink(GameObject* object);
    Sequence& OnComplete(std::function<void()> fn);
    Sequence& SetEase(Ease) = delete;

private:
    explicit Sequence(std::shared_ptr<TweenCore> core) : Tween(std::move(core)) {}
    std::shared_ptr<TweenCore> Editable(const char* what) const;
    void Place(double at, const Tween& tween, bool join);
};

} // namespace bb
