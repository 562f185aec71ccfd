/*
 * Drops log lines below a minimum level and passes the others to a replaceable sink, which prints
 * to stderr by default.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace bb {

namespace {
const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

Log::Log() {
    sink_ = [](LogLevel level, std::string_view line) {
        // A string_view need not end in a zero byte, so its length is passed along.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
    };
}

void Log::SetSink(Sink sink) {
    sink_ = std::move(sink);
}

void Log::Write(LogLevel level, std::string_view line) {
    // Calling an empty std::function would throw.
    if (level < minLevel_ || !sink_) return;
    sink_(level, line);
}

} // namespace bb
