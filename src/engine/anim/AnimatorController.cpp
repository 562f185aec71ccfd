/*
 * Turns a JSON description into a controller and answers name lookups on it. Load registers a file
 * loader with the resource cache, the loader passes the file's text to Parse, and Parse passes the
 * parsed document to FromJson. FromJson only translates: it replays the description as builder
 * calls and leaves the checks on names and lengths to Build. Errors in the JSON itself are
 * rethrown as std::invalid_argument, so callers of Parse and FromJson need not know the JSON
 * library's exceptions.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimatorControllerBuilder.h"
#include "engine/core/Resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace bb {

// The result is also the position of the parameter's value in an Animator. Build calls this and
// StateIndex on a half-filled controller to find duplicates, so they must work from what has been
// added so far.
int AnimatorController::ParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Names must match exactly, including case. The exception is not a JSON one, so it passes through
// FromJson's catch with its own message.
AnimCondition::Mode ModeNamed(const std::string& name) {
    using Mode = AnimCondition::Mode;
    if (name == "true") return Mode::True;
    if (name == "false") return Mode::False;
    if (name == "equals") return Mode::Equals;
    if (name == "notEquals") return Mode::NotEquals;
    if (name == "greater") return Mode::Greater;
    if (name == "less") return Mode::Less;
    throw std::invalid_argument("animator: unknown condition mode \"" + name + "\"");
}

} // namespace

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& d) {
    try {
        AnimatorControllerBuilder b;
        // The type of each fallback also picks the type the value is read as: 0.0f reads a float,
        // 0 an int.
        for (const auto& p : d.value("parameters", nlohmann::json::array())) {
            const auto name = p.at("name").get<std::string>();
            const auto type = p.value("type", std::string("bool"));
            if (type == "float") {
                b.Float(name, p.value("default", 0.0f));
            } else if (type == "int") {
                b.Int(name, p.value("default", 0));
            } else if (type == "bool") {
                b.Bool(name, p.value("default", false));
            } else if (type == "trigger") {
                // A "default" given for a trigger is not read; triggers start cleared.
                b.Trigger(name);
            } else {
                throw std::invalid_argument("animator: parameter \"" + name + "\" has unknown type \"" + type + "\"");
            }
        }
        // "states" is read with at(), so leaving it out is an error, while parameters and
        // transitions may be absent.
        for (const auto& s : d.at("states")) {
            b.State(s.at("name").get<std::string>())
                .Length(s.value("length", 1.0f))
                .Speed(s.value("speed", 1.0f))
                .Loop(s.value("loop", true));
        }
        if (d.contains("default")) b.Default(d.at("default").get<std::string>());
        for (const auto& t : d.value("transitions", nlohmann::json::array())) {
            const auto from = t.at("from").get<std::string>();
            const auto to = t.at("to").get<std::string>();
            if (from == "*") {
                b.AnyState(to);
            } else {
                b.Transition(from, to);
            }
            // Blend, ToSelf, ExitTime and When act on the transition added last, so they must
            // follow AnyState or Transition directly.
            b.Blend(t.value("duration", 0.0f)).ToSelf(t.value("toSelf", false));
            // Set only when present, because an exit time of 0 differs from none: it lets a
            // transition without conditions pass Build.
            if (t.contains("exitTime")) b.ExitTime(t.at("exitTime").get<float>());
            for (const auto& c : t.value("conditions", nlohmann::json::array()))
                b.When(c.at("parameter").get<std::string>(), ModeNamed(c.at("mode").get<std::string>()),
                       c.value("value", 0.0f));
        }
        return b.Build();
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("animator: malformed description: ") + e.what());
    }
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text) {
    nlohmann::json d;
    try {
        d = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("animator: not JSON: ") + e.what());
    }
    return FromJson(d);
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(Resources& resources, const std::string& path) {
    // Registering again is harmless and keeps callers free of set-up order.
    resources.RegisterLoader<AnimatorController>({".json"}, [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be read");
        std::ostringstream ss;
        ss << in.rdbuf();
        // Parse returns a pointer to const. Build creates the object as non-const, so casting that
        // away is legal, and Load's return type adds it back.
        return std::const_pointer_cast<AnimatorController>(Parse(ss.str()));
    });
    return resources.Load<AnimatorController>(path);
}

} // namespace bb
