/*
 * Turns an event into one JSON object, stamps it with frame and times, and passes it to the sink,
 * the open file or both. All callers share the one Trace from trace(). With neither output set, an
 * event is dropped before any work.
 */
#include "engine/trace.hpp"

#include "engine/log.hpp"

namespace engine {

Trace& trace() {
    static Trace t;
    return t;
}

Trace::~Trace() { close(); }

bool Trace::openFile(const std::string& path) {
    close();
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) {
        logError("cannot write the trace file ", path);
        return false;
    }
    return true;
}

void Trace::close() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

void Trace::event(std::string_view kind, std::string_view objectPath, nlohmann::json details) {
    if (!enabled()) return;
    nlohmann::json line;
    TraceStamp s = stamp_ ? stamp_() : TraceStamp{};
    line["frame"] = s.frame;
    line["time"] = s.gameTime;
    line["device"] = s.deviceTime;
    line["kind"] = kind;
    line["path"] = objectPath;
    line["details"] = std::move(details);
    if (sink_) sink_(line);
    if (out_) {
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), out_);
        // Flushed per event, so earlier lines are already out if the program crashes.
        std::fflush(out_);
    }
}

}  // namespace engine
