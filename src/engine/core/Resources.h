#pragma once
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace bb {

// A resource that cannot be found or read. The message names the path.
class ResourceError : public std::runtime_error {
public:
    ResourceError(const std::string& path, const std::string& what)
        : std::runtime_error(path + ": " + what), path_(path) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Resources by path relative to the assets folder ("Brawlbox/Config/StageDate"). A path may leave
// out the extension; the loader's extensions are tried in order. Loaded resources are cached, so a
// clip or a texture is decoded once. Paths that climb out of the assets folder are refused.
class Resources {
public:
    explicit Resources(std::filesystem::path root = {});
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& Root() const { return root_; }

    // The file a path names, or empty when there is none.
    std::filesystem::path Resolve(const std::string& path, const std::vector<std::string>& extensions) const;
    bool Exists(const std::string& path, const std::vector<std::string>& extensions = {".json", ".txt"}) const;

    // Text resources (.json, .txt, or the exact name).
    const std::string& LoadText(const std::string& path);

    template <class T> using Loader = std::function<std::shared_ptr<T>(const std::filesystem::path& file)>;

    // Registers how to read resources of type T (textures, clips, ...).
    template <class T> void RegisterLoader(std::vector<std::string> extensions, Loader<T> loader) {
        loaders_[std::type_index(typeid(T))] =
            LoaderEntry{std::move(extensions),
                        [loader](const std::filesystem::path& f) -> std::shared_ptr<void> { return loader(f); }};
    }

    // Loads (once) and returns the resource; throws ResourceError when missing or unreadable.
    template <class T> std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadAny(std::type_index(typeid(T)), path));
    }

    // Starts reading a resource on another thread, for a Load that comes while this one would
    // otherwise wait on something else (the window opening); that Load takes the result, or its
    // fault, as if it had read the file itself. Nothing happens for a resource already cached or
    // under way, without a loader or a file, or where no thread can be had (in a browser page).
    // The loader must touch nothing but the file.
    template <class T> void Prefetch(const std::string& path) { PrefetchAny(std::type_index(typeid(T)), path); }

    void ClearCache();

private:
    struct LoaderEntry {
        std::vector<std::string> extensions;
        std::function<std::shared_ptr<void>(const std::filesystem::path&)> load;
    };
    std::shared_ptr<void> LoadAny(std::type_index type, const std::string& path);
    void PrefetchAny(std::type_index type, const std::string& path);
    static bool IsSafe(const std::string& path);

    std::filesystem::path root_;
    std::map<std::string, std::string> texts_;
    std::map<std::type_index, LoaderEntry> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::map<std::pair<std::type_index, std::string>, std::future<std::shared_ptr<void>>> pending_;
};

} // namespace bb
