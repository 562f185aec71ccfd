/*
 * Runs a state machine over a shared, read-only controller and keeps the per-object data here: one
 * float per parameter, the indices of the current and previous states, and their clocks. The named
 * setters and getters go through Lookup, which turns a name into an index into values_, or -1 when
 * the call is to be ignored. Update moves the clocks, picks a transition with Holds, clears the
 * triggers it used and hands over to Enter, which Play also uses. Rebind refills values_ from the
 * controller, which keeps it parallel to Parameters().
 */
#include "engine/anim/Animator.h"

#include "engine/core/Engine.h"

#include <atomic>
#include <cmath>

namespace bb {

namespace {
// Lives at namespace scope because the state name getters return a reference, which must outlast
// the call even when there is no state.
const std::string kNoState;

const char* TypeName(AnimParamType t) {
    switch (t) {
    case AnimParamType::Float:
        return "float";
    case AnimParamType::Int:
        return "int";
    case AnimParamType::Bool:
        return "bool";
    case AnimParamType::Trigger:
        return "trigger";
    }
    return "?";
}
} // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// The first serial is 1. The counter is shared by all animators and atomic, so two made on
// different threads still get different numbers.
uint64_t Animator::NextSerial() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // A new serial tells holders of an IntegerIndex result to look it up again: the same name may
    // sit at another position in the new controller.
    serial_ = NextSerial();
    Rebind();
}

// Leaves the serial alone, since the parameter order is that of the controller already set.
// Without a controller it ends with no values and no state.
void Animator::Rebind() {
    values_.clear();
    current_ = previous_ = -1;
    stateTime_ = previousTime_ = blendElapsed_ = blendDuration_ = 0;
    if (!controller_) return;
    for (const auto& p : controller_->Parameters())
        values_.push_back(p.defaultValue);
    current_ = controller_->DefaultState();
    ++entries_;
}

// Needs a controller, which holds the set of seen keys; callers check for one first. The key
// counts as seen even when no engine is current to log the line.
void Animator::Warn(const std::string& key, const std::string& line) const {
    if (!controller_->FirstWarning(key)) return;
    if (Engine* e = Engine::Current()) e->log().Warning(line);
}

int Animator::Lookup(std::string_view name, const char* use, AnimParamType wanted, bool triggerAsBool) const {
    if (!controller_) {
        if (!warnedNoController_) {
            warnedNoController_ = true;
            if (Engine* e = Engine::Current()) e->log().Warning("animator: no controller; parameters are ignored");
        }
        return -1;
    }
    const int index = controller_->ParameterIndex(name);
    if (index < 0) {
        // The key leaves out the use, so a misspelt name logs once whichever method asks first.
        // The type mismatch below is keyed by use as well: "SetFloat:Fire" and "GetFloat:Fire"
        // each log once.
        std::string key(name);
        key += '?'; // built this way round: GCC 12 mis-warns on "?" + std::string
        Warn(key, "animator: no parameter \"" + std::string(name) + "\"; " + use + " ignored");
        return -1;
    }
    const AnimParamType type = controller_->Parameters()[index].type;
    if (type != wanted && !(triggerAsBool && type == AnimParamType::Trigger)) {
        Warn(std::string(use) + ":" + std::string(name), "animator: parameter \"" + std::string(name) +
                                                             "\" is of type " + TypeName(type) + "; " + use +
                                                             " ignored");
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Lookup(name, "SetFloat", AnimParamType::Float); i >= 0) values_[i] = value;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Lookup(name, "SetInteger", AnimParamType::Int); i >= 0) values_[i] = static_cast<float>(value);
}

// Accepts a trigger too: true arms it as SetTrigger does, false clears it.
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Lookup(name, "SetBool", AnimParamType::Bool, true); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = Lookup(name, "SetTrigger", AnimParamType::Trigger); i >= 0) values_[i] = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = Lookup(name, "ResetTrigger", AnimParamType::Trigger); i >= 0) values_[i] = 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = Lookup(name, "GetFloat", AnimParamType::Float);
    return i >= 0 ? values_[i] : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const int i = Lookup(name, "GetInteger", AnimParamType::Int);
    return i >= 0 ? static_cast<int>(values_[i]) : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = Lookup(name, "GetBool", AnimParamType::Bool, true);
    return i >= 0 && values_[i] != 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->ParameterIndex(name) >= 0;
}

const std::string& Animator::CurrentState() const {
    return current_ >= 0 ? controller_->States()[current_].name : kNoState;
}

const std::string& Animator::PreviousState() const {
    return previous_ >= 0 ? controller_->States()[previous_].name : kNoState;
}

// The division relies on Build refusing a length that is not above 0. At speed 2 and length 4, 3
// seconds give 1.5 cycles.
float Animator::NormalizedTime() const {
    if (current_ < 0) return 0.0f;
    const AnimState& s = controller_->States()[current_];
    return stateTime_ * s.speed / s.length;
}

// 1.5 cycles give 0.5 for a looping state and 1 for a one-shot. Using floor rather than truncation
// keeps a loop with negative speed in range: -0.25 cycles give 0.75.
float Animator::PhaseOf(int state, float time) const {
    if (state < 0) return 0.0f;
    const AnimState& s = controller_->States()[state];
    const float cycles = time * s.speed / s.length;
    if (!s.loop) return cycles < 1.0f ? cycles : 1.0f;
    return cycles - std::floor(cycles);
}

float Animator::Phase() const {
    return PhaseOf(current_, stateTime_);
}
float Animator::PreviousPhase() const {
    return PhaseOf(previous_, previousTime_);
}

float Animator::BlendWeight() const {
    // InTransition also requires a duration above 0, so the division below never meets zero. 0.02
    // seconds into a 0.1 second blend the weight is 0.2.
    if (!InTransition()) return 1.0f;
    return blendElapsed_ / blendDuration_;
}

bool Animator::Holds(const AnimTransition& t) const {
    // For an any-state transition the exit time is measured on whichever state is current.
    if (t.exitTime && NormalizedTime() < *t.exitTime) return false;
    using Mode = AnimCondition::Mode;
    for (const auto& c : t.conditions) {
        const float v = values_[c.parameter];
        bool ok = false;
        switch (c.mode) {
        case Mode::True:
            ok = v != 0.0f;
            break;
        case Mode::False:
            ok = v == 0.0f;
            break;
        // Ints are stored exactly and thresholds read as whole numbers.
        case Mode::Equals:
            // A threshold of 2.6 rounds to 3 here, so a stored 3 is equal; Greater and Less use
            // the threshold unrounded.
            ok = static_cast<int>(v) == static_cast<int>(std::lround(c.threshold));
            break;
        case Mode::NotEquals:
            ok = static_cast<int>(v) != static_cast<int>(std::lround(c.threshold));
            break;
        case Mode::Greater:
            ok = v > c.threshold;
            break;
        case Mode::Less:
            ok = v < c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// The state being left hands its clock to previousTime_, so its pose carries on from where it was.
// Only one previous state is kept: if B is left for C while A is still blending into B, A drops
// out and the new blend starts from B.
void Animator::Enter(int state, float blend) {
    previous_ = current_;
    previousTime_ = stateTime_;
    current_ = state;
    stateTime_ = 0;
    blendElapsed_ = 0;
    blendDuration_ = blend;
    ++entries_;
    // Runs after all the fields are set, so the callback sees the new state and its own call to
    // Play is not overwritten.
    if (onEntered_) {
        auto fn = onEntered_; // a copy: the callback may replace itself
        fn(CurrentState());
    }
}

void Animator::Play(std::string_view state) {
    if (!controller_) return;
    const int index = controller_->StateIndex(state);
    if (index < 0) {
        std::string key(state);
        key += ":state";
        Warn(key, "animator: no state \"" + std::string(state) + "\"; Play ignored");
        return;
    }
    // With no blend, BlendWeight is 1 at once. Playing the state that is already current restarts
    // it from time 0.
    Enter(index, 0);
}

void Animator::Update(float dt) {
    if (!controller_ || current_ < 0) return;
    // A dt of 0 or less stops the clocks but not the tests below, so Update(0) still acts on
    // changed parameters.
    if (dt > 0) {
        stateTime_ += dt;
        // Tested before adding, so the last step may overshoot: 0.09 + 0.02 of a 0.1 second blend
        // ends it, and BlendWeight then returns 1, not 1.1. After that the previous state's clock
        // stands still.
        if (InTransition()) {
            previousTime_ += dt;
            blendElapsed_ += dt;
        }
    }
    const auto& transitions = controller_->Transitions();
    const AnimTransition* chosen = nullptr;
    // Without the check on the target, an any-state transition whose bool stays true would restart
    // its state on every update.
    for (const auto& t : transitions)
        if (t.from == AnimTransition::kAnyState && (t.to != current_ || t.toSelf) && Holds(t)) {
            chosen = &t;
            break;
        }
    // toSelf plays no part here: a transition written from a state to itself can fire without it.
    if (!chosen)
        for (const auto& t : transitions)
            if (t.from == current_ && Holds(t)) {
                chosen = &t;
                break;
            }
    if (!chosen) return;
    // Triggers the chosen transition does not test stay armed. Clearing comes before Enter so that
    // a trigger set by the callback survives to the next update.
    for (const auto& c : chosen->conditions)
        if (controller_->Parameters()[c.parameter].type == AnimParamType::Trigger) values_[c.parameter] = 0.0f;
    Enter(chosen->to, chosen->duration);
}

void Animator::OnFrame() {
    if (!engine().Viewed()) return;
    Update(static_cast<float>(engine().DeltaTime()));
}

void Animator::OnHide() {
    if (!keepStateOnHide_) Rebind();
}

} // namespace bb
