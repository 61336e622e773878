#pragma once
// The bound operations of UI controls: a button's onClick, a slider's onValueChanged(float), an
// input field's onEndEdit(std::string).
//
//   button->onClick.AddListener(manager, &InGameManager::pauseGameBtn);
//   button->onClick.AddListener(manager, &InGameManager::OpenPnlBtn, panel);   // a bound argument
//   slider->onValueChanged.AddListener(preserver, &CanvasPreserver::Speed_1Changer);  // gets the value
//   field->onEndEdit.AddListener([](const std::string& text) { ... });
//
// A listener bound to a component keeps the component, and every pointer argument to a scene
// object or component, as Refs: when a template is cloned, the clone's control calls the clone's
// own copies (refs that point inside the copied subtree are remapped), and a listener whose target
// has been destroyed is skipped. Each listener runs inside the error boundary (World::Guard): an
// exception is logged and the next listener still runs.

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

namespace detail {
template <class T>
struct Held {
    using type = T;
    static const T& Make(const T& v) { return v; }
    static const T& Get(const T& v) { return v; }
};
template <class U>
requires std::is_base_of_v<Object, U>
struct Held<U*> {
    using type = Ref<U>;
    static Ref<U> Make(U* p) { return Ref<U>(p); }
    static U* Get(const Ref<U>& r) { return r.get(); }
};
}  // namespace detail

template <class... Args>
class UIEvent {
   public:
    using Listener = std::function<void(Args...)>;

    // A plain callable. It is copied as it is when a template is cloned.
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

    // An operation of `target` (see the file comment). `bound` values come first, then the
    // event's arguments.
    template <class T, class R, class... Params, class... Bound>
    requires std::is_base_of_v<Object, T>
    void AddListener(T* target, R (T::*method)(Params...), Bound... bound) {
        Ref<T> ref(target);
        auto held = std::make_tuple(detail::Held<Bound>::Make(bound)...);
        listeners_.push_back([ref, method, held](Args... args) {
            T* t = ref.get();
            if (!t) return;
            std::apply([&](const auto&... h) { (t->*method)(detail::Held<Bound>::Get(h)..., args...); },
                       held);
        });
    }

    void RemoveAllListeners() { listeners_.clear(); }
    int GetListenerCount() const { return static_cast<int>(listeners_.size()); }

    // Calls every listener, each inside World::Guard with `place` in the log line.
    void Invoke(const std::string& place, Args... args) const {
        std::vector<Listener> copy = listeners_;  // a listener may change the list
        for (const Listener& l : copy) World::Guard(place, [&] { l(args...); });
    }
    void Invoke(Args... args) const { Invoke("UI operation", args...); }

   private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
