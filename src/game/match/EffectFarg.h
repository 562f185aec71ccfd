#pragma once
#include "engine/core/Component.h"

#include <cstdint>

namespace bb {
class RigidBody;
}

// A glass fragment, pooled: flung by Init, back in the pool 3 s later.
class EffectFarg : public bb::Component {
public:
    static constexpr double kLife = 3.0;

    bb::RigidBody* _rigidbody = nullptr;

    void Init();
    void DestroyPut();

    void OnCreate() override;

private:
    // The pending return of this life; a copy reused within 3 s must not be returned early.
    uint64_t returnCall_ = 0;
};
