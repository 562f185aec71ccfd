#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/System.h"
#include "engine/core/Templates.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bb {

// The world: every scene object, the clock, the step loop and the core services. One per program
// (tests make a fresh one each); the newest live engine is Current().
//
// One fixed step (0.02 s): systems' BeforeFixedStep -> pending first activations -> components' OnFixedStep in creation
// order
// -> systems (physics simulation, then its contact and trigger callbacks) -> routines waiting for
// the fixed step -> removal of objects destroyed during the step -> a requested scene load.
// One frame: first activations -> OnFrame -> due delayed calls -> systems (tweens) -> routines
// waiting on time or the end of the frame -> removals -> scene load.
class Engine {
public:
    static constexpr double kFixedStep = 0.02;
    static constexpr std::string_view kVersion = "0.1";

    explicit Engine(uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine* Current();

    Log& log() { return log_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }
    PreferenceStore& prefs() { return prefs_; }
    Scheduler& scheduler() { return scheduler_; }
    ObjectPool& pool() { return pool_; }
    Templates& templates() { return templates_; }
    SceneManager& scenes() { return scenes_; }

    // Game time in seconds since start: the time of the last fixed step begun. Only steps move it,
    // never the frame rate, so a delayed call or a wait falls due at the same step at any rate.
    double Time() const { return FixedTime(); }
    double FixedTime() const { return static_cast<double>(fixedSteps_) * kFixedStep; }
    // 0.02 inside a fixed step, the frame's duration otherwise.
    double DeltaTime() const { return inFixedStep_ ? kFixedStep : frameDelta_; }
    // Seconds the engine has been advanced, suspended or not: game time plus the time it spent
    // suspended. Equals Time() in a run that was never suspended.
    double HostTime() const { return Time() + suspendedTime_; }
    uint64_t FixedStepCount() const { return fixedSteps_; }
    uint64_t FrameCount() const { return frames_; }
    bool InFixedStep() const { return inFixedStep_; }
    bool InStep() const { return inFixedStep_ || inFrame_; }
    // Whether anyone looks at the scene (on unless set). Runs that only simulate turn it off, so
    // purely visual work, such as posing figures, can skip itself; nothing the match reads may
    // depend on it.
    void SetViewed(bool viewed) { viewed_ = viewed; }
    bool Viewed() const { return viewed_; }

    // Objects. New objects are roots unless a parent is given.
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Builds a template's tree at a world position and rotation. Throws std::out_of_range for an
    // unknown template name.
    GameObject* Instantiate(const std::string& templateName, const glm::vec3& position = glm::vec3(0.0f),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0), GameObject* parent = nullptr);
    // Ends the object and its children now (no more hooks or contacts) and removes them at the end of
    // the step (or at once when outside a step).
    void Destroy(GameObject* object);
    // Depth-first over the roots in order. Hidden objects only with includeInactive.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    template <class T> T* FindComponent(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindComponents(bool includeInactive = false) const;
    const std::vector<GameObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }

    // While a build scope is open, creation hooks wait; they run in creation order when the outermost
    // scope closes, so builders can wire references between the objects they make first.
    // The hooks run in the scope's destructor, so an exception from one reaches whoever built the
    // tree; a scope left by an exception runs none, the tree being half built.
    class BuildScope {
    public:
        explicit BuildScope(Engine& e) : engine_(e), exceptions_(std::uncaught_exceptions()) { ++engine_.buildDepth_; }
        ~BuildScope() noexcept(false) { engine_.EndBuild(std::uncaught_exceptions() > exceptions_); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& engine_;
        int exceptions_;
    };

    template <class T, class... Args> T& AddSystem(Args&&... args);
    template <class T> T* GetSystem() const;

    // Routines (see Routine.h). Returns an id for StopRoutine.
    uint64_t StartRoutine(GameObject* owner, Routine routine);
    void StopRoutine(uint64_t id);
    void StopRoutines(const GameObject* owner);
    size_t RunningRoutines() const { return routines_.size(); }

    // The loop.
    void FixedStep();
    void Frame(double dt);
    // Windowed: adds real time to the accumulator and runs the whole fixed steps it holds (at most
    // maxSteps, dropping the rest so a stall does not snowball), each followed by a frame of one step's
    // length and then `afterStep`. So the game does exactly what it does headless, whatever the display's
    // rate; the window draws what the last step left. A call with no whole step due runs nothing.
    // A suspended step's slice of time (see SetSuspended) is followed by `afterStep` too, as a headless
    // host's work follows each StepHeadless. Returns the steps run.
    int Advance(double realSeconds, int maxSteps = 8, const std::function<void()>& afterStep = {});
    // While suspended (a full-screen ad covers the game) Advance runs no fixed step and no frame,
    // though its time still counts in whole steps: game time stands, and with it delayed calls,
    // routines, tweens and every component's update. Only the systems' SuspendedFrame runs, so
    // input, drawing and work from other threads go on. Resuming carries on where the game stood.
    void SetSuspended(bool suspended);
    bool Suspended() const { return suspended_; }
    // Headless: one fixed step and one frame of the same length, back to back.
    void StepHeadless() { Advance(kFixedStep); }
    // Removals and scene loads requested outside a step.
    void FlushPending();

    // Engine side (GameObject, Component).
    void RefreshShown(GameObject& root);
    void RefreshShown(Component& c);
    void RegisterComponent(GameObject& owner, Component& c);
    void SetRoot(GameObject& object, bool isRoot);
    void NoteReparented(GameObject& object);
    void ParkRoutine(Routine::Handle h, RoutineWait wait, double seconds);

private:
    void EndBuild(bool abandoned = false);
    void RunCreation(std::vector<Component*> list);
    void FlushStarts();
    struct HookList;
    void UpdateActiveList();
    void UpdateList(HookList& list, bool stale, bool Component::*listed, bool Component::*skips);
    void FlushDestroyed();
    void DestroyRoots(bool keepSurvivors);
    void RemoveNow(GameObject* root); // frees a subtree whose removal hooks have run
    void ResumeRoutines(std::vector<uint64_t>& waiting);
    void ResumeRoutine(uint64_t id);
    void LoadSceneObjectsOut();
    friend class SceneManager;

    Log log_;
    Random random_;
    Resources resources_;
    PreferenceStore prefs_;
    Scheduler scheduler_;
    Templates templates_;
    ObjectPool pool_;
    SceneManager scenes_;

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    // Shown components in creation order, one list per loop: the fixed-step and frame loops walk
    // only these, not the hidden pool copies and panels, nor components whose class leaves that
    // hook empty. Newly shown ones wait in `adds` until the next loop begins.
    struct HookList {
        std::vector<Component*> items;
        std::vector<Component*> adds;
    };
    HookList fixedList_;
    HookList frameList_;
    std::vector<Component*> pendingCreate_; // waiting for the build scope to close
    std::vector<Component*> pendingStart_;  // created, first activation not yet run
    std::vector<GameObject*> pendingDestroy_;
    std::vector<std::unique_ptr<System>> systems_;
    mutable std::vector<std::pair<const std::type_info*, void*>> foundSystems_; // see GetSystem
    bool closing_ = false;                                // the destructor runs: systems are going
    std::thread::id thread_ = std::this_thread::get_id(); // the thread that made the engine

    struct RoutineEntry {
        Routine::Handle handle;
        GameObject* owner;
    };
    std::map<uint64_t, RoutineEntry> routines_;
    std::vector<uint64_t> waitFixed_, waitFrame_;
    std::vector<std::pair<double, uint64_t>> waitTime_;
    uint64_t nextRoutine_ = 1;

    uint64_t nextSequence_ = 1;
    uint64_t fixedSteps_ = 0;
    bool viewed_ = true;
    uint64_t frames_ = 0;
    double accumulator_ = 0; // real time not yet run as a fixed step
    double frameDelta_ = 0;
    int buildDepth_ = 0;
    int creating_ = 0;      // creation hooks running: removals wait for them
    int holdRemovals_ = 0;  // a walk over the roots is under way: Destroy only marks
    bool flushing_ = false; // removals are being run: a Destroy from a hook only queues
    double suspendedTime_ = 0;
    bool suspended_ = false;
    bool inFixedStep_ = false;
    bool inFrame_ = false;
    bool startsDue_ = false;   // a pending component may have become active since the last FlushStarts
    bool activeStale_ = false; // a hook list may hold a hidden or removed component, or one whose hook is empty
    Engine* previous_ = nullptr;
};

template <class T> T* Engine::FindComponent(bool includeInactive) const {
    for (auto* root : roots_)
        if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> Engine::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (auto* root : roots_)
        for (auto* t : root->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T, class... Args> T& Engine::AddSystem(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    systems_.push_back(std::move(owned));
    return ref;
}

template <class T> T* Engine::GetSystem() const {
    // Asked every frame by many components. Systems are only ever appended, so the first one that
    // is a T stays the first: found ones are remembered; a type not found is searched again. Only
    // the engine's own thread reads and writes what is remembered; a service's thread that looks a
    // system up (an analytics charge) searches the list, which it only reads, as before.
    const bool own = std::this_thread::get_id() == thread_;
    const std::type_info* type = &typeid(T);
    if (own)
        for (const auto& [key, system] : foundSystems_)
            if (key == type) return static_cast<T*>(system);
    for (const auto& s : systems_)
        if (auto* t = dynamic_cast<T*>(s.get())) {
            if (own && !closing_) foundSystems_.emplace_back(type, static_cast<void*>(t));
            return t;
        }
    return nullptr;
}

} // namespace bb
