#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bb {

class Engine;

// Scenes registered by name and build index. A load replaces every object except those marked to
// survive. Loads asked for during a step or frame happen after it.
class SceneManager {
public:
    using Builder = std::function<void(Engine&)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}
    // Build index = registration order.
    int Register(const std::string& name, Builder builder);
    int BuildIndexOf(const std::string& name) const;

    // Requests; carried out at the end of the current step or frame, or at once outside one.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    void ReloadActive() { LoadScene(activeIndex_); }

    int ActiveIndex() const { return activeIndex_; }
    std::string ActiveName() const;
    int LoadCount() const { return loads_; }

    // Engine side.
    bool HasPending() const { return pending_.has_value(); }
    void RunPending();

private:
    void LoadNow(int index);
    Engine& engine_;
    struct Entry {
        std::string name;
        Builder builder;
    };
    std::vector<Entry> scenes_;
    std::optional<int> pending_;
    int activeIndex_ = -1;
    int loads_ = 0;
};

} // namespace bb
