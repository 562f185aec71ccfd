#pragma once
#include "engine/core/Engine.h"

#include <stdexcept>

// The accessor of the service singletons: the kept instance while it lives in the current engine,
// else a live one found in the scene, else a new one. With reuseNamedObject the new one joins the
// object of that name (made if missing); otherwise it gets a fresh object of that name. A created
// instance survives scene loads. Each class clears `kept` when its object is removed.
template <class T> T* ServiceInstance(T*& kept, const char* objectName, bool reuseNamedObject) {
    bb::Engine* engine = bb::Engine::Current();
    if (!engine) throw std::logic_error(std::string(objectName) + "::Instance needs a live engine");
    if (kept && &kept->engine() == engine && !kept->gameObject().IsDestroyed()) return kept;
    if (auto* found = engine->FindComponent<T>()) return kept = found;
    bb::GameObject* holder = reuseNamedObject ? engine->Find(objectName, true) : nullptr;
    if (!holder) holder = engine->CreateObject(objectName);
    kept = &holder->AddComponent<T>();
    if (!holder->Parent()) holder->SetSurvivesLoad(true);
    return kept;
}

// The kept instance if it lives in the current engine; never creates one.
template <class T> T* ServiceExisting(T* kept) {
    bb::Engine* engine = bb::Engine::Current();
    if (!engine || !kept || &kept->engine() != engine || kept->gameObject().IsDestroyed()) return nullptr;
    return kept;
}
