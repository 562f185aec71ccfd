#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace bb {

// A list of listeners a widget calls (a button's click, an input field's end of edit).
// Listeners added or removed while it is invoked take effect from the next invocation.
template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    uint64_t AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(uint64_t id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const auto& entry : snapshot)
            entry.fn(args...);
    }

private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    uint64_t nextId_ = 1;
};

} // namespace bb
