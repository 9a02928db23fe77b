/*
 * Passes log lines at or above a minimum level to one replaceable sink. logLine() holds a mutex
 * during the sink call and setLogSink() takes the same one, so another thread cannot swap the sink
 * mid-line.
 */
#include "engine/log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::atomic<LogLevel> gMinimum{LogLevel::Info};

// Platform callbacks may log from their own threads; one line at a time. Recursive,
// so a sink that logs does not lock itself out.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex m;
    return m;
}

void stderrSink(LogLevel level, std::string_view message) {
    // A string_view need not end in a null, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(message.size()), message.data());
}

LogSink& sink() {
    static LogSink s = stderrSink;
    return s;
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

LogSink setLogSink(LogSink next) {
    std::lock_guard lock(logMutex());
    LogSink previous = std::move(sink());
    // Calling an empty std::function throws, so an empty sink means stderr again.
    sink() = next ? std::move(next) : LogSink(stderrSink);
    return previous;
}

void setLogLevel(LogLevel minimum) { gMinimum = minimum; }
LogLevel logLevel() { return gMinimum; }

void logLine(LogLevel level, std::string_view message) {
    if (level < gMinimum) return;
    std::lock_guard lock(logMutex());
    sink()(level, message);
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](LogLevel level, std::string_view message) {
        text_ += logLevelName(level);
        text_ += ": ";
        text_ += message;
        text_ += '\n';
    });
}

// Puts back the sink found at construction, so nested captures must end in reverse order.
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

}  // namespace engine
