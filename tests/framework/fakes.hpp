#pragma once
// Recording stand-ins for the framework's platform services: the Java bridge (with a
// fake Android side), analytics and HTTP.
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/http.hpp"
#include "framework/context.hpp"

namespace framework_test {

std::string describe(const framework::JavaValue& v);

class RecordingBridge : public framework::JavaBridge {
public:
    std::filesystem::path filesDir;
    std::map<std::string, std::string> assets;  // readTextFileFromAssets answers
    std::string deviceCrc = "dev42";
    std::vector<std::string> calls;

    framework::JavaResult callStatic(const std::string& cls, const std::string& method,
                                     const std::vector<framework::JavaValue>& args) override;
    framework::JavaResult call(const framework::JavaObject& target, const std::string& method,
                               const std::vector<framework::JavaValue>& args) override;
    framework::JavaResult getStaticField(const std::string& cls, const std::string& field) override;
    framework::JavaResult newObject(const std::string& cls, const std::vector<framework::JavaValue>& args) override;
    // The calls that reach the ad bridge class.
    std::vector<std::string> adCalls() const;
};

class RecordingAnalytics : public framework::Analytics {
public:
    std::vector<std::string> calls;
    void startSession(const std::optional<std::string>& appKey, const std::optional<std::string>& channel) override;
    void registerAnonymousAccount(const std::string& accountId, const std::string& accountName) override;
    void event(const std::string& id, const std::string& label, const std::map<std::string, int>& params) override;
};

// Requests wait until the test answers them.
class FakeHttp : public engine::HttpService {
public:
    struct Pending {
        int id;
        engine::HttpRequest request;
        Done done;
    };
    std::deque<Pending> pending;
    std::vector<std::string> urls;
    int get(const engine::HttpRequest& request, Done done) override;
    void cancel(int) override {}
    // Answers the oldest request; false when none waits.
    bool answer(const engine::HttpResponse& r);
    static engine::HttpResponse ok(std::string body);
};

}  // namespace framework_test
