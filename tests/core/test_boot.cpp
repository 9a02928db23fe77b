// The boot scene (splash, paw sounds, layout, hand-over to "farm") and the
// tuning values with their remote-configuration backends.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/register.hpp"
#include "core/remote_config.hpp"
#include "core/start_scene.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/remote_config.hpp"
#include "engine/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;
using Origin = engine::RemoteConfigService::Origin;
// One frame at 60 fps. The frame counts and time tolerances in the tests below are worked out from
// this step.
constexpr double kStep = 1.0 / 60.0;

// A service the test answers by hand.
class FakeRemoteConfig : public engine::RemoteConfigService {
public:
    // Records the call and completes nothing, so a test decides with answer() when the fetch ends
    // and with which origin.
    void fetch(const nlohmann::json& user, const nlohmann::json& app) override {
        ++fetches;
        // Read at fetch time, which shows whether the user id was set before the fetch and not
        // after it.
        fetchedUser = userId();
        attributes = {user, app};
    }
    // Puts values in place without a completion, like a service that already has some when a
    // component starts.
    void hold(Values v) { values_ = std::move(v); }
    // The values are swapped in before complete() runs, because the callback reads them back from
    // the service. A Failed answer leaves the earlier values standing.
    void answer(Values v, Origin origin) {
        if (origin != Origin::Failed) values_ = std::move(v);
        complete(origin);
    }
    int fetches = 0;
    std::string fetchedUser;
    std::vector<nlohmann::json> attributes;
};

// The process id, the label and the test name keep parallel runs and neighbouring tests apart. It
// needs a running test, since current_test_info() is null outside one; fixture member initialisers
// qualify.
fs::path freshDir(const std::string& what) {
    const fs::path dir = fs::temp_directory_path() /
                         ("farm-boot-" + std::to_string(::getpid()) + "-" + what + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left, so no old cache or scene file
    // leaks in.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// ---- tuning values ----------------------------------------------------------

struct Tuning : ::testing::Test {
    Tuning() {
        // Registration and the service pointer both come before make(), because the component
        // fetches as soon as it is added.
        registerBootComponents();
        world.services().remoteConfig = &service;
    }
    // Components go while the service is still reachable. Then the pointer is cleared, because
    // `service` is declared after `world` and so is destroyed before it.
    ~Tuning() override {
        world.destroyAll();
        world.services().remoteConfig = nullptr;
    }
    remoteConfigScript* make() { return world.createObject("main")->addComponent<remoteConfigScript>(); }

    engine::World world;
    FakeRemoteConfig service;
};

TEST_F(Tuning, SetUpFetchesForTheFixedUserAndAppliesWhatTheServiceAlreadyHolds) {
    // Held before make(), so that the component's set-up finds the values without any completion.
    service.hold({{"maxDeadTime", 96}, {"needBoostCount", 5}});
    remoteConfigScript* r = make();
    EXPECT_EQ(service.fetches, 1);
    EXPECT_EQ(service.fetchedUser, "some-user-id");
    // Both attribute sets are empty JSON objects; a null would not compare equal to them.
    EXPECT_EQ(service.attributes, (std::vector<nlohmann::json>{nlohmann::json::object(), nlohmann::json::object()}));
    EXPECT_FLOAT_EQ(r->maxDeadTime, 96);
    EXPECT_EQ(r->needBoostCount, 5);
    EXPECT_FLOAT_EQ(r->minDeadTime, 24);  // not held: the editor value stays
}

TEST_F(Tuning, EachOriginOfAnAnswerReloadsOrNotAndOnlyRemoteValuesCallBack) {
    struct Case {
        Origin origin;
        bool applied, calledBack;
    };
    // Remote, Cached and Default all change the fields, Remote alone reaches onRemoteComplete, and
    // Failed does neither.
    const Case cases[] = {
        {Origin::Remote, true, true},
        {Origin::Cached, true, false},
        {Origin::Default, true, false},
        {Origin::Failed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.origin));
        // Drops the values the previous case answered with. Otherwise the new component would take
        // them over in its set-up, and the Failed case would not see the editor values 0.7, 60 and
        // 120.
        service.hold({});
        remoteConfigScript* r = make();
        int calls = 0;
        r->onRemoteComplete = [&] { ++calls; };
        service.answer({{"weakerPoint", 0.5}, {"boostBlockLength", 40}, {"adCycleTime", 90}}, c.origin);
        EXPECT_FLOAT_EQ(r->weakerPoint, c.applied ? 0.5f : 0.7f);
        EXPECT_EQ(r->boostBlockLength, c.applied ? 40 : 60);
        EXPECT_FLOAT_EQ(r->adCycleTime, c.applied ? 90.f : 120.f);
        EXPECT_EQ(calls, c.calledBack ? 1 : 0);
        // The frame after destroy() lets the object really go, so the next answer meets just the
        // new component.
        world.destroy(&r->gameObject());
        world.frame(kStep);
    }
}

TEST_F(Tuning, AnAnswerForAGoneComponentIsDropped) {
    remoteConfigScript* r = make();
    world.destroy(&r->gameObject());
    world.frame(kStep);
    engine::LogCapture log;
    // The fake still completes the fetch here. The absent "reloaded" line shows that the destroyed
    // component did not handle it.
    service.answer({{"maxDeadTime", 96}}, Origin::Remote);
    EXPECT_FALSE(log.contains("reloaded"));
}

// Checks that a set is applied as a whole or not at all: one bad value also holds back the good
// ones beside it.
TEST_F(Tuning, ABadValueKeepsTheWholePreviousSetAndNamesTheKey) {
    struct Case {
        engine::RemoteConfigService::Values values;
        const char* badKey;
    };
    // Each case is judged together with the editor values it leaves alone. A minDeadTime of -5 is
    // below 10 and still refused, as it must be above zero. In the zero case 0 + 1 x 60 x 0 = 0 is
    // refused too. A high limit of 59 falls below the standing low limit of 60 and is reported
    // under the low key.
    const Case cases[] = {
        {{{"maxDeadTime", 20}}, "maxDeadTime"},  // not above minDeadTime 24
        {{{"maxDeadTime", 24}}, "maxDeadTime"},
        {{{"minDeadTime", 0}}, "minDeadTime"},
        {{{"minDeadTime", -5}, {"maxDeadTime", 10}}, "minDeadTime"},
        {{{"maxDeadTime", 1e300}}, "maxDeadTime"},  // no float holds it
        {{{"weakerPoint", -1e300}}, "weakerPoint"},
        // 600 + 1 x 60 x 3 = 780 blocks; -780 seconds leaves none
        {{{"toxinNeedSecond", -780}}, "toxinNeedSecond + oneBlockBreakTime x boostBlockLength x needBoostCount"},
        {{{"toxinNeedSecond", 0}, {"needBoostCount", 0}}, "toxinNeedSecond + oneBlockBreakTime"},
        {{{"adCycleTimeLimitLow", 301}}, "adCycleTimeLimitLow"},
        {{{"adCycleTimeLimitHigh", 59}}, "adCycleTimeLimitLow"},
    };
    // One component serves the whole table, so a value wrongly let through in one case would also
    // show up in the later ones.
    remoteConfigScript* r = make();
    int calls = 0;
    r->onRemoteComplete = [&] { ++calls; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badKey);
        auto values = c.values;
        values["placeMagnification"] = 3;  // a good value in the same set
        engine::LogCapture log;
        service.answer(values, Origin::Remote);
        // A substring search, so the shorter toxinNeedSecond text in the table also matches the
        // start of the full formula.
        EXPECT_TRUE(log.contains(c.badKey)) << log.text();
        // 1 is the editor value; a 3 here would mean that the good part of a refused set had been
        // applied.
        EXPECT_FLOAT_EQ(r->placeMagnification, 1);
        EXPECT_FLOAT_EQ(r->maxDeadTime, 72);
        EXPECT_FLOAT_EQ(r->minDeadTime, 24);
        EXPECT_FLOAT_EQ(r->toxinNeedSecond, 600);
        EXPECT_EQ(r->needBoostCount, 3);
        EXPECT_FLOAT_EQ(r->adCycleTimeLimitLow, 60);
        EXPECT_FLOAT_EQ(r->adCycleTimeLimitHigh, 300);
    }
    // Each of those answers came as Remote, yet a refused set must not reach the callback.
    EXPECT_EQ(calls, 0);
    // Equal limits and a short life are usable.
    service.answer({{"adCycleTimeLimitLow", 300}, {"maxDeadTime", 25}, {"placeMagnification", 3}}, Origin::Remote);
    // 300 equals the standing high limit, and 25 is just above the minDeadTime of 24.
    EXPECT_FLOAT_EQ(r->adCycleTimeLimitLow, 300);
    EXPECT_FLOAT_EQ(r->maxDeadTime, 25);
    EXPECT_FLOAT_EQ(r->placeMagnification, 3);
    EXPECT_EQ(calls, 1);
}

TEST(RemoteConfigValues, IntsTakeOnlyWholeNumbersInRange) {
    FakeRemoteConfig s;
    // 2.5 is not whole and 3e9 is above the largest 32-bit int, 2147483647, so both give the
    // fallback of 1. A negative whole number is fine.
    s.hold({{"a", 4}, {"b", 2.5}, {"c", 3e9}, {"d", -7}});
    EXPECT_EQ(s.getInt("a", 1), 4);
    EXPECT_EQ(s.getInt("b", 1), 1);
    EXPECT_EQ(s.getInt("c", 1), 1);
    EXPECT_EQ(s.getInt("d", 1), -7);
    EXPECT_EQ(s.getInt("missing", 1), 1);
    // The same key reads well as a float, so the int fallback came from the fraction and not from
    // a missing key.
    EXPECT_FLOAT_EQ(s.getFloat("b", 0), 2.5f);
    EXPECT_FLOAT_EQ(s.getFloat("missing", 9), 9);
}

// ---- the local file ---------------------------------------------------------

TEST(LocalFileRemoteConfig, AnswersOnTheNextFrameDefaultForAGoodFileFailedOtherwise) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        Origin origin;
    };
    // A list is valid JSON but not an object of values. In the bool case a single wrong type fails
    // the file, even with a good number next to it.
    const Case cases[] = {
        {"good", R"({"maxDeadTime": 96, "needBoostCount": 4})", Origin::Default},
        {"missing", nullptr, Origin::Failed},
        {"not json", "{maxDeadTime: 96", Origin::Failed},
        {"a list", "[1, 2]", Origin::Failed},
        {"a string value", R"({"maxDeadTime": "96"})", Origin::Failed},
        {"a bool value", R"({"maxDeadTime": 96, "weakerPoint": true})", Origin::Failed},
    };
    const fs::path dir = freshDir("local");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".json");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // fetch() looks for it. The "missing" case writes nothing.
        if (c.text) std::ofstream(file) << c.text;
        engine::World world;
        engine::LocalFileRemoteConfig s(world, file);
        std::vector<Origin> got;
        s.setOnFetchComplete([&](Origin o) { got.push_back(o); });
        engine::LogCapture log;
        s.fetch({}, {});
        // The completion must not arrive inside fetch() itself; it comes with a later frame.
        EXPECT_TRUE(got.empty());
        world.frame(kStep);
        // A second frame would reveal a completion that is delivered twice.
        world.frame(kStep);
        EXPECT_EQ(got, std::vector<Origin>{c.origin});
        if (c.origin == Origin::Default) {
            EXPECT_EQ(s.number("maxDeadTime"), 96);
            EXPECT_EQ(s.getInt("needBoostCount", 0), 4);
        } else {
            // After a failure number() comes back empty, and the log must give the path of the
            // file at fault.
            EXPECT_FALSE(s.number("maxDeadTime"));
            EXPECT_TRUE(log.contains(file.string())) << log.text();
        }
    }
    fs::remove_all(dir);
}

TEST(LocalFileRemoteConfig, TheShippedFileHoldsUsableValues) {
    engine::World world;
    engine::LocalFileRemoteConfig s(world, fs::path(FARM_DATA_DIR) / "remote_config.json");
    registerBootComponents();
    // Set before the component is added, because its set-up starts the fetch that the frame below
    // completes.
    world.services().remoteConfig = &s;
    auto* r = world.createObject("main")->addComponent<remoteConfigScript>();
    engine::LogCapture log;
    world.frame(kStep);
    EXPECT_TRUE(log.contains("reloaded")) << log.text();
    EXPECT_FALSE(log.contains("bad value")) << log.text();
    // With the key missing from the file, getInt() would give 0 while the component kept its own
    // count, so this also proves that the key is there.
    EXPECT_EQ(s.getInt("needBoostCount", 0), r->needBoostCount);
    world.destroyAll();
    world.services().remoteConfig = nullptr;
}

// ---- HTTP on the loopback address ------------------------------------------

// Takes one connection on 127.0.0.1 within a few seconds, sends `response`, closes.
class OneShotServer {
public:
    // If a socket call fails, the constructor returns early with port 0 and no thread. The thread
    // starts last, when the socket and the response are ready for serve().
    explicit OneShotServer(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname() then reports, so parallel
        // runs do not collide.
        a.sin_port = 0;
        socklen_t n = sizeof a;
        // Listening begins before the constructor returns, so a client may connect before the
        // thread gets to accept(); the connection waits in the queue.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~OneShotServer() {
        // Joined before the socket is closed, because serve() still uses it. If no client ever
        // connects, this waits out the 5 second poll.
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/tuning"; }
    // What the client sent, once the exchange is over.
    std::string request() {
        // The join makes request_ readable here without a lock, since the server thread writes it.
        // A second call finds nothing to join and returns the same text.
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    void serve() {
        pollfd p{fd_, POLLIN, 0};
        // A client that never connects costs 5 seconds and then ends the thread, where a plain
        // accept() would block the join for good.
        if (::poll(&p, 1, 5000) != 1) return;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[2048];
        // The blank line ends the headers, and a GET has no body after them. A time-out or a
        // closed connection leaves the loop early, and the response is still sent.
        while (request_.find("\r\n\r\n") == std::string::npos) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 5000) != 1) break;
            const ssize_t got = ::recv(c, buf, sizeof buf, 0);
            if (got <= 0) break;
            request_.append(buf, static_cast<size_t>(got));
        }
        // MSG_NOSIGNAL turns a connection the client has closed into an error return; the default
        // SIGPIPE would end the whole test program.
        [[maybe_unused]] ssize_t sent = ::send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
        ::close(c);
    }
    std::string response_;
    // Written by the server thread and read by the test only after the join in request().
    std::string request_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

std::string httpAnswer(const std::string& status, const std::string& body) {
    // Content-Length is taken from the body itself, so a refused answer is refused for its content
    // or status and not for a wrong length.
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

struct Http : ::testing::Test {
    // Frames until `count` completions arrived; bounded well past the client's own time-out.
    void pump(engine::World& world, const std::vector<Origin>& got, size_t count) {
        // 800 turns of 10 ms give at least 8 seconds of real time. The sleep matters because the
        // network runs on the real clock, while frame() only moves the world's own time by kStep.
        for (int i = 0; i < 800 && got.size() < count; ++i) {
            world.frame(kStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Shared by the clients within one test, so that a second client finds the cache file of the
    // first, as after a restart.
    fs::path save = freshDir("save");
    ~Http() override { fs::remove_all(save); }
};

TEST_F(Http, AGoodAnswerIsRemoteAndIsCachedForTheNextStart) {
    {
        OneShotServer server(httpAnswer("200 OK", R"({"maxDeadTime": 96, "needBoostCount": 5})"));
        // Port 0 means that the server could not start, and going on would only produce misleading
        // failures.
        ASSERT_NE(server.port(), 0);
        engine::World world;
        engine::HttpRemoteConfig s(world, server.address(), save);
        std::vector<Origin> got;
        s.setOnFetchComplete([&](Origin o) { got.push_back(o); });
        // The space and the & must be escaped in the request as %20 and %26; a bare & would begin
        // another query parameter.
        s.setUserId("some user&more");
        s.fetch({}, {});
        EXPECT_TRUE(got.empty());
        pump(world, got, 1);
        EXPECT_EQ(got, std::vector<Origin>{Origin::Remote});
        EXPECT_EQ(s.number("maxDeadTime"), 96);
        EXPECT_EQ(s.getInt("needBoostCount", 0), 5);
        // rfind() with position 0 only looks at the start, so this checks that the request begins
        // with the line.
        EXPECT_EQ(server.request().rfind("GET /tuning?userId=some%20user%26more HTTP/1.1\r\n", 0), 0u)
            << server.request();
    }
    // The next start holds the cached values at once and says so before its own answer.
    OneShotServer server(httpAnswer("200 OK", "not json"));
    engine::World world;
    engine::HttpRemoteConfig s(world, server.address(), save);
    // Read before any fetch: the cache is loaded when the client is constructed.
    EXPECT_EQ(s.number("maxDeadTime"), 96);
    std::vector<Origin> got;
    s.setOnFetchComplete([&](Origin o) { got.push_back(o); });
    s.fetch({}, {});
    pump(world, got, 2);
    // The cached values are announced first, then the unreadable answer fails and leaves them in
    // place.
    EXPECT_EQ(got, (std::vector<Origin>{Origin::Cached, Origin::Failed}));
    EXPECT_EQ(s.number("maxDeadTime"), 96);
}

TEST_F(Http, AnAnswerTheGameRefusesLeavesTheCachedOneAsItWas) {
    // A start with a cache hears Cached first, then the answer.
    auto start = [&](const std::string& body, std::vector<Origin>& got, size_t completions) {
        // Every call stands for one start of the game: server, world and client are new, and only
        // the save directory carries over.
        OneShotServer server(httpAnswer("200 OK", body));
        engine::World world;
        engine::HttpRemoteConfig s(world, server.address(), save);
        world.services().remoteConfig = &s;
        auto* tuning = world.createObject("main")->addComponent<core::remoteConfigScript>();
        // Notes the origin, then lets the component judge the values, since the rules on their
        // ranges are the component's and not the client's.
        s.setOnFetchComplete([&](Origin o) {
            got.push_back(o);
            tuning->ApplyRemoteSettings(o);
        });
        pump(world, got, completions);  // the component's set-up fetched
        // Read before destroyAll(), which takes the component with it.
        const float held = tuning->maxDeadTime;
        world.destroyAll();
        world.services().remoteConfig = nullptr;
        return held;
    };
    std::vector<Origin> got;
    EXPECT_EQ(start(R"({"maxDeadTime": 96, "minDeadTime": 30})", got, 1), 96);
    // The exact bytes of the cache after the good answer, compared again after each refused one.
    const std::string cached = [&] {
        std::ifstream in(save / engine::HttpRemoteConfig::kCacheFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_FALSE(cached.empty());
    // Both bodies are proper JSON objects of numbers, so only the component's own rules can turn
    // them down.
    for (const char* refused : {R"({"minDeadTime": 0})", R"({"maxDeadTime": -5})"}) {
        SCOPED_TRACE(refused);
        engine::LogCapture log;
        std::vector<Origin> next;
        // 96 can only come from the cache here, as the component's editor value is 72.
        EXPECT_EQ(start(refused, next, 2), 96);
        EXPECT_EQ(next.back(), Origin::Failed);
        EXPECT_TRUE(log.contains("refused")) << log.text();
        std::ifstream in(save / engine::HttpRemoteConfig::kCacheFileName);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cached);
    }
}

TEST_F(Http, AnythingButAnObjectOfNumbersFails) {
    struct Case {
        const char* name;
        std::string response;
    };
    // Each response breaks one thing. The 500 answer has a good body, so its status alone must
    // fail it. The big body stays valid JSON, as spaces fill it up to 8 bytes over the limit, so
    // only its size counts against it.
    const Case cases[] = {
        {"garbage", httpAnswer("200 OK", "<html>hello</html>")},
        {"a string value", httpAnswer("200 OK", R"({"maxDeadTime": "96"})")},
        {"a list", httpAnswer("200 OK", "[96]")},
        {"a server error", httpAnswer("500 Internal Server Error", R"({"maxDeadTime": 96})")},
        {"too big", httpAnswer("200 OK", "{\"a\": 1" + std::string(engine::HttpRemoteConfig::kMaxAnswerBytes, ' ') + "}")},
        {"no answer", "garbage that is not HTTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, because a server takes a single connection.
        OneShotServer server(c.response);
        engine::World world;
        engine::HttpRemoteConfig s(world, server.address(), save);
        std::vector<Origin> got;
        s.setOnFetchComplete([&](Origin o) { got.push_back(o); });
        engine::LogCapture log;
        s.fetch({}, {});
        pump(world, got, 1);
        EXPECT_EQ(got, std::vector<Origin>{Origin::Failed});
        EXPECT_FALSE(s.number("maxDeadTime"));
        EXPECT_TRUE(log.contains("failed")) << log.text();
        // A cache file left by one case would make the next one, in the same directory, start with
        // Cached.
        EXPECT_FALSE(fs::exists(save / engine::HttpRemoteConfig::kCacheFileName));
    }
}

TEST(RemoteConfigFactory, TheAddressPicksTheBackend) {
    engine::World world;
    // An empty address picks the local file and an HTTP address the network client. Nothing is
    // fetched, so nothing has to listen on that port.
    auto local = engine::makeRemoteConfig(world, "", "nowhere.json", "");
    EXPECT_NE(dynamic_cast<engine::LocalFileRemoteConfig*>(local.get()), nullptr);
    auto http = engine::makeRemoteConfig(world, "http://127.0.0.1:9/", "nowhere.json", "");
    EXPECT_NE(dynamic_cast<engine::HttpRemoteConfig*>(http.get()), nullptr);
}

// ---- the boot scene ---------------------------------------------------------

struct Boot : ::testing::Test {
    Boot() {
        // The real boot scene, and an empty game scene to hand over to.
        fs::create_directories(dir / "scenes");
        fs::copy_file(fs::path(FARM_DATA_DIR) / "scenes" / "start.json", dir / "scenes" / "start.json");
        // An empty scene is enough, as the tests recognise the hand-over by the scene name.
        std::ofstream(dir / "scenes" / "farm.json") << R"({"objects": []})";
        world.setDataDirectory(dir);
        registerBootComponents();
        framework::registerComponents();  // the boot scene carries the framework's start-up object
        world.services().remoteConfig = &service;
    }
    ~Boot() override {
        // The sink goes first: a test that stopped at an ASSERT may have left one behind that
        // refers to its own dead locals, and destroyAll() must not reach it.
        engine::trace().setSink(nullptr);
        world.destroyAll();
        world.services().remoteConfig = nullptr;
        fs::remove_all(dir);
    }
    void load() {
        ASSERT_TRUE(world.loadSceneNow("start"));
        // The pointer belongs to the loaded scene and must not be used once "farm" has replaced
        // it.
        script = world.findObjectOfType<startSceneScript>();
        ASSERT_NE(script, nullptr);
    }
    // Frames until "farm" is loaded; the frame count, or -1.
    int framesToFarm(const std::function<void(int)>& eachFrame = {}) {
        // 600 frames are 10 seconds, about twice the expected splash. eachFrame runs before the
        // name check, so it also sees the frame in which "farm" arrives.
        for (int f = 1; f <= 600; ++f) {
            world.frame(kStep);
            if (eachFrame) eachFrame(f);
            if (world.sceneName() == "farm") return f;
        }
        return -1;
    }
    engine::Camera2D* camera() const { return world.findObjectOfType<engine::Camera2D>(); }

    // Declared first because the world and the constructor body both depend on the directory, and
    // members are initialised in this order.
    fs::path dir = freshDir("data");
    engine::World world;
    engine::Platform platform{world, [] {
                                  engine::PlatformOptions o;
                                  o.dataDir = FARM_DATA_DIR;
                                  return o;
                              }()};
    FakeRemoteConfig service;
    startSceneScript* script = nullptr;
};

TEST_F(Boot, TheFarmLoadsAboutFourAndAHalfSecondsInWithOrWithoutANetwork) {
    // Frames at 60 fps: the start runs in frame 1; 0.5 s wait (30), the dog's 0.3 s fade ends on
    // the first frame past it (19), the 2.2 s hold (132), the filter's 1.5 s ends past it (91).
    constexpr int kExpected = 1 + 30 + 19 + 132 + 91;
    struct Case {
        bool network, remoteAnswers;
    };
    // No network, a network without an answer, and one that answers during the splash must all
    // take the same time.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "network " << c.network << ", answer " << c.remoteAnswers);
        platform.device.setReachabilityProbe([n = c.network] { return n; });
        load();
        // The cases share one world, so the splash is timed from here and not from zero.
        const double loadedAt = world.time().time;
        // Watched after drawing: in the last frame the scene goes at the end of the frame.
        Ref<engine::OldTvFilter> tv = camera()->gameObject().getComponent<engine::OldTvFilter>();
        std::vector<float> fades;
        bool tvOffAtTheEnd = false;
        const int hook = world.addFrameHook(engine::FramePhase::AfterDraw, [&] {
            // The reference turns empty when the scene goes, which ends the recording without
            // touching a destroyed filter.
            if (!tv) return;
            fades.push_back(tv->fade);
            // Overwritten on every frame, so what remains is the state in the last frame the
            // filter was alive.
            tvOffAtTheEnd = tv->fade == 0 && !tv->enabled();
        });
        const int f = framesToFarm([&](int frame) {
            // Frame 60 is one second in, well inside the splash. answer() completes at once, so
            // the flag can be checked on the next line.
            if (c.remoteAnswers && frame == 60) {
                service.answer({{"maxDeadTime", 80}}, Origin::Remote);
                EXPECT_TRUE(script->remoteComplete);
            }
        });
        // The hook refers to locals of this loop turn and must not outlive them.
        world.removeFrameHook(hook);
        EXPECT_NEAR(f, kExpected, 1);
        // 273 frames are 4.55 seconds, within the 5 frames (0.083 s) allowed around 4.5.
        EXPECT_NEAR(world.time().time - loadedAt, 4.5, 5 * kStep);
        // The filter holds its start value until the fade-out, then falls to nothing and goes off.
        ASSERT_GT(fades.size(), 100u);
        // The fade-out starts only after 1 + 30 + 19 + 132 = 182 frames, so the filter is still at
        // full strength here.
        EXPECT_FLOAT_EQ(fades[100], 1);
        for (size_t i = 1; i < fades.size(); ++i) EXPECT_LE(fades[i], fades[i - 1]);
        EXPECT_TRUE(tvOffAtTheEnd);
    }
}

TEST_F(Boot, TheTitleAndTheDogFadeInAfterHalfASecond) {
    load();
    engine::GameObject* dog = world.find("dog");
    ASSERT_NE(dog, nullptr);
    auto alpha = [&] { return dog->getComponent<engine::SpriteRenderer>()->color.a; };
    // 29 frames are 0.483 s, just short of the half second wait.
    world.runFrames(29, kStep);
    EXPECT_FLOAT_EQ(alpha(), 0);
    world.runFrames(30, kStep);  // about 1 s in
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_FLOAT_EQ(world.find("canvas/title")->getComponent<engine::PanelGroup>()->alpha, 1);
}

TEST_F(Boot, PawSoundsNeverRepeatTheLastOrTheOneBelowItAndNeverOpenWithZeroOrSeven) {
    struct Case {
        const char* name;
        // A factory, because a unique_ptr in a const table could not be moved out.
        std::function<std::unique_ptr<engine::RandomSource>()> make;
    };
    const Case cases[] = {
        {"lowest", [] { return std::make_unique<engine::LowestRandom>(); }},
        {"highest", [] { return std::make_unique<engine::HighestRandom>(); }},
        {"seed 1", [] { return std::make_unique<engine::SeededRandom>(1); }},
        {"seed 2", [] { return std::make_unique<engine::SeededRandom>(2); }},
        {"seed 3", [] { return std::make_unique<engine::SeededRandom>(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In place before load(), so that the very first pick already draws from this source.
        engine::ScopedRandom random(c.make());
        std::vector<int> numbers;
        std::vector<double> times;
        engine::trace().setSink([&](const nlohmann::json& line) {
            if (line["kind"] != "sound" || line["details"]["action"] != "oneShot") return;
            const std::string clip = line["details"]["clip"];
            ASSERT_EQ(clip.rfind("se/asi_dog_room_", 0), 0u) << clip;
            // "se/asi_dog_room_" has 16 characters, so the number starts at index 16.
            numbers.push_back(std::stoi(clip.substr(16)));
            times.push_back(world.time().time);
        });
        load();
        ASSERT_GT(framesToFarm(), 0);
        // Removed while the vectors it fills still exist.
        engine::trace().setSink(nullptr);
        world.destroyAll();

        // Six sounds of one cycle and the first of the next, as the timing check below needs.
        ASSERT_GE(numbers.size(), 7u);
        EXPECT_NE(numbers[0], 0);
        EXPECT_NE(numbers[0], 7);
        for (size_t i = 1; i < numbers.size(); ++i) {
            EXPECT_NE(numbers[i], numbers[i - 1]);
            // Adding 7 modulo 8 steps one down with wrap-around: after 5 the number 4 is barred,
            // after 0 it is 7.
            EXPECT_NE(numbers[i], (numbers[i - 1] + 7) % 8);
        }
        // Six paws a 1.1 s cycle, at 0.2, 0.22, 0.4, 0.6, 0.62 and 0.8 s into it.
        const double at[] = {0, 0.02, 0.2, 0.4, 0.42, 0.6, 1.1};
        // Times count from the first paw, so 0.22 becomes 0.02 and the last entry is the start of
        // the next cycle. Sounds start on frames, hence one frame of tolerance.
        for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(times[i] - times[0], at[i], kStep + 1e-9) << i;
        // The lowest draw gives 1 and the highest 6, because 0 and 7 are barred as openers.
        if (std::string(c.name) == "lowest") {
            EXPECT_EQ(numbers[0], 1);
        }
        if (std::string(c.name) == "highest") {
            EXPECT_EQ(numbers[0], 6);
        }
    }
}

TEST_F(Boot, TheLayoutFollowsTheScreenShape) {
    struct Case {
        int width, height;
        // The table agrees with 36 x height / width, with 64 as the least in portrait: 36 x 640 /
        // 288 = 80, while 384 x 512 would give 48 and gets 64.
        float viewSize;
        // A height under 512 is raised to 512 and the width follows: 300 x 512 / 510 = 301.2, so
        // 301.
        const char* resolution;  // null: none set
        const char* wide;        // the 16_9_Over flag logged, null: no portrait line
    };
    const Case cases[] = {
        {512, 288, 36, nullptr, nullptr},  // landscape
        {288, 512, 64, "render resolution 288 x 512, full screen", "False"},
        {288, 640, 80, "render resolution 288 x 640, full screen", "False"},
        {300, 510, 64, "render resolution 301 x 512, full screen", "True"},  // exactly 1.7 counts as wide
        {384, 512, 64, "render resolution 384 x 512, full screen", "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        platform.screen.setSize(c.width, c.height);
        engine::LogCapture log;
        load();
        world.frame(kStep);
        // A second frame with the same screen must not cause another layout.
        world.frame(kStep);
        EXPECT_FLOAT_EQ(camera()->orthographicSize, c.viewSize);
        EXPECT_EQ(log.contains("render resolution"), c.resolution != nullptr) << log.text();
        if (c.resolution) {
            EXPECT_TRUE(log.contains(c.resolution)) << log.text();
        }
        if (c.wide) {
            EXPECT_TRUE(log.contains(std::string("portraitChange!!!! : 16_9_Over = ") + c.wide)) << log.text();
        } else {
            EXPECT_FALSE(log.contains("portraitChange")) << log.text();
        }
        EXPECT_EQ(script->aspect16_9_over, c.wide && std::string(c.wide) == "True");
        const std::string line = "screenChange!!!----------------------------------------------------------";
        // Equal first and last positions mean at most one such line; the check after it rules out
        // none at all.
        EXPECT_EQ(log.text().find(line), log.text().rfind(line)) << "laid out once";
        EXPECT_NE(log.text().find(line), std::string::npos);
        world.destroyAll();
    }
}

TEST_F(Boot, TurningTheScreenDuringTheSplashLaysItOutAgain) {
    platform.screen.setSize(512, 288);
    load();
    world.frame(kStep);
    EXPECT_FLOAT_EQ(camera()->orthographicSize, 36);
    // Starts after the first layout, so the lines found below belong to the turn.
    engine::LogCapture log;
    platform.screen.setSize(288, 640);
    world.frame(kStep);
    EXPECT_FLOAT_EQ(camera()->orthographicSize, 80);
    EXPECT_TRUE(log.contains("render resolution 288 x 640")) << log.text();
    // Landscape left to right is a change too.
    platform.screen.setSize(512, 288);
    world.frame(kStep);
    // Going back to landscape logged a layout of its own. With that cleared and the size
    // unchanged, only the flip can produce the next line.
    log.clear();
    platform.screen.setLandscapeRight(true);
    world.frame(kStep);
    EXPECT_TRUE(log.contains("screenChange!!!")) << log.text();
    EXPECT_EQ(script->PrevOrientation, engine::Orientation::LandscapeRight);
}

}  // namespace
}  // namespace core
