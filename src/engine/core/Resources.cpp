/*
 * Finds files under a root folder by relative path and keeps what was read. Texts go through
 * LoadText into their own cache; typed resources go through LoadAny, which uses the loader
 * registered for the type. PrefetchAny can start such a read early on another thread and leaves a
 * future in pending_, which the next LoadAny for the same type and path takes over. Loaders have
 * to be registered before either is called for their type.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace bb {

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

void Resources::SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Results cached or still being read came from the old root, so they must not answer for the
    // new one.
    ClearCache();
}

void Resources::ClearCache() {
    texts_.clear();
    cache_.clear();
    pending_.clear(); // each waits for its thread
}

bool Resources::IsSafe(const std::string& path) {
    if (path.empty()) return false;
    const std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole path components: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::filesystem::path Resources::Resolve(const std::string& path, const std::vector<std::string>& extensions) const {
    if (!IsSafe(path)) return {};
    std::error_code ec;
    for (const auto& ext : extensions) {
        // The extension is appended, not swapped in: with .json and .txt, "a.json" is tried as
        // "a.json.json" and "a.json.txt" before the exact name below matches.
        auto candidate = root_ / (path + ext);
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    auto exact = root_ / path;
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    return {};
}

bool Resources::Exists(const std::string& path, const std::vector<std::string>& extensions) const {
    return !Resolve(path, extensions).empty();
}

const std::string& Resources::LoadText(const std::string& path) {
    // Map entries do not move when others are added, so the returned reference holds until
    // ClearCache or SetRoot.
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    if (!IsSafe(path)) throw ResourceError(path, "not a path inside the assets folder");
    const auto file = Resolve(path, {".json", ".txt"});
    if (file.empty()) throw ResourceError(path, "missing resource (looked under " + root_.string() + ")");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ResourceError(path, "cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return texts_.emplace(path, ss.str()).first->second;
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, const std::string& path) {
    const auto key = std::make_pair(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::function<std::shared_ptr<void>()> read;
    if (auto it = pending_.find(key); it != pending_.end()) {
        // std::function needs a copyable callable and a future can only be moved, hence the
        // shared_ptr around it.
        auto task = std::make_shared<std::future<std::shared_ptr<void>>>(std::move(it->second));
        // Removed before the result is taken, because a future gives it only once. If the read
        // failed, the next Load starts afresh from the file.
        pending_.erase(it);
        read = [task] { return task->get(); };
    } else {
        auto loader = loaders_.find(type);
        if (loader == loaders_.end()) throw ResourceError(path, "no loader for this kind of resource");
        if (!IsSafe(path)) throw ResourceError(path, "not a path inside the assets folder");
        const auto file = Resolve(path, loader->second.extensions);
        if (file.empty()) throw ResourceError(path, "missing resource (looked under " + root_.string() + ")");
        read = [&load = loader->second.load, file] { return load(file); };
    }
    std::shared_ptr<void> loaded;
    try {
        loaded = read();
    } catch (const ResourceError&) {
        // ResourceError is itself a std::exception; without this clause the one below would wrap
        // it and put the path in the message twice.
        throw;
    } catch (const std::exception& e) {
        throw ResourceError(path, e.what());
    }
    if (!loaded) throw ResourceError(path, "cannot be decoded");
    // Reached only on success, so failures are not cached and a later Load tries again.
    cache_.emplace(key, loaded);
    return loaded;
}

void Resources::PrefetchAny(std::type_index type, const std::string& path) {
#ifdef __EMSCRIPTEN__
    // A browser page without cross-origin isolation cannot start threads: the Load reads it.
    (void)type;
    (void)path;
#else
    const auto key = std::make_pair(type, path);
    if (cache_.count(key) || pending_.count(key)) return;
    auto loader = loaders_.find(type);
    if (loader == loaders_.end() || !IsSafe(path)) return;
    auto file = Resolve(path, loader->second.extensions);
    if (file.empty()) return; // the Load says what is missing
    try {
        // launch::async forces a real thread; the default policy could put the read off until
        // get(). The task gets its own copy of the loader function.
        pending_.emplace(key, std::async(std::launch::async, loader->second.load, std::move(file)));
    } catch (const std::system_error&) {
        // No thread to be had: the Load reads it then.
    }
#endif
}

} // namespace bb
