#pragma once
// The event trace: one JSON line per scripted event, written only when asked
// for. Callers test enabled() before building details, so an idle trace costs
// one branch.
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

struct TraceStamp {
    uint64_t frame = 0;
    double gameTime = 0;
    std::string deviceTime;
};

class Trace {
public:
    ~Trace();
    bool enabled() const { return out_ != nullptr || sink_ != nullptr; }
    bool openFile(const std::string& path);  // false (logged) if it cannot be written
    // In-process listener (tests); receives the line without the newline.
    void setSink(std::function<void(const nlohmann::json&)> sink) { sink_ = std::move(sink); }
    void close();
    void setStampSource(std::function<TraceStamp()> source) { stamp_ = std::move(source); }
    void event(std::string_view kind, std::string_view objectPath, nlohmann::json details = nlohmann::json::object());
    // A scene's own step marker.
    void step(std::string_view objectPath, std::string_view marker) { event("step", objectPath, {{"marker", marker}}); }

private:
    std::FILE* out_ = nullptr;
    std::function<void(const nlohmann::json&)> sink_;
    std::function<TraceStamp()> stamp_;
};

Trace& trace();

// One event about an object whose details are only worked out when the trace
// is on: `details` is a callable returning the JSON object.
template <class Object, class Details>
void traceObject(std::string_view kind, const Object* object, Details&& details) {
    if (object && trace().enabled()) trace().event(kind, object->path(), std::forward<Details>(details)());
}

}  // namespace engine
