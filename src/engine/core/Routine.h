#pragma once
#include "engine/compat/Coroutine.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace bb {

class Engine;

// A routine is a coroutine started on a scene object: it runs at once up to its first wait, then
// resumes where the engine says. It ends with its owner.
//
//   Routine Reward() { co_await NextFixedStep{}; co_await NextFixedStep{}; GiveGold(); }
//   engine.StartRoutine(&gameObject(), Reward());
class Routine {
public:
    struct promise_type {
        Engine* engine = nullptr;
        uint64_t id = 0;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(bb::coro::coroutine_handle<promise_type>::from_promise(*this)); }
        bb::coro::suspend_always initial_suspend() noexcept { return {}; }
        bb::coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = bb::coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

enum class RoutineWait { FixedStep, EndOfFrame, Seconds };

namespace detail {
void ParkRoutine(Engine& engine, Routine::Handle h, RoutineWait wait, double seconds);
}

// Resumes after the physics of the next fixed step.
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::ParkRoutine(*h.promise().engine, h, RoutineWait::FixedStep, 0);
    }
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (or the next one, when waited on outside a frame).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::ParkRoutine(*h.promise().engine, h, RoutineWait::EndOfFrame, 0);
    }
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of game time have passed.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::ParkRoutine(*h.promise().engine, h, RoutineWait::Seconds, seconds);
    }
    void await_resume() const noexcept {}
};

} // namespace bb
