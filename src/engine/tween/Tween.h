#pragma once
#include "engine/tween/Ease.h"

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

namespace bb {

class Engine;
class Fadable;
class GameObject;
class TweenCore;

// A handle to a tween: a value driven from wherever it is when the tween starts to a target over a
// duration, on frame time (the game's pause flag does not stop it), with an ease (Ease::Default,
// out-quad, unless set). Built by the factories below and run by the engine's TweenSystem, which
// is added on first use:
//
//   bb::Tween::LocalMove(obj, target, 0.6f).SetEase(bb::Ease::InOutSine).OnComplete(fn);
//
// Start values are read at the tween's first frame (after its delay), so a tween appended to a
// sequence starts from where the previous one left the object. Several tweens on one value all
// write it, the newest last.
//
// Lifetime: a tween is linked to the object it moves (and to any SetLink object). It keeps running
// while that object is hidden (a floating text finishes its rise), but it ends without calling back
// as soon as a link is destroyed or released to the pool; KillTweensOf stops them explicitly (a pool
// user that releases and respawns a copy between two frames should call it). Tweens linked to
// nothing end with the scene.
//
// A handle is a weak reference: it may be copied and kept, and every call on it is safe and does
// nothing once the tween has completed or been killed. Callbacks run on the main thread inside the
// frame; they may start new tweens (which take their first step in the next frame), kill tweens, or
// release or destroy the object.
class Tween {
public:
    Tween() = default;

    static Tween LocalMove(GameObject* object, const glm::vec3& target, float duration);
    static Tween Move(GameObject* object, const glm::vec3& worldTarget, float duration);
    // Only the y of the (world / local) position; x and z stay free for others.
    static Tween MoveY(GameObject* object, float worldY, float duration);
    static Tween LocalMoveY(GameObject* object, float y, float duration);
    // Rotations take the shortest way. The vec3 forms are Euler angles in degrees.
    static Tween LocalRotate(GameObject* object, const glm::quat& target, float duration);
    static Tween LocalRotate(GameObject* object, const glm::vec3& eulerDegrees, float duration);
    static Tween Rotate(GameObject* object, const glm::quat& worldTarget, float duration);
    static Tween Rotate(GameObject* object, const glm::vec3& worldEulerDegrees, float duration);
    // Local scale.
    static Tween Scale(GameObject* object, const glm::vec3& target, float duration);
    static Tween Scale(GameObject* object, float uniform, float duration);
    // Alpha of a widget or material. Linked to the Fadable's object when it is a Component.
    static Tween Fade(Fadable& target, float alpha, float duration);
    static Tween Fade(GameObject* link, Fadable& target, float alpha, float duration);
    // Anything else through a getter and a setter; `link` (may be null) bounds the lifetime.
    static Tween To(GameObject* link, std::function<float()> get, std::function<void(float)> set, float target,
                    float duration);
    static Tween To(GameObject* link, std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
                    const glm::vec3& target, float duration);
    static Tween To(GameObject* link, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
                    const glm::vec4& target, float duration);

    // Ends every running tween and sequence linked to the object; with `complete` they jump to their
    // end and call back instead. Returns how many.
    static int KillTweensOf(GameObject* object, bool complete = false);

    Tween& SetEase(Ease ease);
    // Waits this long (frame time) before starting.
    Tween& SetDelay(float seconds);
    // Also ends the tween when this object is removed or released.
    Tween& SetLink(GameObject* object);
    // Called once, when the tween reaches its end. Replaces an earlier callback.
    Tween& OnComplete(std::function<void()> fn);
    // Ends now, no callback. A tween inside a sequence is skipped by it from then on.
    void Kill();
    // Jumps to the end and calls back (a sequence: every pending item in order).
    void Complete();
    // Not yet completed or killed.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    // Seconds, delay not included. 0 once ended.
    float Duration() const;

protected:
    explicit Tween(std::shared_ptr<TweenCore> core) : core_(core) {}
    friend class Sequence;
    friend class TweenFactory;
    std::shared_ptr<TweenCore> Lock() const { return core_.lock(); }
    std::weak_ptr<TweenCore> core_;
};

} // namespace bb
