// The feed client and the cross-promotion panel against a feed server on loopback.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/log.hpp"
#include "engine/platform/http.hpp"
#include "framework/danfor_adc.hpp"
#include "framework/utils.hpp"
#include "framework/webview.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace com::ombrik::corvanes;
using namespace com::ombrik::corvanes::webview;
namespace fs = std::filesystem;

// A picture of w x h as PNG or JPEG bytes.
std::string pictureBytes(int w, int h, bool jpeg, const fs::path& dir) {
    // The picture is written to a file in dir and read back as bytes. A second call for the same
    // format overwrites that file, but the bytes already returned are unaffected.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 80, 40, 255));
    const fs::path file = dir / (jpeg ? "p.jpg" : "p.png");
    if (jpeg) IMG_SaveJPG(s, file.c_str(), 75);
    else IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Serves the feed and its pictures on a free loopback port. The handlers run on the server's
// threads, so they take the mutex before touching the shared fields, and the tests fill in status,
// body and pictures before they trigger a request.
struct FeedServer {
    httplib::Server svr;
    int port = 0;
    std::thread thread;
    std::mutex m;
    std::vector<std::string> requests;
    int status = 200;
    std::string body;
    std::map<std::string, std::string> pictures;

    FeedServer() {
        svr.Get("/ads/", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            std::string query;
            // The parameters are listed sorted by key, so the expected strings in the tests do not
            // show the order in which the client wrote them.
            for (const auto& [k, v] : req.params) query += k + "=" + v + ";";
            requests.push_back(req.path + "?" + query);
            res.status = status;
            res.set_content(body, "application/json");
        });
        svr.Get(R"(/pic/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            auto it = pictures.find(req.matches[1]);
            if (it == pictures.end()) {
                res.status = 404;
                return;
            }
            // The type is the same for the PNG, the JPEG and the broken picture, so it tells the
            // client nothing about what the bytes really are.
            res.set_content(it->second, "image/png");
        });
        svr.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2600));  // past the 2 s time-out, bounded
            res.set_content("{}", "application/json");
        });
        // Binding comes before the thread starts, so the port is known to base() without waiting
        // for it. The constructor then returns only when the server is running, so a test cannot
        // send a request too early.
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        // Stopping makes the listening call return, which lets the join finish. Destroying a
        // thread that is still joinable would end the program.
        svr.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

struct Feed : ::testing::Test {
    Feed() {
        framework::Setup s;
        s.feedUrl = server.base();
        framework::install(w, s);
        // Pretends that the network is there, so the tests do not depend on the machine's own
        // connection.
        tw.platform->device.setReachabilityProbe([] { return true; });
        auto& bridge = static_cast<framework::DesktopJavaBridge&>(framework::context(w).bridge());
        // An empty opener keeps the tests from starting a real browser. The bridge still lists the
        // addresses in openedUrls.
        bridge.urlOpener = [](const std::string&) {};
    }
    // Frames (real time passing too, for the network) until done() or the real-time limit.
    bool pump(const std::function<bool()>& done, double realLimit = 5) {
        // The limit is in real time, while each pass moves the world by about 16.7 ms and sleeps
        // for 2 ms. World timers can therefore run up to about eight times faster than the
        // network.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realLimit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            w.frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    struct Outcome {
        bool done = false;
        std::optional<std::string> text, error;
    };
    Outcome requestJson(const std::string& url) {
        // The callbacks share ownership of the result. If pump gives up first, a late answer still
        // writes to a live object and not to a finished stack frame.
        auto out = std::make_shared<Outcome>();
        DanforAdAdc::HTTPReqJson(
            w, url,
            [out](const std::string& t) { out->done = true, out->text = t; },
            [out](const std::string& e) { out->done = true, out->error = e; });
        EXPECT_FALSE(out->done);  // never inside the request
        pump([&] { return out->done; });
        return *out;
    }
    SimpleWebview* panel() const { return w.findObjectOfType<SimpleWebview>(); }

    // The server is declared before the world, so it is up when the constructor reads its address
    // and is torn down only after the world has gone.
    FeedServer server;
    testing_support::TestWorld tw{"feed", {}, FARM_DATA_DIR};
    engine::World& w = tw.world;
};

// One server answer and what the client must make of it: either text or error is set. An error
// ending in a star is compared by its beginning only.
struct Answer {
    const char* name;
    int status;
    const char* body;
    const char* path;  // "" for the feed path
    std::optional<std::string> text;
    std::optional<std::string> error;
};
class FeedAnswers : public Feed, public ::testing::WithParamInterface<Answer> {};

TEST_P(FeedAnswers, AreToldApart) {
    const Answer& a = GetParam();
    server.status = a.status;
    server.body = a.body;
    // The word "closed" selects port 1, where no server is expected, any other non-empty path goes
    // to the test server, and an empty one means the normal feed address.
    const std::string url = std::string(a.path) == "closed" ? "http://127.0.0.1:1/ads/?p=x"
                            : *a.path                        ? server.base() + a.path
                                                             : server.base() + "/ads/?p=x";
    const Outcome o = requestJson(url);
    ASSERT_TRUE(o.done);
    EXPECT_EQ(o.text, a.text);
    if (a.error && a.error->back() == '*') {
        ASSERT_TRUE(o.error);
        // Cutting off the star and searching backwards from position 0 makes this a test of the
        // beginning. The rest is the transport's own wording, which can vary.
        EXPECT_EQ(o.error->rfind(a.error->substr(0, a.error->size() - 1), 0), 0u) << *o.error;
    } else {
        EXPECT_EQ(o.error, a.error);
    }
}

// The client drops a trailing semicolon and line break before handing the text over, but does not
// forgive a leading space. The stalled answer outlasts the client's time-out yet stays within the
// five seconds that pump allows.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FeedAnswers,
    ::testing::Values(Answer{"TrailingSemicolonAndNewline", 200, "{\"Items\":[]};\r\n", "", "{\"Items\":[]}", {}},
                      Answer{"LeadingSpace", 200, " {\"Items\":[]}", "", {}, "not a valid json"},
                      Answer{"HtmlWithOk", 200, "<html><body>hi</body></html>", "", {}, "not a valid json"},
                      Answer{"NotFound", 404, "{}", "", {}, "HTTP status 404"},
                      Answer{"Stall", 200, "", "/stall", {}, "Processing the request Timed Out!"},
                      Answer{"ClosedPort", 200, "", "closed", {}, "Request Finished with Error! *"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpOutcome, ATimeOutBeforeAnyConnectionIsAConnectionTimeOut) {
    // With code 28 the first flag decides which time-out is reported: false means connecting and
    // true means processing. The second flag gives Aborted even when the code is 0.
    EXPECT_EQ(engine::classifyTransfer(28, false, false), engine::HttpOutcome::ConnectionTimedOut);
    EXPECT_EQ(engine::classifyTransfer(28, true, false), engine::HttpOutcome::ProcessingTimedOut);
    EXPECT_EQ(engine::classifyTransfer(0, true, true), engine::HttpOutcome::Aborted);
    // A space becomes %20 and not a plus sign, and the accented letter becomes two escapes because
    // it takes two bytes in UTF-8.
    EXPECT_EQ(engine::escapeQueryValue("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

TEST_F(Feed, AnUnreadableFeedFailsOnTheConfigurationPath) {
    server.body = "{oops}";
    std::optional<std::string> error;
    bool ok = false;
    DanforAdAdc::FetchDanforAdcInfo(
        w, "org.farm.dog", "danfor8", [&](const WebAdInfo&) { ok = true; }, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(pump([&] { return ok || error; }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error);
    // This request has no v parameter, whereas the panel asks for the same feed with v=2.
    EXPECT_EQ(server.requests.at(0), "/ads/?b=org.farm.dog;c=danfor8;f=json;p=android;");
}

struct BadFeed {
    const char* name;
    const char* body;
};
class PanelClosesAtOnce : public Feed, public ::testing::WithParamInterface<BadFeed> {};

TEST_P(PanelClosesAtOnce, AndRunsItsCloseActionOnce) {
    server.body = GetParam().body;
    int closed = 0;
    SimpleWebview::ShowWebviewInformation(w, GameConsts::BUNDLE_ID, "danfor8", framework::kPlatformCodeLinux,
                                          [&] { ++closed; });
    // The panel exists as soon as the call returns, before the feed has answered.
    ASSERT_NE(panel(), nullptr);
    ASSERT_TRUE(pump([&] { return closed > 0; }));
    // The close action can run before the panel object is gone, so one more frame passes before
    // looking for it.
    w.frame(1.0 / 60);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_NE(w.find("CVWebviewInformation"), nullptr);  // the holder stays, empty
    // Seven seconds is longer than the panel's automatic countdown, so a timer that survived the
    // early close would run the action a second time.
    w.runFor(7, 1.0 / 60);
    EXPECT_EQ(closed, 1);
}

// The three feeds fail for different reasons: unreadable text, a valid list with nothing in it,
// and a usable item spoiled by a leading space.
INSTANTIATE_TEST_SUITE_P(Feeds, PanelClosesAtOnce,
                         ::testing::Values(BadFeed{"Unreadable", "{oops}"}, BadFeed{"NoItems", R"({"Items":[]})"},
                                           BadFeed{"LeadingSpace", R"( {"Items":[{"Link":"a","Image":"b"}]})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Feed, APanelShowsItsTilesCountsDownAndClosesSixPointTwoSecondsAfterTheFeed) {
    // One PNG, one JPEG and one text that is no image cover both formats and a picture that
    // arrives but cannot be decoded.
    server.pictures["a"] = pictureBytes(400, 300, false, tw.dir);
    server.pictures["b"] = pictureBytes(1000, 333, true, tw.dir);
    server.pictures["broken"] = "<html>not a picture</html>";
    const std::string pic = server.base() + "/pic/";
    server.body = R"({"Items":[{"Link":"https://a.example/x","Image":")" + pic + R"(a"},)" +
                  R"({"Link":"market://details?id=b","Image":")" + pic + R"(b"},)" +
                  R"({"Link":"http://c.example","Image":")" + pic + R"(broken"}], "inst_interval": 100};)" + "\r\n";
    int closed = 0;
    SimpleWebview::ShowWebviewInformation(w, GameConsts::BUNDLE_ID, "danfor8", framework::kPlatformCodeLinux,
                                          [&] { ++closed; });
    SimpleWebview* view = panel();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(pump([&] { return !view->viewButtons.empty(); }));
    // World time at the first check that finds tiles. The closing times below are measured from
    // here, not from the opening of the panel.
    const double arrived = w.time().time;
    EXPECT_EQ(server.requests.at(0), "/ads/?b=org.farm.dog;c=danfor8;f=json;p=android;v=2;");
    ASSERT_EQ(view->viewButtons.size(), 3u);
    auto tile = [&](int i) { return view->viewButtons[i].get(); };
    EXPECT_EQ(tile(0)->gameObject().name, "[WebBtn]https://a.example/x");
    ASSERT_TRUE(pump([&] { return tile(0)->gameObject().activeSelf() && tile(1)->gameObject().activeSelf(); }, 3));
    auto size = [&](int i) { return tile(i)->gameObject().getComponent<engine::UiRect>()->size; };
    // Pictures are fitted to a width of 800 with their proportions kept: 400 x 300 doubles to 800
    // x 600, and 1000 x 333 shrinks by 0.8 to a height of 266.
    EXPECT_EQ(size(0), (engine::Vec2{800, 600}));
    EXPECT_EQ(size(1), (engine::Vec2{800, 266}));
    // The undecodable picture leaves its tile hidden, though the tile still counts among the three
    // buttons.
    EXPECT_FALSE(tile(2)->gameObject().activeSelf());
    // Counting down, then closing.
    const engine::Ref<SimpleWebview> ref(view);
    while (ref && w.time().time < arrived + 6.1) w.frame(1.0 / 60);
    // The reference turns false once the panel is destroyed, which also ends the loops early.
    // Checking at 6.1 and 6.3 seconds brackets the closing time of 6.2, with the countdown already
    // at 0 at the first check.
    ASSERT_TRUE(ref);
    EXPECT_EQ(view->CountDownText->text, "0");
    EXPECT_EQ(closed, 0);
    while (ref && w.time().time < arrived + 6.3) w.frame(1.0 / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(closed, 1);
}

TEST_F(Feed, TheCloseButtonMidCountdownClosesOnce) {
    // The picture address refuses connections, so this also shows that the countdown does not wait
    // for pictures.
    server.body = R"({"Items":[{"Link":"https://a.example/x","Image":"http://127.0.0.1:1/none"}]})";
    int closed = 0;
    SimpleWebview::ShowWebviewInformation(w, GameConsts::BUNDLE_ID, "danfor8", framework::kPlatformCodeLinux,
                                          [&] { ++closed; });
    SimpleWebview* view = panel();
    ASSERT_TRUE(pump([&] { return !view->viewButtons.empty(); }));
    const engine::Ref<SimpleWebview> ref(view);
    w.runFor(2, 1.0 / 60);
    // Two of the six seconds have passed.
    EXPECT_EQ(view->CountDownText->text, "4");
    view->CloseButton->click();
    // The action runs inside the click itself, before another frame. The six seconds that follow
    // go past the automatic close, which must not run it again.
    EXPECT_EQ(closed, 1);
    w.runFor(6, 1.0 / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(closed, 1);
}

TEST_F(Feed, TilesOpenTheirLinksOnceADebounceAndOnlyForKnownSchemes) {
    auto& bridge = static_cast<framework::DesktopJavaBridge&>(framework::context(w).bridge());
    engine::GameObject* o = w.createObject("tile");
    auto* tile = o->addComponent<GViewButton>();
    // The mixed case shows that the scheme is matched without regard to case, while the address is
    // opened exactly as written.
    tile->pUrl = "HTTPS://Example.org/Page";
    engine::LogCapture log;
    tile->OnPointerClick();  // not clickable yet
    EXPECT_TRUE(log.contains("Open http Url OnPointerClick, args:pUrl->HTTPS://Example.org/Page, IsClickable->False"));
    tile->IsClickable = true;
    w.runFor(0.5, 1.0 / 60);
    tile->OnPointerClick();
    w.runFor(0.3, 1.0 / 60);
    tile->OnPointerClick();  // 0.3 s later: ignored
    EXPECT_EQ(bridge.openedUrls(), std::vector<std::string>{"HTTPS://Example.org/Page"});
    w.runFor(0.5, 1.0 / 60);
    tile->pUrl = "ftp://example.org";
    tile->OnPointerClick();
    EXPECT_EQ(bridge.openedUrls().size(), 1u);
    for (const char* ok : {"http://a", "market://a", "itms-apps://a", "itms://a", "weixin://a"})
        EXPECT_TRUE(SimpleWebview::allowedScheme(ok)) << ok;
    EXPECT_FALSE(SimpleWebview::allowedScheme("javascript:alert(1)"));
}

TEST_F(Feed, ThePanelSpeaksTheDevicesLanguage) {
    // The language has to be set before the panel is created, because its texts are already filled
    // in when instantiateResource returns, with no frame in between.
    tw.platform->device.setLanguageOverride("ja");
    engine::GameObject* p = w.instantiateResource("framework/CVWebview/WebviewPanel_portrait");
    ASSERT_NE(p, nullptr);
    auto* view = p->getComponent<SimpleWebview>();
    EXPECT_EQ(view->TitleText->text, "おすすめ人気ゲーム");
    EXPECT_EQ(view->CloseButtonText->text, "閉じる");
}

TEST_F(Feed, WithoutANetworkNothingIsRequestedAndThePanelCloses) {
    tw.platform->device.setReachabilityProbe([] { return false; });
    int closed = 0;
    SimpleWebview::ShowWebviewInformation(w, GameConsts::BUNDLE_ID, "danfor8", framework::kPlatformCodeLinux,
                                          [&] { ++closed; });
    // Without a network the action runs before ShowWebviewInformation returns, so callers must be
    // ready for it to be called at once.
    EXPECT_EQ(closed, 1);
    w.frame(1.0 / 60);
    EXPECT_TRUE(server.requests.empty());
}

}  // namespace
