#pragma once
// Small physics scenes shared by the physics tests and benchmarks.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

#include <string>
#include <vector>

namespace bbtest {

// Every contact and trigger callback an object received, with the step it came in.
struct ContactLog : bb::Component {
    using Kind = bb::GameObject::ContactKind;
    struct Entry {
        Kind kind;
        std::string other;
        std::string otherTag;
        bb::Collider* otherCollider;
        uint64_t step;
        glm::vec3 point, normal;
    };
    std::vector<Entry> entries;

    void Add(Kind kind, const bb::Contact& c) {
        entries.push_back({kind, c.other ? c.other->Name() : "", c.otherTag, c.otherCollider,
                           engine().FixedStepCount(), c.point, c.normal});
    }
    void OnContactBegin(const bb::Contact& c) override { Add(Kind::Begin, c); }
    void OnContactContinue(const bb::Contact& c) override { Add(Kind::Continue, c); }
    void OnContactEnd(const bb::Contact& c) override { Add(Kind::End, c); }
    void OnTriggerEnter(const bb::Contact& c) override { Add(Kind::TriggerEnter, c); }
    void OnTriggerLeave(const bb::Contact& c) override { Add(Kind::TriggerLeave, c); }

    int Count(Kind kind, const std::string& other = "") const {
        int n = 0;
        for (const auto& e : entries)
            if (e.kind == kind && (other.empty() || e.other == other)) ++n;
        return n;
    }
    // Kinds received from one other object, in order, with repeats of Continue folded into one.
    std::vector<Kind> Story(const std::string& other) const {
        std::vector<Kind> out;
        for (const auto& e : entries)
            if (e.other == other && (out.empty() || out.back() != e.kind || e.kind != Kind::Continue))
                out.push_back(e.kind);
        return out;
    }
};

struct PhysicsScene {
    bb::Engine engine;
    bb::PhysicsWorld& world;

    explicit PhysicsScene(uint64_t seed = 1) : engine(seed), world(engine.AddSystem<bb::PhysicsWorld>()) {}

    // A 40 x 1 x 40 static slab whose top is y = 0.
    bb::GameObject* Ground(const std::string& name = "ground") {
        auto* g = engine.CreateObject(name);
        g->SetTag("Ground");
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<bb::BoxCollider>(glm::vec3(40, 1, 40));
        return g;
    }

    bb::GameObject* Box(const std::string& name, const glm::vec3& pos, const glm::vec3& size = glm::vec3(1),
                        float mass = 1.0f) {
        bb::Engine::BuildScope scope(engine);
        auto* o = engine.CreateObject(name);
        o->transform().SetPosition(pos);
        o->AddComponent<bb::RigidBody>(mass);
        o->AddComponent<bb::BoxCollider>(size);
        return o;
    }

    // An upright soldier-like capsule standing on y = 0, rotation frozen.
    bb::GameObject* Soldier(const std::string& name, const glm::vec3& feet) {
        bb::Engine::BuildScope scope(engine);
        auto* o = engine.CreateObject(name);
        o->SetTag("Enemy");
        o->transform().SetPosition(feet);
        auto& body = o->AddComponent<bb::RigidBody>(1.0f);
        body.SetFreezeRotation(bb::Axes::All);
        auto& capsule = o->AddComponent<bb::CapsuleCollider>(0.3f, 1.6f);
        capsule.SetCenter({0, 0.8f, 0});
        return o;
    }

    template <class T>
    static T& Log(bb::GameObject* o) {
        if (auto* t = o->GetComponent<T>()) return *t;
        return o->AddComponent<T>();
    }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.StepHeadless();
    }
};

} // namespace bbtest
