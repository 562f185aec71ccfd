/*
 * Maintains the scene tree and the active state of its objects, and hands contacts to their
 * components. Links run both ways, parent_ up and children_ down, while an object without a parent
 * stands in the engine's root list, so SetParent updates both sides together. SetActive and
 * SetParent finish by calling Engine::RefreshShown. SendContact then relies on each component's
 * shown_ flag and checks the object again before every handler.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace bb {

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->destroyed_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_.RefreshShown(*this);
}

void GameObject::SetSurvivesLoad(bool survive) {
    // Survival is a matter for roots, so a child first leaves its parent, keeping its place in the
    // world.
    if (survive && parent_) SetParent(nullptr, true);
    survivesLoad_ = survive;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (const GameObject* p = parent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    // Read while the old parent is still linked; after the switch the same calls would answer for
    // the new one.
    const glm::vec3 pos = transform_.Position();
    const glm::quat rot = transform_.Rotation();
    const glm::vec3 scale = transform_.LossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        engine_.SetRoot(*this, false);
    }
    parent_ = parent;
    // Mirrors whether parent_ is null, and must be right before the transform is used again below.
    transform_.rooted_ = !parent_;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        engine_.SetRoot(*this, true);
    }
    if (keepWorld) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        const glm::vec3 parentScale = parent_ ? parent_->transform_.LossyScale() : glm::vec3(1.0f);
        // Dividing by the parent's scale per axis gives the local one: world 6 under a parent of 2
        // becomes 3. The floor keeps a parent scale of zero from dividing by zero.
        transform_.SetLocalScale(scale / glm::max(parentScale, glm::vec3(1e-6f)));
    }
    engine_.NoteReparented(*this);
    engine_.RefreshShown(*this);
}

GameObject* GameObject::Child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[index];
}

int GameObject::SiblingIndex() const {
    // Roots are numbered by their place in the engine's root list.
    const auto& list = parent_ ? parent_->children_ : engine_.Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* node = this;
    // Each round goes one level down: "a/b" looks for "a" here, then for "b" under it. "a/" gives
    // "a", as nothing is left after the slash, and an empty path gives null.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : node->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return node == this ? nullptr : const_cast<GameObject*>(node);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    components_.push_back(std::move(component));
    if (c.HearsContactContinue()) continueListeners_.push_back(&c); // asked once, when attached
    // Registered last, when both lists already hold the component. The reference outlives the move
    // above because only the owning pointer moved.
    engine_.RegisterComponent(*this, c);
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    // Parents come before their children; out is added to, not cleared, and inactive or destroyed
    // objects are included.
    out.push_back(this);
    for (auto* c : children_)
        c->CollectSubtree(out);
}

void GameObject::SendContact(ContactKind kind, const Contact& contact) {
    // "Continue" comes every step for every touching pair: only its listeners are looked at (the
    // count is read live, as handlers may add one).
    if (kind == ContactKind::Continue) {
        for (size_t i = 0; i < continueListeners_.size(); ++i) {
            if (!ActiveInHierarchy()) return;
            Component* c = continueListeners_[i];
            if (!c->shown_ || c->destroyed_) continue;
            c->OnContactContinue(contact);
        }
        return;
    }
    // Handlers may end this object; stop as soon as it is.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (!ActiveInHierarchy()) return;
        // Fetched by index each round, since a handler that adds a component may reallocate the
        // vector.
        Component* c = components_[i].get();
        // The shown flag stands for IsActiveAndEnabled() (see Component); shown implies created.
        if (!c->shown_ || c->destroyed_) continue;
        switch (kind) {
        case ContactKind::Begin:
            c->OnContactBegin(contact);
            break;
        // Already handled above; listed so that the switch names every kind.
        case ContactKind::Continue:
            break;
        case ContactKind::End:
            c->OnContactEnd(contact);
            break;
        case ContactKind::TriggerEnter:
            c->OnTriggerEnter(contact);
            break;
        case ContactKind::TriggerLeave:
            c->OnTriggerLeave(contact);
            break;
        }
    }
}

} // namespace bb
