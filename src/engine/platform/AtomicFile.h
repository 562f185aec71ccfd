#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace bb {

// Replaces `file` with `bytes` so that a reader, or the file after a crash, holds either the old whole
// file or the new one: written to "<file>.tmp" beside it, synced, renamed over it, the folder synced.
// Returns false (and the reason in `error`) when it could not; the old file is then untouched and no
// temp file is left. `hook` is a test seam, called with "written" after the temp file is complete and
// synced, before the rename; throwing from it simulates a crash at that point.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr,
                         const std::function<void(std::string_view stage)>& hook = {});

} // namespace bb
