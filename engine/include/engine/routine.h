#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   engine::Routine Fade() {
//       co_await engine::WaitForSeconds(0.5f);         // scaled time
//       co_await engine::WaitForSecondsRealtime(0.3f); // unscaled time
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([this] { return ready; });
//       Item item = co_await service.GetItem(id);     // Async<T>: a platform service's result
//   }
//   StartCoroutine(Fade());
//
// Routines run only on the main thread, inside the frame loop (after Update), so they interleave
// with frame work only at their waits. An exception leaving a routine ends it and is logged.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class Component;

// What a suspended routine waits for; checked by the scheduler once per frame.
struct RoutineWait {
    enum class Kind { None, ScaledTime, RealTime, Frame, Predicate };
    Kind kind = Kind::None;
    double until = 0.0;        // Time::time or Time::unscaledTime to reach
    long long afterFrame = 0;  // resume in a frame later than this one
    std::function<bool()> predicate;
};

class Routine {
   public:
    struct promise_type {
        RoutineWait wait;
        bool done = false;
        std::exception_ptr error;
        std::shared_ptr<bool> finished = std::make_shared<bool>(false);

        // A routine's frame goes away when it ends or when it is stopped; either way a parent
        // waiting on it (`co_await child;`) must go on, so the frame reports itself finished.
        ~promise_type() { *finished = true; }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            *finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }

    // `co_await otherRoutine();` inside a routine starts it under the same owner and waits until
    // it has finished.
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> parent);
    void await_resume() const noexcept {}

   private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine for StopCoroutine. 0 = none.
struct RoutineHandle {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
};

namespace detail {
// The routine currently being resumed by the scheduler (for nested routines).
Component* CurrentRoutineOwner();
RoutineHandle StartRoutineFor(Component* owner, Routine routine);
}  // namespace detail

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        h.promise().wait = {RoutineWait::Kind::Predicate, 0.0, 0, predicate};
    }
    void await_resume() const noexcept {}
};

template <class P>
void Routine::await_suspend(std::coroutine_handle<P> parent) {
    std::shared_ptr<bool> finished = handle_.promise().finished;
    parent.promise().wait = {RoutineWait::Kind::Predicate, 0.0, 0, [finished] { return *finished; }};
    detail::StartRoutineFor(detail::CurrentRoutineOwner(), Routine(Release()));
}

// The result of an operation that completes later (HTTP call, file picker). Completed on the main
// thread by its `AsyncSource`; a routine awaiting it resumes in the frame loop after completion
// and gets the value, or the failure rethrown.
template <class T>
struct AsyncState {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};
template <>
struct AsyncState<void> {
    bool done = false;
    std::exception_ptr error;
};

template <class T>
class Async {
   public:
    Async() : state_(std::make_shared<AsyncState<T>>()) {}
    explicit Async(std::shared_ptr<AsyncState<T>> s) : state_(std::move(s)) {}

    bool done() const { return state_->done; }
    bool failed() const { return state_->done && state_->error; }
    // The value; rethrows the failure. Only valid once done().
    decltype(auto) Get() const {
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return (*state_->value);
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        auto s = state_;
        h.promise().wait = {RoutineWait::Kind::Predicate, 0.0, 0, [s] { return s->done; }};
    }
    decltype(auto) await_resume() const {
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
    }

    // A result that is already there.
    template <class U = T>
    static Async Resolved(U&& value) requires(!std::is_void_v<T>) {
        Async a;
        a.state_->value.emplace(std::forward<U>(value));
        a.state_->done = true;
        return a;
    }
    static Async Failed(std::exception_ptr error) {
        Async a;
        a.state_->error = std::move(error);
        a.state_->done = true;
        return a;
    }

   private:
    std::shared_ptr<AsyncState<T>> state_;
};

template <class T>
class AsyncSource {
   public:
    AsyncSource() : state_(std::make_shared<AsyncState<T>>()) {}
    Async<T> GetAsync() const { return Async<T>(state_); }
    bool done() const { return state_->done; }
    template <class U = T>
    void Resolve(U&& value) requires(!std::is_void_v<T>) {
        if (state_->done) return;
        state_->value.emplace(std::forward<U>(value));
        state_->done = true;
    }
    void Resolve() requires(std::is_void_v<T>) { state_->done = true; }
    void Fail(std::exception_ptr error) {
        if (state_->done) return;
        state_->error = std::move(error);
        state_->done = true;
    }

   private:
    std::shared_ptr<AsyncState<T>> state_;
};

}  // namespace engine
