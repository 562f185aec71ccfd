/*
 * Collects parameters, states and transitions by name, then checks them and resolves the names to
 * indices in Build. Each call returns the builder for chaining, and modifiers such as Length or
 * Blend change the state or transition added last. A modifier with nothing to change does not
 * throw; it notes itself in misuse_, and Build reports that before anything else. Because names
 * are resolved only in Build, a transition may be described before the states and parameters it
 * mentions.
 */
#include "engine/anim/AnimatorControllerBuilder.h"

#include <stdexcept>

namespace bb {

namespace {
// Equality is kept to ints, since Animator compares whole numbers there and would drop a float's
// fraction: 1.5 would equal 1.
bool Suits(AnimCondition::Mode mode, AnimParamType type) {
    using Mode = AnimCondition::Mode;
    switch (mode) {
    case Mode::True:
    case Mode::False:
        return type == AnimParamType::Bool || type == AnimParamType::Trigger;
    case Mode::Equals:
    case Mode::NotEquals:
        return type == AnimParamType::Int;
    case Mode::Greater:
    case Mode::Less:
        return type == AnimParamType::Int || type == AnimParamType::Float;
    }
    return false;
}
} // namespace

AnimatorControllerBuilder& AnimatorControllerBuilder::Float(const std::string& name, float defaultValue) {
    parameters_.push_back({name, AnimParamType::Float, defaultValue});
    return *this;
}

// All types share one float per parameter, so ints are converted here and bools become 0 or 1.
AnimatorControllerBuilder& AnimatorControllerBuilder::Int(const std::string& name, int defaultValue) {
    parameters_.push_back({name, AnimParamType::Int, static_cast<float>(defaultValue)});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Bool(const std::string& name, bool defaultValue) {
    parameters_.push_back({name, AnimParamType::Bool, defaultValue ? 1.0f : 0.0f});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Trigger(const std::string& name) {
    parameters_.push_back({name, AnimParamType::Trigger, 0.0f});
    return *this;
}

// Starts with a length of 1 second, speed 1 and looping, which the next Length, Speed and Loop
// calls may replace.
AnimatorControllerBuilder& AnimatorControllerBuilder::State(const std::string& name) {
    states_.push_back({name, 1.0f, 1.0f, true});
    return *this;
}

// Nothing is checked here; Build refuses a length that is not above 0.
AnimatorControllerBuilder& AnimatorControllerBuilder::Length(float seconds) {
    if (states_.empty()) {
        misuse_ = "Length";
    } else {
        states_.back().length = seconds;
    }
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Speed(float speed) {
    if (states_.empty()) {
        misuse_ = "Speed";
    } else {
        states_.back().speed = speed;
    }
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Loop(bool loop) {
    if (states_.empty()) {
        misuse_ = "Loop";
    } else {
        states_.back().loop = loop;
    }
    return *this;
}

// Kept as a name, so it may be called before the state is added. A second call replaces the first.
AnimatorControllerBuilder& AnimatorControllerBuilder::Default(const std::string& state) {
    default_ = state;
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Transition(const std::string& from, const std::string& to) {
    // An empty source is how AnyState marks its transitions, so letting one through here would
    // turn a mistake into a transition from every state.
    if (from.empty()) {
        misuse_ = "Transition without a source (AnyState is for any)";
        return *this;
    }
    PendingTransition t;
    t.from = from;
    t.to = to;
    transitions_.push_back(std::move(t));
    return *this;
}

// Leaves the source empty, which Build turns into kAnyState.
AnimatorControllerBuilder& AnimatorControllerBuilder::AnyState(const std::string& to) {
    PendingTransition t;
    t.to = to;
    transitions_.push_back(std::move(t));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Blend(float seconds) {
    if (transitions_.empty()) {
        misuse_ = "Blend";
    } else {
        // A negative time, or NaN, fails the comparison and becomes 0, an immediate switch.
        transitions_.back().blend = seconds > 0 ? seconds : 0;
    }
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::ExitTime(float normalizedTime) {
    if (transitions_.empty()) {
        misuse_ = "ExitTime";
    } else {
        transitions_.back().exitTime = normalizedTime;
    }
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::ToSelf(bool allowed) {
    if (transitions_.empty()) {
        misuse_ = "ToSelf";
    } else {
        transitions_.back().toSelf = allowed;
    }
    return *this;
}

// Each call adds one more condition to the last transition, and all of them must hold. The
// threshold has no effect for True and False.
AnimatorControllerBuilder& AnimatorControllerBuilder::When(const std::string& parameter, AnimCondition::Mode mode,
                                                           float threshold) {
    if (transitions_.empty()) {
        misuse_ = "When";
    } else {
        transitions_.back().conditions.push_back({parameter, mode, threshold});
    }
    return *this;
}

// Works on copies and leaves the builder unchanged, so it can be called again and gives a separate
// controller each time. It throws at the first error, and the unfinished controller is then
// discarded. Parameters and states go in before the transitions, which look up their indices in
// them.
std::shared_ptr<const AnimatorController> AnimatorControllerBuilder::Build() const {
    if (!misuse_.empty()) throw std::invalid_argument("animator: " + misuse_ + " before anything it applies to");
    auto c = std::make_shared<AnimatorController>();
    for (const auto& p : parameters_) {
        if (p.name.empty()) throw std::invalid_argument("animator: a parameter has no name");
        // The controller holds only the earlier parameters at this point, so a match means the
        // name is repeated.
        if (c->ParameterIndex(p.name) >= 0) throw std::invalid_argument("animator: parameter \"" + p.name + "\" twice");
        c->parameters_.push_back(p);
    }
    if (states_.empty()) throw std::invalid_argument("animator: no states");
    for (const auto& s : states_) {
        // The star is reserved because the JSON form uses it as the source of any-state
        // transitions.
        if (s.name.empty() || s.name == "*") throw std::invalid_argument("animator: a state needs a name other than *");
        if (c->StateIndex(s.name) >= 0) throw std::invalid_argument("animator: state \"" + s.name + "\" twice");
        // Written as a negation so that NaN is refused as well. Animator divides by this length to
        // get its cycles.
        if (!(s.length > 0)) throw std::invalid_argument("animator: state \"" + s.name + "\" needs a length above 0");
        c->states_.push_back(s);
    }
    // Without a chosen default, defaultState_ stays 0, the first state added.
    if (!default_.empty()) {
        c->defaultState_ = c->StateIndex(default_);
        if (c->defaultState_ < 0) throw std::invalid_argument("animator: no state \"" + default_ + "\" to start in");
    }
    for (const auto& t : transitions_) {
        const std::string label = (t.from.empty() ? std::string("*") : t.from) + " -> " + t.to;
        AnimTransition out;
        out.from = t.from.empty() ? AnimTransition::kAnyState : c->StateIndex(t.from);
        // An unknown name and kAnyState are both -1, so the source name has to be checked too;
        // otherwise a misspelt source would become an any-state transition.
        if (!t.from.empty() && out.from < 0)
            throw std::invalid_argument("animator: " + label + ": no state \"" + t.from + "\"");
        out.to = c->StateIndex(t.to);
        if (out.to < 0) throw std::invalid_argument("animator: " + label + ": no state \"" + t.to + "\"");
        // With nothing to wait for, Holds would be true on every update and the transition would
        // fire at once.
        if (t.conditions.empty() && !t.exitTime)
            throw std::invalid_argument("animator: " + label + " has no condition and no exit time");
        out.exitTime = t.exitTime;
        out.duration = t.blend;
        out.toSelf = t.toSelf;
        for (const auto& pc : t.conditions) {
            const int index = c->ParameterIndex(pc.parameter);
            if (index < 0)
                throw std::invalid_argument("animator: " + label + ": no parameter \"" + pc.parameter + "\"");
            // The index has just been checked, so the type can be read. A Greater test on a bool,
            // for example, is refused here, and Holds can then compare values without looking at
            // types.
            if (!Suits(pc.mode, c->parameters_[index].type))
                throw std::invalid_argument("animator: " + label + ": the test does not suit parameter \"" +
                                            pc.parameter + "\"");
            out.conditions.push_back({index, pc.mode, pc.threshold});
        }
        c->transitions_.push_back(std::move(out));
    }
    return c;
}

} // namespace bb
