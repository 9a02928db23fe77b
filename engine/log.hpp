#pragma once
// One log for the whole program: levels, a pluggable sink (stderr by default),
// so tests can capture what was said.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Replaces the sink; returns the previous one so callers can restore it.
LogSink setLogSink(LogSink sink);
void setLogLevel(LogLevel minimum);
LogLevel logLevel();
void logLine(LogLevel level, std::string_view message);
const char* logLevelName(LogLevel level);

namespace detail {
template <class... A>
std::string concat(const A&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}
}  // namespace detail

template <class... A>
void logDebug(const A&... parts) {
    if (logLevel() <= LogLevel::Debug) logLine(LogLevel::Debug, detail::concat(parts...));
}
template <class... A>
void logInfo(const A&... parts) {
    if (logLevel() <= LogLevel::Info) logLine(LogLevel::Info, detail::concat(parts...));
}
template <class... A>
void logWarning(const A&... parts) {
    logLine(LogLevel::Warning, detail::concat(parts...));
}
template <class... A>
void logError(const A&... parts) {
    logLine(LogLevel::Error, detail::concat(parts...));
}

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::string& text() const { return text_; }
    bool contains(std::string_view needle) const { return text_.find(needle) != std::string::npos; }
    void clear() { text_.clear(); }

private:
    std::string text_;
    LogSink previous_;
};

}  // namespace engine
