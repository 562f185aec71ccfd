/*
 * Checks which pictures folder UserFolders picks from the environment and the desktop's
 * user-dirs.dirs file. Each case builds a home in a temporary folder, points the variables at it
 * for one loop pass, and compares the returned path. The environment belongs to the whole process,
 * so the old values are put back before the next case starts.
 */
#include "engine/core/UserFolders.h"
#include "../support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for the test's life and puts the old value back.
class ScopedEnv {
public:
    // An empty optional unsets the variable, which differs from setting it to an empty string. The
    // old value is copied because setenv and unsetenv may invalidate the pointer from getenv. The
    // name is kept as a bare pointer and must outlive the object, as a string literal does.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(UserFolders, PicturesFollowTheDesktopsOwnNames) {
    testsupport::TempDir home;
    const std::string h = home.path.string();
    struct Case {
        const char* what;
        std::optional<std::string> xdgPictures;
        std::optional<std::string> userDirs; // contents of ~/.config/user-dirs.dirs
        bool withHome;
        std::string expected;
    };
    const Case cases[] = {
        {"the variable wins", "/srv/shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", true, "/srv/shots"},
        {"the desktop's own name", std::nullopt, "# made by the desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", true,
         h + "/Bilder"},
        {"a relative entry is ignored", std::nullopt, "XDG_PICTURES_DIR=\"Bilder\"\n", true, h + "/Pictures"},
        {"the usual folder", std::nullopt, std::nullopt, true, h + "/Pictures"},
        {"no home, no folder", std::nullopt, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The home is shared by the cases, so a user-dirs file left by an earlier one would change
        // the result of those without one.
        std::filesystem::remove_all(home.path / ".config");
        if (c.userDirs) {
            std::filesystem::create_directories(home.path / ".config");
            testsupport::WriteFile(home.path / ".config/user-dirs.dirs", *c.userDirs);
        }
        ScopedEnv pictures("XDG_PICTURES_DIR", c.xdgPictures);
        // Cleared so that the lookup falls back to .config under HOME, where the case wrote its
        // file, whatever the machine running the test has set.
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv homeVar("HOME", c.withHome ? std::optional<std::string>(h) : std::nullopt);
        EXPECT_EQ(bb::UserFolders::Pictures().string(), c.expected);
    }
}
