#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace bb {

// Listeners called in the order they were added. Listeners added or removed during a call take
// effect from the next one, so a listener may remove itself. The input channels and the widgets'
// events are both made of it.
template <class... Args> class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for Remove.
    uint64_t Add(Listener listener) {
        entries_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void Remove(uint64_t id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { entries_.clear(); }
    size_t Count() const { return entries_.size(); }

    void Call(Args... args) const {
        const auto snapshot = entries_;
        for (const auto& entry : snapshot)
            entry.fn(args...);
    }

private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

} // namespace bb
