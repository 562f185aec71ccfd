#pragma once
#include "engine/core/ListenerList.h"

#include <cstdint>
#include <utility>

namespace bb {

// A list of listeners a widget calls (a button's click, an input field's end of edit).
// Listeners added or removed while it is invoked take effect from the next invocation.
template <class... Args> class UiEvent {
public:
    using Listener = typename ListenerList<Args...>::Listener;

    // Returns an id for RemoveListener.
    uint64_t AddListener(Listener listener) { return listeners_.Add(std::move(listener)); }
    void RemoveListener(uint64_t id) { listeners_.Remove(id); }
    void RemoveAllListeners() { listeners_.Clear(); }
    size_t ListenerCount() const { return listeners_.Count(); }

    void Invoke(Args... args) const { listeners_.Call(args...); }

private:
    ListenerList<Args...> listeners_;
};

} // namespace bb
