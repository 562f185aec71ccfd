#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

class Resources;

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Bool;
    float defaultValue = 0; // ints and bools (0 / 1) too
};

struct AnimCondition {
    // True / False test a bool or trigger; Equals / NotEquals an int; Greater / Less an int or float.
    enum class Mode { True, False, Equals, NotEquals, Greater, Less };
    int parameter = -1;
    Mode mode = Mode::True;
    float threshold = 0;
};

struct AnimState {
    std::string name;
    float length = 1.0f; // seconds of one cycle at speed 1: what normalised time 1 means
    float speed = 1.0f;
    bool loop = true;
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimCondition> conditions; // all must hold
    // Also waits until the source state's normalised time (cycles, counting loops) reaches this.
    std::optional<float> exitTime;
    float duration = 0; // blend seconds; 0 switches at once
    // Only for any-state transitions: whether it may restart the state it leads to.
    bool toSelf = false;
};

// An animation state machine's description: parameters, states and transitions. Immutable once
// built and shared by every Animator that plays it (all soldiers share one). Built in code with
// AnimatorControllerBuilder or read from JSON:
//
//   { "parameters": [ {"name": "ActionState", "type": "int", "default": 0}, {"name": "Fire", "type": "bool"} ],
//     "states": [ {"name": "Idle", "length": 1.0, "speed": 1.0, "loop": true}, ... ],
//     "default": "Idle",
//     "transitions": [ {"from": "Idle", "to": "Run", "duration": 0.1, "exitTime": 0.9, "toSelf": false,
//                       "conditions": [ {"parameter": "ActionState", "mode": "equals", "value": 1} ]} ] }
//
// "from": "*" is the any state. Types: float, int, bool, trigger. Modes: true, false, equals,
// notEquals, greater, less. The default state is the first one unless "default" names another.
// Unknown names, a condition that does not suit its parameter's type, or a transition with neither
// conditions nor an exit time are errors (std::invalid_argument naming the culprit).
class AnimatorController {
public:
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& description);
    static std::shared_ptr<const AnimatorController> Parse(std::string_view jsonText);
    // Through the resource cache, so every user of a path shares one controller. Throws
    // ResourceError naming the path when it is missing or malformed.
    static std::shared_ptr<const AnimatorController> Load(Resources& resources, const std::string& path);

    const std::vector<AnimParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimState>& States() const { return states_; }
    const std::vector<AnimTransition>& Transitions() const { return transitions_; }
    int DefaultState() const { return defaultState_; }
    int ParameterIndex(std::string_view name) const;
    int StateIndex(std::string_view name) const;

    // True the first time a key is seen: a misspelt parameter is logged once per controller, not
    // once per soldier per frame.
    bool FirstWarning(const std::string& key) const { return warned_.insert(key).second; }

private:
    friend class AnimatorControllerBuilder;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    int defaultState_ = 0;
    mutable std::set<std::string> warned_;
};

} // namespace bb
