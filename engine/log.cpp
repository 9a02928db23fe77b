#include "engine/log.hpp"

#include <cstdio>

namespace engine {
namespace {
LogLevel gMinimum = LogLevel::Info;

void stderrSink(LogLevel level, std::string_view message) {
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
    LogSink previous = std::move(sink());
    sink() = next ? std::move(next) : LogSink(stderrSink);
    return previous;
}

void setLogLevel(LogLevel minimum) { gMinimum = minimum; }
LogLevel logLevel() { return gMinimum; }

void logLine(LogLevel level, std::string_view message) {
    if (level < gMinimum) return;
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

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

}  // namespace engine
