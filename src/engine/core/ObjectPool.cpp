/*
 * Keeps released copies in one list per template and hands them out again, oldest first. A copy
 * enters total_ when built and leaves it through Forget or Clear, so the total covers copies in
 * use as well as waiting ones. The lists hold plain pointers, so a removed object has to be passed
 * to Forget before its pointer goes stale.
 */
#include "engine/core/ObjectPool.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace bb {

GameObject* ObjectPool::Build(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation) {
    GameObject* copy = engine_.Instantiate(templateName, position, rotation);
    ++total_[templateName];
    return copy;
}

void ObjectPool::WarmUp(const std::string& templateName, int count) {
    auto& list = free_[templateName];
    // Counts only waiting copies: with 2 free and a count of 5, three are built.
    while (static_cast<int>(list.size()) < count) {
        GameObject* copy = Build(templateName, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        copy->inPool_ = true;
        copy->SetActive(false);
        free_[templateName].push_back(copy);
    }
}

GameObject* ObjectPool::Spawn(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                              GameObject* parent) {
    auto& list = free_[templateName];
    if (list.empty()) {
        GameObject* copy = Build(templateName, position, rotation);
        if (parent) copy->SetParent(parent, true);
        return copy;
    }
    GameObject* copy = list.front();
    list.erase(list.begin());
    copy->inPool_ = false;
    // The world position need not be kept, as both position and rotation are set next.
    if (parent) copy->SetParent(parent, false);
    copy->transform().SetPosition(position);
    copy->transform().SetRotation(rotation);
    // Shown last, once the copy is in its new place.
    copy->SetActive(true);
    return copy;
}

void ObjectPool::Release(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    if (object->InPool()) {
        engine_.log().Debug("pool: '" + object->Name() + "' released twice");
        return;
    }
    if (object->TemplateName().empty() || total_.count(object->TemplateName()) == 0) {
        engine_.log().Warning("pool: '" + object->Name() + "' was not made by the pool; destroying it");
        engine_.Destroy(object);
        return;
    }
    // Marked before hiding, so a second Release during the steps below stops at the check above.
    object->inPool_ = true;
    object->SetActive(false);
    // A waiting copy is a root, so its old parent's state no longer affects it.
    object->SetParent(nullptr, true);
    free_[object->TemplateName()].push_back(object);
}

int ObjectPool::FreeCount(const std::string& templateName) const {
    auto it = free_.find(templateName);
    return it == free_.end() ? 0 : static_cast<int>(it->second.size());
}

int ObjectPool::TotalCount(const std::string& templateName) const {
    auto it = total_.find(templateName);
    return it == total_.end() ? 0 : it->second;
}

void ObjectPool::Forget(GameObject* object) {
    if (object->TemplateName().empty()) return;
    auto it = free_.find(object->TemplateName());
    // A copy in use is not in the list, and then nothing is erased.
    if (it != free_.end())
        it->second.erase(std::remove(it->second.begin(), it->second.end(), object), it->second.end());
    auto t = total_.find(object->TemplateName());
    if (t != total_.end() && t->second > 0) --t->second;
}

void ObjectPool::Clear() {
    // Drops the pointers and counts only; no object is destroyed here.
    free_.clear();
    total_.clear();
}

} // namespace bb
