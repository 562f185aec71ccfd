#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace bb {

namespace {
Engine* gCurrent = nullptr;
constexpr double kStepEpsilon = 1e-9;
} // namespace

Engine::Engine(uint64_t seed) : random_(seed), pool_(*this), scenes_(*this) {
    previous_ = gCurrent;
    gCurrent = this;
    scheduler_.SetClock([this] { return Time(); });
}

Engine::~Engine() {
    // Remove everything while the services are still alive, so OnDestroyed hooks can use them.
    inFixedStep_ = inFrame_ = false;
    DestroyRoots(false);
    for (auto& [id, r] : routines_)
        r.handle.destroy();
    routines_.clear();
    closing_ = true;
    foundSystems_.clear();
    systems_.clear();
    if (gCurrent == this) gCurrent = previous_;
}

Engine* Engine::Current() {
    return gCurrent;
}

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, name);
    GameObject* object = owned.get();
    objects_.emplace(object, std::move(owned));
    roots_.push_back(object);
    if (parent) object->SetParent(parent, false);
    return object;
}

GameObject* Engine::Instantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                                GameObject* parent) {
    const Templates::Builder* builder = templates_.Find(templateName);
    if (!builder) throw std::out_of_range("unknown template '" + templateName + "'");
    GameObject* root = nullptr;
    {
        BuildScope scope(*this);
        root = (*builder)(*this);
        root->templateName_ = templateName;
        if (parent) root->SetParent(parent, false);
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
    }
    return root;
}

void Engine::SetRoot(GameObject& object, bool isRoot) {
    auto it = std::find(roots_.begin(), roots_.end(), &object);
    if (isRoot && it == roots_.end()) roots_.push_back(&object);
    if (!isRoot && it != roots_.end()) roots_.erase(it);
}

void Engine::NoteReparented(GameObject& object) {
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->ObjectReparented(object);
}

void Engine::RegisterComponent(GameObject& owner, Component& c) {
    c.object_ = &owner;
    c.engine_ = this;
    c.sequence_ = nextSequence_++;
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(&c);
    } else {
        RunCreation({&c});
    }
}

void Engine::EndBuild(bool abandoned) {
    if (--buildDepth_ > 0) return;
    std::vector<Component*> list;
    list.swap(pendingCreate_);
    if (!abandoned) RunCreation(std::move(list));
}

void Engine::RunCreation(std::vector<Component*> list) {
    // All creation hooks first, then the shows: a builder's objects can find each other in OnCreate.
    // An object destroyed by a creation hook stays allocated until the hooks are done with the list.
    ++creating_;
    for (auto* c : list) {
        if (c->destroyed_) continue;
        c->created_ = true;
        pendingStart_.push_back(c);
        startsDue_ = true;
        c->OnCreate();
    }
    for (auto* c : list)
        if (!c->destroyed_) RefreshShown(*c);
    if (--creating_ == 0 && !InStep()) FlushDestroyed();
}

void Engine::RefreshShown(Component& c) {
    if (!c.created_) return;
    const bool shouldShow = c.IsActiveAndEnabled();
    if (shouldShow == c.shown_) return;
    c.shown_ = shouldShow;
    if (shouldShow) {
        if (!c.listedFixed_ && !c.noFixedStep_) {
            c.listedFixed_ = true;
            fixedList_.adds.push_back(&c);
        }
        if (!c.listedFrame_ && !c.noFrame_) {
            c.listedFrame_ = true;
            frameList_.adds.push_back(&c);
        }
    }
    if (shouldShow && !c.started_) startsDue_ = true;
    if (!shouldShow && (c.listedFixed_ || c.listedFrame_)) activeStale_ = true;
    if (shouldShow) {
        c.OnShow();
    } else {
        c.OnHide();
    }
}

void Engine::RefreshShown(GameObject& root) {
    std::vector<GameObject*> subtree;
    root.CollectSubtree(subtree);
    for (auto* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i)
            RefreshShown(*o->components_[i]);
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    std::vector<GameObject*> subtree;
    object->CollectSubtree(subtree);
    // Hide first (while the tree still reads as active), then mark: hooks see a consistent object.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        for (auto& c : (*it)->components_)
            if (c->shown_) {
                c->shown_ = false;
                if (c->listedFixed_ || c->listedFrame_) activeStale_ = true;
                c->OnHide();
            }
    for (auto* o : subtree) {
        o->destroyed_ = true;
        for (auto& c : o->components_)
            c->destroyed_ = true;
    }
    pendingDestroy_.push_back(object);
    if (!InStep() && creating_ == 0 && holdRemovals_ == 0) FlushDestroyed();
}

void Engine::DestroyRoots(bool keepSurvivors) {
    // Only marked while the walk goes on: an OnDestroyed hook may destroy a later root of the list
    // (a soldier its death effect), which must still be allocated when the walk reaches it.
    ++holdRemovals_;
    for (auto* root : std::vector<GameObject*>(roots_))
        if (!keepSurvivors || !root->survivesLoad_) Destroy(root);
    --holdRemovals_;
    FlushDestroyed();
}

void Engine::FlushDestroyed() {
    // Not re-entered from a hook (a Destroy, a build that ends): what a hook destroys joins the
    // queue. Every removal hook of the objects going together runs before any of them is freed, so
    // a hook may still touch another object of the same removal (a soldier its death effect).
    if (flushing_) return;
    struct Flushing {
        bool& flag;
        explicit Flushing(bool& f) : flag(f) { flag = true; }
        ~Flushing() { flag = false; }
    } flushing(flushing_);
    while (!pendingDestroy_.empty()) {
        std::vector<GameObject*> going;
        std::unordered_set<GameObject*> hooked;
        while (!pendingDestroy_.empty()) {
            std::vector<GameObject*> batch;
            batch.swap(pendingDestroy_);
            for (auto* root : batch) {
                if (objects_.find(root) == objects_.end()) continue;
                going.push_back(root);
                std::vector<GameObject*> subtree;
                root->CollectSubtree(subtree);
                for (auto* o : subtree) {
                    if (!hooked.insert(o).second) continue;
                    for (size_t i = 0; i < o->components_.size(); ++i)
                        if (o->components_[i]->created_) o->components_[i]->OnDestroyed();
                }
            }
        }
        for (auto* root : going)
            RemoveNow(root);
    }
}

void Engine::RemoveNow(GameObject* root) {
    if (objects_.find(root) == objects_.end()) return; // already removed with a parent
    std::vector<GameObject*> subtree;
    root->CollectSubtree(subtree);
    // The subtree's components, sorted, so each list is swept once per removal, not once per component.
    std::vector<Component*> gone;
    bool anyListed = false;
    bool anyWaiting = false; // not yet started: may sit in pendingStart_ or pendingCreate_
    for (auto* o : subtree) {
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->ObjectRemoved(*o);
        scheduler_.DropOwner(o);
        StopRoutines(o);
        pool_.Forget(o);
        for (auto& c : o->components_) {
            gone.push_back(c.get());
            anyListed = anyListed || c->listedFixed_ || c->listedFrame_;
            anyWaiting = anyWaiting || !c->started_;
        }
    }
    if (!gone.empty()) {
        std::sort(gone.begin(), gone.end());
        const auto isGone = [&gone](Component* c) { return std::binary_search(gone.begin(), gone.end(), c); };
        if (anyListed) {
            for (HookList* list : {&fixedList_, &frameList_}) {
                std::replace_if(list->items.begin(), list->items.end(), isGone, static_cast<Component*>(nullptr));
                std::erase_if(list->adds, isGone);
            }
            activeStale_ = true;
        }
        // Started components left pendingStart_ in the FlushStarts that started them.
        if (anyWaiting) {
            std::erase_if(pendingStart_, isGone);
            std::erase_if(pendingCreate_, isGone);
        }
    }
    if (root->parent_) {
        auto& siblings = root->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
    } else {
        SetRoot(*root, false);
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        objects_.erase(*it);
}

GameObject* Engine::Find(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        if (!includeInactive && !o->activeSelf_) continue; // a hidden parent hides its subtree
        if (o->name_ == name) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

void Engine::FlushStarts() {
    // Most pending components are hidden pool copies and screens: look at them only after something
    // may have shown one. Cleared first, so a show from a first activation is seen next time.
    if (!startsDue_) return;
    startsDue_ = false;
    // Started ones leave the list however the loop ends (a removal relies on it: see RemoveNow).
    struct Tidy {
        std::vector<Component*>& list;
        ~Tidy() {
            list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return !c || c->started_; }),
                       list.end());
        }
    } tidy{pendingStart_};
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        c->OnFirstActive();
    }
}

void Engine::UpdateList(HookList& list, bool stale, bool Component::*listed, bool Component::*skips) {
    // Drop what was hidden or removed since the last loop, or whose hook turned out to be the empty
    // default, then merge the newly shown in creation order.
    const auto leaves = [&](Component* c) {
        if (!c) return true;
        if (c->shown_ && !(c->*skips)) return false;
        c->*listed = false;
        return true;
    };
    if (stale) list.items.erase(std::remove_if(list.items.begin(), list.items.end(), leaves), list.items.end());
    if (list.adds.empty()) return;
    std::vector<Component*> adds;
    adds.swap(list.adds);
    adds.erase(std::remove_if(adds.begin(), adds.end(), leaves), adds.end());
    const auto bySequence = [](const Component* a, const Component* b) { return a->sequence_ < b->sequence_; };
    std::sort(adds.begin(), adds.end(), bySequence);
    const size_t old = list.items.size();
    list.items.insert(list.items.end(), adds.begin(), adds.end());
    std::inplace_merge(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(old), list.items.end(),
                       bySequence);
}

void Engine::UpdateActiveList() {
    const bool stale = activeStale_;
    activeStale_ = false;
    UpdateList(fixedList_, stale, &Component::listedFixed_, &Component::noFixedStep_);
    UpdateList(frameList_, stale, &Component::listedFrame_, &Component::noFrame_);
}

void Engine::FixedStep() {
    inFixedStep_ = true;
    ++fixedSteps_;
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->BeforeFixedStep(kFixedStep);
    FlushStarts();
    UpdateActiveList();
    const size_t n = fixedList_.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = fixedList_.items[i];
        if (c && c->started_ && c->shown_ && !c->destroyed_) {
            c->OnFixedStep();
            if (c->noFixedStep_) activeStale_ = true;
        }
    }
    // By index: a system may be added lazily (first tween, first body) from inside a step.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->FixedStep(kFixedStep);
    ResumeRoutines(waitFixed_);
    FlushDestroyed();
    inFixedStep_ = false;
    scenes_.RunPending();
}

void Engine::Frame(double dt) {
    inFrame_ = true;
    ++frames_;
    frameDelta_ = dt;
    FlushStarts();
    UpdateActiveList();
    const size_t n = frameList_.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = frameList_.items[i];
        if (c && c->started_ && c->shown_ && !c->destroyed_) {
            c->OnFrame();
            if (c->noFrame_) activeStale_ = true;
        }
    }
    scheduler_.Run(Time());
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Frame(dt);
    {
        std::vector<uint64_t> due;
        const double now = Time();
        for (auto it = waitTime_.begin(); it != waitTime_.end();) {
            if (it->first <= now + 1e-7) {
                due.push_back(it->second);
                it = waitTime_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto id : due)
            ResumeRoutine(id);
    }
    ResumeRoutines(waitFrame_);
    FlushDestroyed();
    inFrame_ = false;
    scenes_.RunPending();
}

void Engine::SetSuspended(bool suspended) {
    suspended_ = suspended;
}

int Engine::Advance(double realSeconds, int maxSteps, const std::function<void()>& afterStep) {
    accumulator_ += realSeconds;
    int steps = 0;
    int slices = 0;
    while (accumulator_ + kStepEpsilon >= kFixedStep) {
        if (slices++ == maxSteps) {
            accumulator_ = 0;
            break;
        }
        accumulator_ -= kFixedStep;
        if (suspended_) {
            // The step's time passes on the host's clock only, in whole steps as the game's would,
            // so a suspension lasts the same headless and in a window at any frame rate.
            suspendedTime_ += kFixedStep;
            for (size_t i = 0; i < systems_.size(); ++i)
                systems_[i]->SuspendedFrame(kFixedStep);
            if (afterStep) afterStep();
            continue;
        }
        // Frames lock to the steps: input handling, delayed calls, routines and tweens run on the
        // step's clock and length, never on the display's, so the rate cannot change the match.
        FixedStep();
        Frame(kFixedStep);
        ++steps;
        if (afterStep) afterStep();
    }
    if (accumulator_ < 0) accumulator_ = 0;
    return steps;
}

void Engine::FlushPending() {
    if (InStep()) return;
    FlushDestroyed();
    scenes_.RunPending();
}

uint64_t Engine::StartRoutine(GameObject* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    const uint64_t id = nextRoutine_++;
    h.promise().engine = this;
    h.promise().id = id;
    routines_.emplace(id, RoutineEntry{h, owner});
    ResumeRoutine(id);
    return id;
}

void Engine::StopRoutine(uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    it->second.handle.destroy();
    routines_.erase(it);
}

void Engine::StopRoutines(const GameObject* owner) {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->second.owner == owner) {
            it->second.handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

void Engine::ParkRoutine(Routine::Handle h, RoutineWait wait, double seconds) {
    const uint64_t id = h.promise().id;
    switch (wait) {
    case RoutineWait::FixedStep:
        waitFixed_.push_back(id);
        break;
    case RoutineWait::EndOfFrame:
        waitFrame_.push_back(id);
        break;
    case RoutineWait::Seconds:
        waitTime_.emplace_back(Time() + seconds, id);
        break;
    }
}

void Engine::ResumeRoutines(std::vector<uint64_t>& waiting) {
    std::vector<uint64_t> now;
    now.swap(waiting);
    for (auto id : now)
        ResumeRoutine(id);
}

void Engine::ResumeRoutine(uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    Routine::Handle h = it->second.handle;
    h.resume();
    if (h.done()) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                log_.Error(std::string("routine failed: ") + e.what());
            } catch (...) {
                log_.Error("routine failed");
            }
        }
        h.destroy();
        routines_.erase(id);
    }
}

void Engine::LoadSceneObjectsOut() {
    const bool was = inFixedStep_;
    inFixedStep_ = false;
    DestroyRoots(true);
    inFixedStep_ = was;
    pool_.Clear();
}

namespace detail {
void ParkRoutine(Engine& engine, Routine::Handle h, RoutineWait wait, double seconds) {
    engine.ParkRoutine(h, wait, seconds);
}
} // namespace detail

} // namespace bb
