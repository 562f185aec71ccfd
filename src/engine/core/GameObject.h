#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace bb {

class Engine;

namespace detail {
// Dynamic types found not to be a T. Whether dynamic_cast<T*> succeeds on a component depends on
// its dynamic type alone, and a failed cast is a search of the class tree: GetComponent on an
// object with several components, asked every frame, spent most of its time failing. A type is
// known by its type record's address; a second record of one type (across shared libraries) only
// means the cast runs. Per thread, as each thread runs its own engine.
template <class T> struct NotA {
    // One place per type, by a hash of the record's address: two types that share a place only
    // cost a cast now and then.
    static constexpr int kBits = 6;
    static inline thread_local const std::type_info* types[1 << kBits] = {};
    static size_t Place(const std::type_info* type) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    }
    static bool Has(const std::type_info* type) { return types[Place(type)] == type; }
    static void Add(const std::type_info* type) { types[Place(type)] = type; }
};
// The component as a T, or null.
template <class T> T* CastComponent(Component* c) {
    const std::type_info* type = &typeid(*c);
    // A component of exactly the type asked for needs no search either.
    if constexpr (std::is_base_of_v<Component, T>)
        if (type == &typeid(T)) return static_cast<T*>(c);
    if (NotA<T>::Has(type)) return nullptr;
    auto* t = dynamic_cast<T*>(c);
    if (!t) NotA<T>::Add(type);
    return t;
}
} // namespace detail

// A scene object: name, tag, active flag, parent and ordered children, transform, components.
// The engine owns every object; pointers stay valid until the end of the step in which the object
// is destroyed (destruction is deferred). Child order is creation or re-parenting order.
class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and all its parents, and not ended.
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Ended by Destroy this step, or already removed.
    bool IsDestroyed() const { return destroyed_; }
    // Whether this root survives scene loads.
    bool SurvivesLoad() const { return survivesLoad_; }
    void SetSurvivesLoad(bool survive);

    GameObject* Parent() const { return parent_; }
    // Re-parents; keepWorld keeps the world position, rotation and (approximately) scale.
    void SetParent(GameObject* parent, bool keepWorld = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    GameObject* Child(int index) const;
    const std::vector<GameObject*>& Children() const { return children_; }
    int SiblingIndex() const;
    // Child by name, or a path of names joined by '/'.
    GameObject* FindChild(std::string_view path) const;

    template <class T, class... Args> T& AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Pool bookkeeping: which template made this copy, and whether it sits released in the pool.
    const std::string& TemplateName() const { return templateName_; }
    bool InPool() const { return inPool_; }

    // Contact delivery, used by the physics layer.
    enum class ContactKind { Begin, Continue, End, TriggerEnter, TriggerLeave };
    void SendContact(ContactKind kind, const Contact& contact);
    // Whether any component here hears "continue" (see Component::HearsContactContinue).
    bool HearsContactContinue() const { return !continueListeners_.empty(); }

private:
    friend class Engine;
    friend class ObjectPool;
    void AttachComponent(std::unique_ptr<Component> component);
    void CollectSubtree(std::vector<GameObject*>& out);

    Engine& engine_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string templateName_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool survivesLoad_ = false;
    bool inPool_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // The components that hear "continue", in the order of components_ (components are only ever
    // added): the delivery every step of every touching pair reads these and no other.
    std::vector<Component*> continueListeners_;
};

template <class T, class... Args> T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto owned = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T& ref = *owned;
    AttachComponent(std::move(owned));
    return ref;
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = detail::CastComponent<T>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    for (auto* t : GetComponents<T>())
        out.push_back(t);
    for (auto* child : children_)
        for (auto* t : child->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

inline Transform& Component::transform() const {
    return object_->transform();
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

} // namespace bb
