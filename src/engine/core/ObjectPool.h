#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <vector>

namespace bb {

class Engine;
class GameObject;

// Reuses copies of templates. A released copy is hidden and kept; Spawn shows the oldest released
// copy of its template again (its OnCreate does not run again) or builds a new one. Copies keep
// their fields between lives. The pool's copies belong to the scene: a scene load removes them.
class ObjectPool {
public:
    explicit ObjectPool(Engine& engine) : engine_(engine) {}

    // Makes sure at least `count` released copies of the template wait in the pool.
    void WarmUp(const std::string& templateName, int count);
    GameObject* Spawn(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                      GameObject* parent = nullptr);
    // Hides the copy and returns it to the pool. Releasing a copy twice, or an object the pool did
    // not make, does nothing but log.
    void Release(GameObject* object);

    int FreeCount(const std::string& templateName) const;
    int TotalCount(const std::string& templateName) const;

    // Engine side: forget copies that were removed.
    void Forget(GameObject* object);
    void Clear();

private:
    GameObject* Build(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation);
    Engine& engine_;
    std::map<std::string, std::vector<GameObject*>> free_;
    std::map<std::string, int> total_;
};

} // namespace bb
