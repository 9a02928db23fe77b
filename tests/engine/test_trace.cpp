// What the engine puts into the trace for the hour tests: activity changes
// hidden by an inactive parent, re-parenting with both parents, and each
// tween's start (target, duration) and end (completed, killed, gone).
#include "engine/trace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/tween.hpp"
#include "engine/world.hpp"

namespace engine {
namespace {

using nlohmann::json;

// Collects the engine's trace events as plain records while a world is changed, then checks their
// kinds, paths, details and order. Traced installs a sink in the global trace() that appends each
// event to `lines`; tests read that list directly or filter it with of(). The sink is shared by
// the whole process, so whoever sets it must clear it again. The last test does without the
// fixture because it has to start with no sink.
struct TraceLine {
    std::string kind, path;
    json details;
    double time;
};

class Traced : public ::testing::Test {
protected:
    Traced() {
        trace().setSink([this](const json& e) {
            lines.push_back({e["kind"], e["path"], e["details"], e["time"].get<double>()});
        });
    }
    // Clears the sink before the members go, as the lambda holds `this` and would otherwise append
    // to a destroyed `lines`.
    ~Traced() override { trace().setSink(nullptr); }

    std::vector<TraceLine> of(const std::string& kind) const {
        std::vector<TraceLine> out;
        for (const TraceLine& l : lines)
            if (l.kind == kind) out.push_back(l);
        return out;
    }

    World world;
    std::vector<TraceLine> lines;
};

TEST_F(Traced, AnObjectHiddenByItsParentStillTracesItsOwnActivity) {
    GameObject* group = world.createObject("group");
    GameObject* prop = world.createObject("prop", group);
    group->setActive(false);
    // Drops the lines from the setup, so the indices below start at the prop's first change.
    lines.clear();
    prop->setActive(false);
    prop->setActive(true);
    prop->setActive(true);  // no change, no line
    // Adds two "activate" lines, the last for the prop, which becomes active in the hierarchy
    // along with its parent.
    group->setActive(true);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{lines[0].kind, lines[1].kind, lines[2].kind, lines[3].kind}),
              (std::vector<std::string>{"set_active", "set_active", "activate", "activate"}));
    EXPECT_EQ(lines[0].path, "group/prop");
    EXPECT_EQ(lines[0].details["active"], false);
    EXPECT_EQ(lines[1].details["active"], true);
    EXPECT_EQ(lines[3].path, "group/prop");
}

TEST_F(Traced, ReparentingNamesTheNewPathAndBothParents) {
    GameObject* barn = world.createObject("barn");
    GameObject* man = world.createObject("man");
    GameObject* bucket = world.createObject("bucket", barn);
    bucket->setParent(man);
    // Without a parent the path is the bare name and "parent" is an empty string.
    bucket->setParent(nullptr);
    const auto moves = of("parent");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].path, "man/bucket");
    EXPECT_EQ(moves[0].details, (json{{"parent", "man"}, {"from", "barn"}}));
    EXPECT_EQ(moves[1].path, "bucket");
    EXPECT_EQ(moves[1].details, (json{{"parent", ""}, {"from", "man"}}));
}

TEST_F(Traced, EachTweenTracesItsTargetAndDurationThenHowItEnded) {
    GameObject* cart = world.createObject("cart");
    GameObject* hay = world.createObject("hay");
    GameObject* lamp = world.createObject("lamp");
    TweenOptions delayed;
    delayed.delay = 0.5;
    const TweenHandle drive = world.tweens().moveTo(*cart, {40, -34, 0}, 1.0, delayed);
    const TweenHandle grow = world.tweens().scaleTo(*hay, {2, 2, 1}, 3.0);
    world.tweens().localPath(*lamp, {{1, 2, 0}, {3, 4, 0}}, 2.0);
    // 30 frames of 1/60 s make 0.5 s, so the 3 s and 2 s tweens are still running when they are
    // cut short below.
    world.runFrames(30, 1.0 / 60);
    world.tweens().kill(grow);
    world.destroy(lamp);
    // Another 1.0 s brings the total to 1.5 s: the cart's delay of 0.5 plus its duration of 1.0.
    world.runFrames(60, 1.0 / 60);

    const auto starts = of("tween");
    ASSERT_EQ(starts.size(), 3u);
    // The cart comes first despite its delay, so a start is traced when the tween is made, not
    // when it begins to move.
    EXPECT_EQ(starts[0].path, "cart");
    EXPECT_EQ(starts[0].details,
              (json{{"id", drive.id}, {"op", "moveTo"}, {"to", {40, -34, 0}}, {"duration", 1.0}, {"delay", 0.5}}));
    EXPECT_EQ(starts[1].details["op"], "scaleTo");
    EXPECT_EQ(starts[1].details["to"], (json{2, 2, 1}));
    EXPECT_EQ(starts[2].details["to"], (json{{1, 2, 0}, {3, 4, 0}}));

    const auto ends = of("tween_end");
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].path, "hay");
    EXPECT_EQ(ends[0].details["how"], "killed");
    EXPECT_EQ(ends[1].path, "lamp");  // named as it was: the object is gone
    EXPECT_EQ(ends[1].details["how"], "gone");
    EXPECT_EQ(ends[2].path, "cart");
    EXPECT_EQ(ends[2].details, (json{{"id", drive.id}, {"how", "completed"}}));
    // Allows one frame of slack, since summed steps of 1/60 may reach 1.5 a frame early or late.
    EXPECT_NEAR(ends[2].time, 1.5, 1.0 / 60 + 1e-9);
}

TEST(TraceOff, DetailsAreNotWorkedOutWithoutATrace) {
    World world;
    GameObject* o = world.createObject("o");
    bool built = false;
    // The details are passed as a function, so their cost is paid only when a sink is set.
    traceObject("step", o, [&] {
        built = true;
        return json::object();
    });
    EXPECT_FALSE(built);
    // A sink that ignores its events is enough to have the details built.
    trace().setSink([](const json&) {});
    traceObject("step", o, [&] {
        built = true;
        return json::object();
    });
    trace().setSink(nullptr);
    EXPECT_TRUE(built);
}

}  // namespace
}  // namespace engine
