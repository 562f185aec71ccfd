#pragma once
#include "engine/anim/AnimatorController.h"

#include <memory>
#include <optional>
#include <string>

namespace bb {

// Builds an AnimatorController in code:
//
//   auto soldier = bb::AnimatorControllerBuilder()
//       .Int("ActionState")
//       .State("Idle").State("Run").Length(0.6f)
//       .Transition("Idle", "Run").Blend(0.1f).When("ActionState", AnimCondition::Mode::Equals, 1)
//       .AnyState("Win").When("ActionState", AnimCondition::Mode::Equals, 4)
//       .Build();
//
// Length, Speed and Loop shape the state added last; Blend, ExitTime, ToSelf and When the
// transition added last. Names are resolved and checked by Build(), which throws
// std::invalid_argument on the first problem.
class AnimatorControllerBuilder {
public:
    AnimatorControllerBuilder& Float(const std::string& name, float defaultValue = 0);
    AnimatorControllerBuilder& Int(const std::string& name, int defaultValue = 0);
    AnimatorControllerBuilder& Bool(const std::string& name, bool defaultValue = false);
    AnimatorControllerBuilder& Trigger(const std::string& name);

    // A looping state of 1 s.
    AnimatorControllerBuilder& State(const std::string& name);
    AnimatorControllerBuilder& Length(float seconds);
    AnimatorControllerBuilder& Speed(float speed);
    AnimatorControllerBuilder& Loop(bool loop);
    AnimatorControllerBuilder& Default(const std::string& state);

    // Switches at once, with no exit time, when its conditions hold.
    AnimatorControllerBuilder& Transition(const std::string& from, const std::string& to);
    AnimatorControllerBuilder& AnyState(const std::string& to);
    AnimatorControllerBuilder& Blend(float seconds);
    AnimatorControllerBuilder& ExitTime(float normalizedTime);
    AnimatorControllerBuilder& ToSelf(bool allowed = true);
    AnimatorControllerBuilder& When(const std::string& parameter, AnimCondition::Mode mode, float threshold = 0);

    std::shared_ptr<const AnimatorController> Build() const;

private:
    struct PendingCondition {
        std::string parameter;
        AnimCondition::Mode mode;
        float threshold;
    };
    struct PendingTransition {
        std::string from; // empty: any state
        std::string to;
        float blend = 0;
        std::optional<float> exitTime;
        bool toSelf = false;
        std::vector<PendingCondition> conditions;
    };
    std::vector<AnimParameter> parameters_;
    std::vector<AnimState> states_;
    std::vector<PendingTransition> transitions_;
    std::string default_;
    std::string misuse_; // a modifier with nothing to modify; reported by Build
};

} // namespace bb
