/*
 * Records what the framework asks of Java, analytics and HTTP, and gives canned answers in place
 * of the real services. Bridge methods append a readable line to calls before choosing an answer,
 * so a refused call is recorded too. Object ids link the answers: the activity is 1, its files
 * directory is 2, and the ad bridge is 3 or 4 depending on how it was obtained. HTTP requests
 * queue up with their callbacks and finish when a test calls answer.
 */
#include "tests/framework/fakes.hpp"

namespace framework_test {

using framework::JavaResult;
using framework::JavaValue;

namespace {
constexpr const char* kAdBridge = "com.ombrik.corvanes_adsdk.cvadsdkkestrobridge.KestroBridge";
constexpr const char* kUtil = "com.ombrik.cvjniutils.cvcoreutils.CVCoreUtils";

std::string list(const std::vector<JavaValue>& args) {
    std::string s;
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + describe(args[i]);
    return s;
}
}  // namespace

// Strings are quoted so that the text "1" and the number 1 stay distinct in a recorded call. A
// value that is none of the four tested types prints as null.
std::string describe(const JavaValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    if (const auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* o = std::get_if<framework::JavaObject>(&v)) return o->className + "#" + std::to_string(o->id);
    return "null";
}

JavaResult RecordingBridge::getStaticField(const std::string& cls, const std::string& field) {
    calls.push_back("field " + cls + "." + field);
    if (cls == framework::kPlayerClass && field == "currentActivity")
        return JavaResult::of(framework::JavaObject{"android.app.Activity", 1});
    return JavaResult::fail("not found");
}

JavaResult RecordingBridge::call(const framework::JavaObject& target, const std::string& method,
                                 const std::vector<JavaValue>& args) {
    calls.push_back("call " + target.className + "#" + std::to_string(target.id) + "." + method + "(" + list(args) + ")");
    if (target.id == 1 && method == "getFilesDir") return JavaResult::of(framework::JavaObject{"java.io.File", 2});
    // Second step of the path lookup: getFilesDir on object 1 gives object 2, and this call turns
    // object 2 into filesDir.
    if (target.id == 2 && method == "getCanonicalPath") return JavaResult::of(filesDir.string());
    // Matching the class name instead of an id lets objects 3 and 4 both accept any method, with
    // an empty result.
    if (target.className == kAdBridge) return JavaResult::of(std::monostate{});
    return JavaResult::fail("not found");
}

JavaResult RecordingBridge::callStatic(const std::string& cls, const std::string& method,
                                       const std::vector<JavaValue>& args) {
    calls.push_back("static " + cls + "." + method + "(" + list(args) + ")");
    if (cls == kAdBridge && method == "GetInstance") return JavaResult::of(framework::JavaObject{kAdBridge, 3});
    if (cls == kUtil && method == "readTextFileFromAssets" && args.size() == 2) {
        // The asset name is the second argument. If it is not a string, or is not in assets, the
        // code falls through to the failure at the end.
        const auto* name = std::get_if<std::string>(&args[1]);
        auto it = name ? assets.find(*name) : assets.end();
        if (it != assets.end()) return JavaResult::of(it->second);
    }
    if (cls == kUtil && method == "getDeviceCRC") return JavaResult::of(deviceCrc);
    return JavaResult::fail("not found");
}

JavaResult RecordingBridge::newObject(const std::string& cls, const std::vector<JavaValue>& args) {
    calls.push_back("new " + cls + "(" + list(args) + ")");
    // Id 4 tells a constructed bridge from the one GetInstance returns, which is 3.
    if (cls == kAdBridge) return JavaResult::of(framework::JavaObject{kAdBridge, 4});
    return JavaResult::fail("not found");
}

std::vector<std::string> RecordingBridge::adCalls() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.find(kAdBridge) != std::string::npos) out.push_back(c);
    return out;
}

void RecordingAnalytics::startSession(const std::optional<std::string>& appKey, const std::optional<std::string>& channel) {
    calls.push_back("session " + appKey.value_or("(none)") + " " + channel.value_or("(none)"));
}
void RecordingAnalytics::registerAnonymousAccount(const std::string& id, const std::string& name) {
    calls.push_back("account " + id + " " + name);
}
void RecordingAnalytics::event(const std::string& id, const std::string& label, const std::map<std::string, int>& params) {
    std::string s = "event " + id + " " + label;
    // The map is ordered by key, so the recorded text does not depend on insertion order.
    for (const auto& [k, v] : params) s += " " + k + "=" + std::to_string(v);
    calls.push_back(s);
}

int FakeHttp::get(const engine::HttpRequest& request, Done done) {
    // The counter is shared by all FakeHttp objects in the process, so ids keep rising from test
    // to test.
    static int next = 1;
    urls.push_back(request.url);
    pending.push_back({next, request, std::move(done)});
    return next++;
}

bool FakeHttp::answer(const engine::HttpResponse& r) {
    if (pending.empty()) return false;
    // The entry leaves the queue before its callback runs, so a callback that calls get again
    // appends a request for a later answer.
    Pending p = std::move(pending.front());
    pending.pop_front();
    p.done(r);
    return true;
}

engine::HttpResponse FakeHttp::ok(std::string body) {
    engine::HttpResponse r;
    r.outcome = engine::HttpOutcome::Finished;
    r.status = 200;
    r.body = std::move(body);
    return r;
}

}  // namespace framework_test
