/*
 * Writes a buffer to a temp file next to the target and renames it into place only after the bytes
 * are synced. A failed write, sync or rename removes the temp file, and the reason goes to the
 * optional error string.
 */
#include "engine/platform/AtomicFile.h"

#include "engine/compat/Storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bb {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write is not an error: if 4 of 10 bytes are taken, the next pass starts at
        // offset 4 with 6 left.
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         const std::function<void(std::string_view)>& hook) {
    const std::filesystem::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot create " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        if (error) *error = "cannot write " + tmp.string() + ": " + std::strerror(savedErrno);
        return false;
    }
    if (hook) hook("written");
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        if (error) *error = "cannot replace " + file.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk, or a crash could bring back the old name.
    const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // The new file is already in place here, so failing to open the folder does not change the
    // result.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // In the browser the folder lives in memory until copied to the page's storage.
    compat::PersistFiles();
    return true;
}

} // namespace bb
