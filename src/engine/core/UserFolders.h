#pragma once
#include <filesystem>

namespace bb {

// Folders of the user's own files, as a desktop names them. Read from the environment each call.
struct UserFolders {
    // The pictures folder: XDG_PICTURES_DIR, else the one ~/.config/user-dirs.dirs names, else
    // ~/Pictures. Empty when there is no HOME to start from.
    static std::filesystem::path Pictures();
};

} // namespace bb
