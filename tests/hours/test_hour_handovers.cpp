// Sessions through the hand-overs of the day: the device clock set to just
// before each hour in turn, the old hour reset and the new one run, and nothing
// of a reset hour going on afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/render_system.hpp"
#include "engine/trace.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using engine::DateTime;

// What detail holds depends on the kind: the method name for a message, the marker for a step.
struct Event {
    double at;  // seconds into the session
    std::string kind, path, detail;
};

// The clock here counts played seconds only, so it keeps rising when the farm's clocks are set to
// another hour.
struct Session {
    std::vector<Event> events;
    double now = 0;
};

void play(core::ShippedFarm& farm, Session& s, double seconds) {
    // Both clocks move before the frame, so the frame already sees the new time. The session's own
    // time moves after it, so all events of one frame share the time at which that frame began.
    const double step = 1.0 / 60.0;
    for (double t = 0; t < seconds; t += step) {
        farm.device.advance(engine::TimeSpan::fromSeconds(step));
        farm.trusted.advance(engine::TimeSpan::fromSeconds(step));
        farm.frames(1);
        s.now += step;
    }
}

// A message the core sent to the hour: its time, or -1.
double sentAt(const Session& s, const std::string& method, const std::string& hour, double after) {
    // Gives the first match at or after the given time. No real event has a negative time, so -1
    // fails each "at least" check and serves as proof that a message was not sent.
    for (const Event& e : s.events)
        if (e.at >= after && e.kind == "message" && e.path == hour && e.detail == method) return e.at;
    return -1;
}

// The hour's own step markers (a stand-in marks only the messages it hears).
int stepsOf(const Session& s, const std::string& hour, double from, double to) {
    // The span includes its start and leaves out its end. Markers named "run" and "reset" are
    // skipped, so an hour that only hears its messages counts as having played nothing.
    int n = 0;
    for (const Event& e : s.events)
        if (e.kind == "step" && e.path == hour && e.at >= from && e.at < to && e.detail != "run" && e.detail != "reset")
            ++n;
    return n;
}

// The list must begin with firstHour and go up by one: entry 0 is played by the opening part of
// the test, and each later entry takes the hour before it as the old one.
struct HandOvers {
    const char* name;
    int firstHour;  // the session starts 20 s before it
    std::vector<int> hours;
    const char* firstMessage = "run";  // the first noon hour of a day opens with the delivery
};

class HourHandOvers : public ::testing::TestWithParam<HandOvers> {};

TEST_P(HourHandOvers, EachHourIsResetAndTheNextRunWhenTheClockReachesIt) {
    const HandOvers& c = GetParam();
    Session s;
    // Set before the farm is built, so messages sent during its load are caught too.
    engine::trace().setSink([&](const nlohmann::json& line) {
        const std::string kind = line.value("kind", "");
        if (kind != "message" && kind != "step") return;
        const nlohmann::json& d = line["details"];
        s.events.push_back({s.now, kind, line.value("path", ""),
                            kind == "message" ? d.value("method", "") : d.value("marker", "")});
    });
    {
        core::ShippedFarm farm(std::string("handovers-") + c.name,
                               DateTime::make(2027, 1, 3, c.firstHour - 1, 59, 40),
                               [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
        ASSERT_TRUE(farm.loaded) << farm.log.text();
        farm.platform->renderer->setDrawing(false);
        // Starting at 59:40, forty seconds cover 20 s on each side of the hour. The message is due
        // at about 20 s, and the check for more than 19 leaves a second of slack.
        play(farm, s, 40);
        const std::string first = "_" + std::to_string(c.firstHour);
        EXPECT_GT(sentAt(s, c.firstMessage, first, 0), 19) << first << " gets " << c.firstMessage << " once its hour has come";
        EXPECT_GT(stepsOf(s, first, 0, s.now), 0) << first << " plays its first steps";

        for (size_t k = 1; k < c.hours.size(); ++k) {
            const int hour = c.hours[k];
            SCOPED_TRACE(hour);
            const std::string old = "_" + std::to_string(hour - 1), next = "_" + std::to_string(hour);
            // Both clocks jump together, skipping most of the hour: after 5:00:20 the next round
            // starts at 5:59:40.
            farm.device.set(DateTime::make(2027, 1, 3, hour - 1, 59, 40));
            farm.trusted.set(DateTime::make(2027, 1, 3, hour - 1, 59, 40));
            const double jumped = s.now;
            play(farm, s, 40);
            const double reset = sentAt(s, "reset", old, jumped), run = sentAt(s, "run", next, jumped);
            ASSERT_GE(reset, jumped + 19) << old << " is reset at the hour";
            EXPECT_LT(sentAt(s, "carryEvent", next, jumped), 0) << "the delivery comes once a day";
            // Reset and run may fall in the same frame and then carry the same time, so equal is
            // allowed.
            EXPECT_GE(run, reset) << next << " runs after " << old << "'s reset";
            // The tiny offset leaves out markers from the frame of the reset itself; from the next
            // frame on the old hour must be silent.
            EXPECT_EQ(stepsOf(s, old, reset + 1e-9, s.now), 0) << "nothing of " << old << " goes on";
            EXPECT_GT(stepsOf(s, next, run, s.now), 0) << next << " plays its first steps";
        }
        EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
    }
    engine::trace().setSink({});
}

// Hour 16 appears twice: reached from 15 in the noon session, and as the opening hour of the
// evening one, where it gets a plain "run".
INSTANTIATE_TEST_SUITE_P(Sessions, HourHandOvers,
                         ::testing::Values(HandOvers{"morning", 5, {5, 6, 7}},
                                           HandOvers{"lateMorning", 8, {8, 9, 10, 11}},
                                           HandOvers{"noon", 12, {12, 13, 14, 15, 16}, "carryEvent"},
                                           HandOvers{"evening", 16, {16, 17, 18, 19, 20, 21}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hours
