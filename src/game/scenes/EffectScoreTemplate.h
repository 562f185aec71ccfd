#pragma once

namespace bb {
class Engine;
}

// The floating score text: a root without children transforms beyond its text, so the rise's world
// and local positions agree.
class EffectScoreTemplate {
public:
    static void Register(bb::Engine& engine, const char* name);
};
