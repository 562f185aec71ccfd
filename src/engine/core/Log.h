#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

enum class LogLevel { Debug, Info, Warning, Error };

// The engine's debug log. Lines go to the sink (stderr by default); tests swap the sink to read them.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    Log();
    void SetSink(Sink sink);
    void SetMinLevel(LogLevel level) { minLevel_ = level; }

    void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    void Info(std::string_view line) { Write(LogLevel::Info, line); }
    void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    void Error(std::string_view line) { Write(LogLevel::Error, line); }
    void Write(LogLevel level, std::string_view line);

private:
    Sink sink_;
    LogLevel minLevel_ = LogLevel::Info;
};

} // namespace bb
