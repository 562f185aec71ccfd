#include "engine/core/Resources.h"

#include "../support/TempFiles.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>

using namespace bb;
namespace fs = std::filesystem;

namespace {

struct AssetsDir {
    testsupport::TempDir temp;
    const fs::path root = temp.path;
    AssetsDir() { fs::create_directories(root / "Brawlbox/Config"); }
    void Write(const std::string& rel, const std::string& text) const {
        std::ofstream out(root / rel, std::ios::binary);
        out << text;
    }
};

} // namespace

TEST(Resources, TextLoadsByPathWithOrWithoutExtensionAndIsCached) {
    AssetsDir dir;
    dir.Write("Brawlbox/Config/StageDate.json", "[1]");
    Resources res(dir.root);
    EXPECT_EQ(res.LoadText("Brawlbox/Config/StageDate"), "[1]");
    EXPECT_EQ(res.LoadText("Brawlbox/Config/StageDate.json"), "[1]");
    dir.Write("Brawlbox/Config/StageDate.json", "[2]");
    EXPECT_EQ(res.LoadText("Brawlbox/Config/StageDate"), "[1]") << "served from the cache";
    res.ClearCache();
    EXPECT_EQ(res.LoadText("Brawlbox/Config/StageDate"), "[2]");
}

TEST(Resources, MissingResourceErrorNamesThePath) {
    AssetsDir dir;
    Resources res(dir.root);
    try {
        res.LoadText("Brawlbox/Config/NoSuchTable");
        FAIL() << "expected a ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.Path(), "Brawlbox/Config/NoSuchTable");
        EXPECT_NE(std::string(e.what()).find("Brawlbox/Config/NoSuchTable"), std::string::npos);
    }
    struct Clip {};
    res.RegisterLoader<Clip>({".wav"}, [](const fs::path&) { return std::make_shared<Clip>(); });
    EXPECT_THROW(res.Load<Clip>("Brawlbox/sound/None"), ResourceError);
}

TEST(Resources, PathsOutsideTheAssetsFolderAreRefused) {
    AssetsDir dir;
    // A real file just outside the root, so a refusal cannot be mistaken for "missing".
    const fs::path outside = dir.root.parent_path() / (dir.root.filename().string() + "_outside.json");
    { std::ofstream(outside) << "secret"; }
    Resources res(dir.root);
    const std::string escape = "../" + dir.root.filename().string() + "_outside";
    for (const std::string& path :
         {escape, escape + ".json", std::string("Config/../../x"), outside.string(), std::string()}) {
        SCOPED_TRACE(path);
        try {
            res.LoadText(path);
            ADD_FAILURE() << "loaded a path outside the assets";
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find("not a path inside"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(res.Resolve(path, {".json"}).empty());
    }
    fs::remove(outside);
}

// A resource read ahead on another thread is the one Load hands out, read once, in its own file's
// state when the read began; its fault reaches the Load that takes it, as a direct read's would.
TEST(Resources, PrefetchedResourcesAreReadOnceAndHandedToTheLoad) {
    AssetsDir dir;
    fs::create_directories(dir.root / "Brawlbox/Image");
    dir.Write("Brawlbox/Image/good.txt", "pixels");
    dir.Write("Brawlbox/Image/bad.txt", "");
    struct Picture {
        std::string bytes;
        std::thread::id readOn;
    };
    std::atomic<int> reads = 0;
    Resources res(dir.root);
    res.RegisterLoader<Picture>({".txt"}, [&reads](const fs::path& file) {
        ++reads;
        std::ifstream in(file, std::ios::binary);
        auto p = std::make_shared<Picture>();
        p->bytes.assign(std::istreambuf_iterator<char>(in), {});
        p->readOn = std::this_thread::get_id();
        if (p->bytes.empty()) throw std::runtime_error("no pixels");
        return p;
    });

    res.Prefetch<Picture>("Brawlbox/Image/good");
    res.Prefetch<Picture>("Brawlbox/Image/good"); // already under way: no second read
    const auto good = res.Load<Picture>("Brawlbox/Image/good");
    EXPECT_EQ(good->bytes, "pixels");
    EXPECT_NE(good->readOn, std::this_thread::get_id()) << "read on another thread";
    res.Prefetch<Picture>("Brawlbox/Image/good"); // cached: nothing to do
    EXPECT_EQ(res.Load<Picture>("Brawlbox/Image/good"), good);
    EXPECT_EQ(reads, 1);

    res.Prefetch<Picture>("Brawlbox/Image/bad");
    try {
        res.Load<Picture>("Brawlbox/Image/bad");
        ADD_FAILURE() << "a failed read ahead must fail its Load";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.Path(), "Brawlbox/Image/bad");
        EXPECT_NE(std::string(e.what()).find("no pixels"), std::string::npos) << e.what();
    }
    // Nothing to read ahead: the Load reports what is missing, as without the prefetch.
    res.Prefetch<Picture>("Brawlbox/Image/none");
    res.Prefetch<Picture>("../outside");
    EXPECT_THROW(res.Load<Picture>("Brawlbox/Image/none"), ResourceError);
    // A read still under way when the cache is cleared is waited for, not left running.
    res.Prefetch<Picture>("Brawlbox/Image/good");
    res.ClearCache();
    EXPECT_EQ(res.Load<Picture>("Brawlbox/Image/good")->bytes, "pixels");
}
