#include "engine/core/Resources.h"

#include "../support/TempFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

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
