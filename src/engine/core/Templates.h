#pragma once
#include <functional>
#include <map>
#include <string>

namespace bb {

class Engine;
class GameObject;

// Named factories that build an object tree (a soldier, a die, a floating text...). The builder
// creates the root and its children and adds components; the engine runs their creation hooks
// once the whole tree is built.
class Templates {
public:
    using Builder = std::function<GameObject*(Engine&)>;
    void Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }
    bool Has(const std::string& name) const { return builders_.count(name) != 0; }
    const Builder* Find(const std::string& name) const {
        auto it = builders_.find(name);
        return it == builders_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Builder> builders_;
};

} // namespace bb
