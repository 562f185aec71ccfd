/*
 * Creates tweens and steers them through light handles. Each factory supplies a getter and a
 * setter, MakeValue wraps them in a ValueDriver, and Make puts that driver in a TweenCore,
 * registers the core with the engine's TweenSystem and returns the handle. Failures along this
 * path yield an empty Tween rather than an exception. The handle's methods lock the core first and
 * do nothing without one, so calls can be chained on an empty handle.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Engine.h"
#include "engine/tween/Fadable.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenSystem.h"

namespace bb {

namespace {

// Progress above 1 extrapolates, which is how OutBack overshoots: from 2 to 6 at 1.1 gives 6.4.
template <class T> T Blend(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}

// Rotations need their own version, because a component-wise blend of two unit quaternions
// generally leaves unit length.
template <> glm::quat Blend(const glm::quat& from, const glm::quat& to, float t) {
    return glm::slerp(from, to, t); // glm picks the shorter arc
}

// Animates one value through a getter and a setter. The starting value is read in Start, not at
// construction, so the tween begins from whatever the value is by then.
template <class T> class ValueDriver : public TweenDriver {
public:
    ValueDriver(std::function<T()> get, std::function<void(const T&)> set, T to)
        : get_(std::move(get)), set_(std::move(set)), to_(to) {}
    void Start() override { from_ = get_(); }
    // The end step writes the target itself, so rounding in the blend or the curve leaves no
    // residue.
    void Apply(float eased, bool end) override { set_(end ? to_ : Blend(from_, to_, eased)); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    T from_{};
    T to_;
};

// Declared early because MakeValue calls it, while its body has to wait for TweenFactory, which is
// defined outside the unnamed namespace.
Tween Make(Engine* engine, GameObject* link, std::unique_ptr<TweenDriver> driver, float duration);

template <class T>
Tween MakeValue(Engine* engine, GameObject* link, std::function<T()> get, std::function<void(const T&)> set, T to,
                float duration) {
    // Calling an empty std::function throws, so a missing one is turned away here, before a driver
    // exists to call it.
    if (!get || !set) {
        if (engine) engine->log().Warning("tween: a value tween needs a getter and a setter; ignored");
        return {};
    }
    return Make(engine, link, std::make_unique<ValueDriver<T>>(std::move(get), std::move(set), to), duration);
}

// Transform tweens need their object; a null one is a caller's slip worth a line, not a crash.
Engine* EngineOf(GameObject* object, const char* what) {
    if (object) return &object->engine();
    if (Engine* e = Engine::Current()) e->log().Warning(std::string("tween: ") + what + " of a null object; ignored");
    return nullptr;
}

} // namespace

// Friend access to the handle's constructor without exposing it.
class TweenFactory {
public:
    static Tween Wrap(std::shared_ptr<TweenCore> core) { return Tween(std::move(core)); }
};

namespace {
Tween Make(Engine* engine, GameObject* link, std::unique_ptr<TweenDriver> driver, float duration) {
    // The engine is null when a tween was asked for without a link while no engine was current.
    if (!engine) return {};
    auto core = std::make_shared<TweenCore>();
    core->engine = engine;
    core->driver = std::move(driver);
    // Written as a test for greater than zero, so a NaN duration becomes 0 just as a negative one
    // does.
    core->duration = duration > 0 ? duration : 0;
    if (link) core->links.push_back(link);
    TweenSystem::Of(*engine).Add(core);
    return TweenFactory::Wrap(core);
}
} // namespace

// The lambdas capture the bare object pointer, so the object is also passed as the link, which
// ties the tween to its lifetime. The other transform tweens follow the same pattern.
Tween Tween::LocalMove(GameObject* object, const glm::vec3& target, float duration) {
    Engine* e = EngineOf(object, "LocalMove");
    if (!e) return {};
    return MakeValue<glm::vec3>(
        e, object, [object] { return object->transform().LocalPosition(); },
        [object](const glm::vec3& v) { object->transform().SetLocalPosition(v); }, target, duration);
}

Tween Tween::Move(GameObject* object, const glm::vec3& worldTarget, float duration) {
    Engine* e = EngineOf(object, "Move");
    if (!e) return {};
    return MakeValue<glm::vec3>(
        e, object, [object] { return object->transform().Position(); },
        [object](const glm::vec3& v) { object->transform().SetPosition(v); }, worldTarget, duration);
}

Tween Tween::MoveY(GameObject* object, float worldY, float duration) {
    Engine* e = EngineOf(object, "MoveY");
    if (!e) return {};
    return MakeValue<float>(
        e, object, [object] { return object->transform().Position().y; },
        [object](const float& y) {
            // The position is read afresh at each step and only y replaced, so changes made to x
            // and z by other code during the tween survive.
            glm::vec3 p = object->transform().Position();
            p.y = y;
            object->transform().SetPosition(p);
        },
        worldY, duration);
}

Tween Tween::LocalMoveY(GameObject* object, float y, float duration) {
    Engine* e = EngineOf(object, "LocalMoveY");
    if (!e) return {};
    return MakeValue<float>(
        e, object, [object] { return object->transform().LocalPosition().y; },
        [object](const float& v) {
            // As in MoveY, the other two coordinates are taken from the current local position,
            // not from the start of the tween.
            glm::vec3 p = object->transform().LocalPosition();
            p.y = v;
            object->transform().SetLocalPosition(p);
        },
        y, duration);
}

// The target is normalised because slerp expects unit quaternions; a caller may pass one of
// another length.
Tween Tween::LocalRotate(GameObject* object, const glm::quat& target, float duration) {
    Engine* e = EngineOf(object, "LocalRotate");
    if (!e) return {};
    return MakeValue<glm::quat>(
        e, object, [object] { return object->transform().LocalRotation(); },
        [object](const glm::quat& q) { object->transform().SetLocalRotation(q); }, glm::normalize(target), duration);
}

// The angles become a quaternion before blending, so they set an end pose, not an amount of
// turning. From rest, 270 degrees about one axis turns 90 the other way, and 360 shows no turn at
// all.
Tween Tween::LocalRotate(GameObject* object, const glm::vec3& eulerDegrees, float duration) {
    return LocalRotate(object, Transform::Euler(eulerDegrees), duration);
}

Tween Tween::Rotate(GameObject* object, const glm::quat& worldTarget, float duration) {
    Engine* e = EngineOf(object, "Rotate");
    if (!e) return {};
    return MakeValue<glm::quat>(
        e, object, [object] { return object->transform().Rotation(); },
        [object](const glm::quat& q) { object->transform().SetRotation(q); }, glm::normalize(worldTarget), duration);
}

Tween Tween::Rotate(GameObject* object, const glm::vec3& worldEulerDegrees, float duration) {
    return Rotate(object, Transform::Euler(worldEulerDegrees), duration);
}

Tween Tween::Scale(GameObject* object, const glm::vec3& target, float duration) {
    Engine* e = EngineOf(object, "Scale");
    if (!e) return {};
    return MakeValue<glm::vec3>(
        e, object, [object] { return object->transform().LocalScale(); },
        [object](const glm::vec3& s) { object->transform().SetLocalScale(s); }, target, duration);
}

Tween Tween::Scale(GameObject* object, float uniform, float duration) {
    return Scale(object, glm::vec3(uniform), duration);
}

// The cast finds out whether the target is also a Component. One that is not gets no link, so the
// caller must keep it alive for as long as the tween runs.
Tween Tween::Fade(Fadable& target, float alpha, float duration) {
    GameObject* link = nullptr;
    if (auto* component = dynamic_cast<Component*>(&target)) link = &component->gameObject();
    return Fade(link, target, alpha, duration);
}

Tween Tween::Fade(GameObject* link, Fadable& target, float alpha, float duration) {
    Engine* e = link ? &link->engine() : Engine::Current();
    // Only the address is captured; the tween does not own or extend the life of the target.
    Fadable* f = &target;
    return MakeValue<float>(
        e, link, [f] { return f->Alpha(); }, [f](const float& a) { f->SetAlpha(a); }, alpha, duration);
}

Tween Tween::To(GameObject* link, std::function<float()> get, std::function<void(float)> set, float target,
                float duration) {
    Engine* e = link ? &link->engine() : Engine::Current();
    std::function<void(const float&)> setter;
    // The wrapper adapts a by-value setter to the const reference MakeValue takes. An empty setter
    // is left unwrapped, since a lambda around it would count as non-empty and slip past
    // MakeValue's check.
    if (set) setter = [set = std::move(set)](const float& v) { set(v); };
    return MakeValue<float>(e, link, std::move(get), std::move(setter), target, duration);
}

Tween Tween::To(GameObject* link, std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
                const glm::vec3& target, float duration) {
    Engine* e = link ? &link->engine() : Engine::Current();
    return MakeValue<glm::vec3>(e, link, std::move(get), std::move(set), target, duration);
}

Tween Tween::To(GameObject* link, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
                const glm::vec4& target, float duration) {
    Engine* e = link ? &link->engine() : Engine::Current();
    return MakeValue<glm::vec4>(e, link, std::move(get), std::move(set), target, duration);
}

// Returns 0 for a null object or an engine without a TweenSystem, otherwise the system's own
// count.
int Tween::KillTweensOf(GameObject* object, bool complete) {
    if (!object) return 0;
    auto* system = object->engine().GetSystem<TweenSystem>();
    return system ? system->KillTweensOf(object, complete) : 0;
}

// Unlike the setters below, this has no running or nested check. Switching curves midway can make
// the value jump: at half progress OutQuad gives 0.75 and InQuad 0.25.
Tween& Tween::SetEase(Ease ease) {
    if (auto core = Lock()) core->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    auto core = Lock();
    if (!core || !core->Running()) return *this;
    if (core->touched || core->nested) {
        core->engine->log().Warning("tween: delay set after the tween started or joined a sequence; ignored");
        return *this;
    }
    core->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLink(GameObject* object) {
    auto core = Lock();
    if (!core || !object || !core->Running()) return *this;
    // Sequence::Place copies the tween's links when it joins, so a link added afterwards would not
    // reach the sequence.
    if (core->nested) {
        core->engine->log().Warning("tween: link set on a tween inside a sequence; link the sequence instead");
        return *this;
    }
    // Links add up instead of replacing each other, and one already present is not stored twice.
    if (!core->LinksTo(object)) core->links.push_back(object);
    return *this;
}

// One callback is kept: a second call replaces the first. Tweens inside a sequence accept it too.
Tween& Tween::OnComplete(std::function<void()> fn) {
    auto core = Lock();
    if (core && core->Running()) core->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill() {
    if (auto core = Lock()) core->Kill();
}

void Tween::Complete() {
    auto core = Lock();
    if (!core || !core->Running()) return;
    if (core->nested) {
        core->engine->log().Warning("tween: Complete on a tween inside a sequence; complete the sequence");
        return;
    }
    // Setters may write through bare object pointers, so the links are checked before completing;
    // if one is gone, the tween is killed instead.
    if (!core->LinksAlive()) {
        core->Kill();
        return;
    }
    core->Complete();
}

bool Tween::IsActive() const {
    auto core = Lock();
    return core && core->Running();
}

// Gives 0 for an empty or finished tween as well as for a zero-length one, so use IsActive to tell
// them apart. The delay is stored separately and not included.
float Tween::Duration() const {
    auto core = Lock();
    return core && core->Running() ? static_cast<float>(core->duration) : 0.0f;
}

} // namespace bb
