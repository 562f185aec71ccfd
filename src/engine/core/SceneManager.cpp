/*
 * Keeps the list of scenes and swaps the active one. Both LoadScene forms end in one pending slot,
 * which RunPending empties, at once when the engine is not in a step and otherwise when it is
 * called later.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"

namespace bb {

int SceneManager::Register(const std::string& name, Builder builder) {
    scenes_.push_back(Entry{name, std::move(builder)});
    return static_cast<int>(scenes_.size()) - 1;
}

int SceneManager::BuildIndexOf(const std::string& name) const {
    // With duplicate names the first registered wins; the later one can be loaded only by index.
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::ActiveName() const {
    return activeIndex_ >= 0 && activeIndex_ < static_cast<int>(scenes_.size()) ? scenes_[activeIndex_].name : "";
}

void SceneManager::LoadScene(const std::string& name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        engine_.log().Error("scene '" + name + "' is not registered");
        return;
    }
    LoadScene(index);
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
        engine_.log().Error("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // There is one slot, so the last request made during a step replaces earlier ones.
    pending_ = buildIndex;
    if (!engine_.InStep()) RunPending();
}

void SceneManager::RunPending() {
    if (!pending_) return;
    const int index = *pending_;
    // Cleared before the load, so that a request made while loading is not wiped afterwards.
    pending_.reset();
    LoadNow(index);
}

void SceneManager::LoadNow(int index) {
    engine_.LoadSceneObjectsOut();
    // Set before the builder runs, so it already sees the new scene as the active one.
    activeIndex_ = index;
    ++loads_;
    {
        Engine::BuildScope scope(engine_);
        scenes_[index].builder(engine_);
    }
    for (size_t i = 0; i < engine_.systems_.size(); ++i)
        engine_.systems_[i]->SceneLoaded();
}

} // namespace bb
