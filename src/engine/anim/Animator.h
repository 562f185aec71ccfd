#pragma once
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

// Plays an AnimatorController on a scene object: holds its parameter values and the current state,
// and says how far into that state it is and how far a blend from the previous state has come.
// It draws nothing; the renderer reads CurrentState(), Phase() and BlendWeight() to pose the model
// (previous pose at PreviousPhase(), mixed toward the current one by BlendWeight()).
//
// Advanced once per frame (OnFrame, the frame's delta time) while active; parameters may be set
// at any time, including from the fixed step, and take effect at the next update. While the engine
// is not viewed (Engine::Viewed) the states stand still: they only serve what is drawn. Each update
// first moves the clocks, then fires at most one transition: any-state transitions first, then
// those of the current state, each list in the order described. A transition may interrupt a
// running blend. Triggers stay set until a transition that tests them fires.
//
// When hidden the animator resets its parameters and state to the controller's defaults, so a
// pooled copy spawned again starts in its default pose; SetKeepStateOnHide(true) keeps them.
//
// Unknown parameter names and type mismatches do nothing but log once per controller and name
// (the getters then return 0 / false).
class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    // Replaces the controller and resets to its defaults.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }

    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    // For a caller that sets one int parameter very often: its index, looked up (and an unknown name
    // or wrong type logged) as SetInteger would, and SetIntegerAt(index, v), which does what
    // SetInteger(name, v) does without the search (nothing for -1). The index holds while
    // ControllerSerial() is unchanged; each SetController gives a serial no animator had before.
    int IntegerIndex(std::string_view name) const { return Lookup(name, "SetInteger", AnimParamType::Int); }
    void SetIntegerAt(int index, int value) {
        if (index >= 0) values_[index] = static_cast<float>(value);
    }
    uint64_t ControllerSerial() const { return serial_; }
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    // Bools and triggers.
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // -1 and an empty name without a controller.
    int CurrentStateIndex() const { return current_; }
    const std::string& CurrentState() const;
    // The state left by the last transition (-1 / empty before any).
    int PreviousStateIndex() const { return previous_; }
    const std::string& PreviousState() const;
    bool IsInState(std::string_view name) const { return !name.empty() && CurrentState() == name; }
    // Seconds since the current state was entered.
    float StateTime() const { return stateTime_; }
    // Cycles of the current state played: state time x speed / length; loops count on past 1.
    float NormalizedTime() const;
    // Where in its cycle the current state is: the fraction of the cycle for a looping state,
    // normalised time held at 1 for a one-shot.
    float Phase() const;
    float PreviousPhase() const;
    // Weight of the current state's pose, 0 -> 1 over the transition's blend; 1 when settled.
    float BlendWeight() const;
    bool InTransition() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }
    // Counts state entries (transitions, Play, resets), so a reader notices a state restarted.
    uint64_t StateEntries() const { return entries_; }
    // Called after each transition or Play, with the state entered (not on resets). Lets a screen
    // start its own tweens when its animation reaches a state.
    void OnStateEntered(std::function<void(const std::string& state)> fn) { onEntered_ = std::move(fn); }

    // Jumps to a state at once, no blend. Unknown names log once and do nothing.
    void Play(std::string_view state);
    // Back to the controller's defaults: parameters, default state, no previous state.
    void Rebind();
    void SetKeepStateOnHide(bool keep) { keepStateOnHide_ = keep; }

    // Moves the clocks by dt seconds and fires at most one transition. OnFrame calls it.
    void Update(float dt);

    void OnFrame() override;
    void OnHide() override;

private:
    int Lookup(std::string_view name, const char* use, AnimParamType wanted, bool triggerAsBool = false) const;
    void Warn(const std::string& key, const std::string& line) const;
    bool Holds(const AnimTransition& t) const;
    void Enter(int state, float blend);
    float PhaseOf(int state, float time) const;
    static uint64_t NextSerial();

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_; // one per parameter; ints and bools stored exactly
    uint64_t serial_ = NextSerial();
    int current_ = -1;
    int previous_ = -1;
    float stateTime_ = 0;
    float previousTime_ = 0;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    uint64_t entries_ = 0;
    std::function<void(const std::string&)> onEntered_;
    bool keepStateOnHide_ = false;
    mutable bool warnedNoController_ = false;
};

} // namespace bb
