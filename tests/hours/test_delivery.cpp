// The parcel delivery: the drone's approach by its starting place, its facing
// in and out, the hand-over back to the hour, a reset of the hour at any step
// of the delivery, and a second delivery in the same session.
#include <gtest/gtest.h>

#include "core/camera_target.hpp"
#include "hours/noon/delivery.hpp"
#include "hours/noon/hour_12.hpp"
#include "tests/hours/noon_fixture.hpp"

namespace hours {
namespace {

using core::SceneHarness;
using testing::markerTime;
using testing::noonFarm;
using testing::noonOptions;
using testing::runToMarker;

struct Approach {
    float startX;
    double hoverAfter;  // seconds from the flight's start to the hovering state
    float facingIn;
    bool cameraSettles;  // the long approach settles the camera to (0, -30) on the way
};

class DroneApproach : public ::testing::TestWithParam<Approach> {};

double firstAnimation(const SceneHarness& h, const std::string& path, const std::string& state) {
    for (const auto& e : h.events())
        if (e.kind == "animation" && e.path == path && e.details.value("state", "") == state) return e.time;
    return -1;
}

TEST_P(DroneApproach, HoversOnlyForTheLastSecondsOfALongFlightAndFacesItsWay) {
    const Approach a = GetParam();
    SceneHarness h{noonOptions()};
    h.expectError("SleepMachineParts");
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(noonFarm(a.startX)));
    engine::GameObject* box = h.object("drone/box");
    h.object("_12")->setActive(true);
    h.world.sendMessage(h.object("_12"), "carryEvent");
    ASSERT_TRUE(runToMarker(h, "carryDanboll 2", 30));
    const double start = markerTime(h, "carryDanboll 1");
    EXPECT_NEAR(firstAnimation(h, "drone", "hover_carry") - start, a.hoverAfter, 0.05);
    EXPECT_NEAR(markerTime(h, "carryDanboll 2") - start, std::abs(a.startX - 355) / 30, 0.05);
    engine::GameObject* drone = h.object("drone");
    EXPECT_EQ(drone->localScale().x, a.facingIn);
    EXPECT_NEAR(drone->position().x, 355, 1e-3);
    auto* target = h.component<core::cameraTargetScript>("cameraTarget");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->pos.x == 0 && target->pos.y == -30, a.cameraSettles) << target->pos.x << ", " << target->pos.y;

    // Set down, let go, up and away to the right.
    ASSERT_TRUE(runToMarker(h, "carryDanboll 9", 30));
    EXPECT_EQ(box->parent(), nullptr) << "the box stays on the ground";
    EXPECT_NEAR(box->position().x, 355, 1e-3);
    EXPECT_NEAR(box->position().y, -34, 1e-3);
    h.run(1);
    EXPECT_EQ(drone->localScale().x, -1) << "out to 600 it faces right";
}

INSTANTIATE_TEST_SUITE_P(StartingPlaces, DroneApproach,
                         ::testing::Values(Approach{655, 5, 1, true},        // 10 s: hovers for the last 5
                                           Approach{455, 100.0 / 30, 1, false},  // within 150: on arrival
                                           Approach{205, 5, -1, false}));  // from the left, exactly 5 s

// The whole hand-over: the delivery, the bars, the hour's opening behind them.
TEST(Delivery, TheHourOpensBehindClosedBarsAndTheDeliveryStaysActiveButPutBack) {
    SceneHarness h{noonOptions()};
    h.expectError("SleepMachineParts");
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(noonFarm()));
    h.object("_12")->setActive(true);
    auto* hour = h.component<_12>("_12");
    h.world.sendMessage(h.object("_12"), "carryEvent");
    EXPECT_TRUE(hour->isCarry);
    ASSERT_TRUE(runToMarker(h, "carryEvent 4", 80));
    EXPECT_FALSE(hour->isCarry);
    EXPECT_TRUE(h.expectOrdered({{"step", "_12", "carryEvent 1"},
                                 {"step", "timeZone/delivery", "carryDanboll 9"},
                                 {"step", "_12", "carryEvent 2", markerTime(h, "carryDanboll 9") + 4.9},
                                 {"step", "_12", "carryEvent 3"},
                                 {"step", "_12", "danbollCarry 1"},
                                 {"step", "_12", "carryEvent 4"}}));
    EXPECT_NEAR(markerTime(h, "carryEvent 4") - markerTime(h, "carryEvent 3"), 1, 0.05);
    EXPECT_TRUE(h.object("timeZone/delivery")->activeSelf());
    EXPECT_FALSE(h.object("drone")->activeSelf());
    EXPECT_NEAR(h.object("drone")->position().x, 655, 1e-3);
    EXPECT_EQ(h.object("drone/box")->parent(), h.object("drone"));
    EXPECT_FALSE(h.object("kiGroup")->activeSelf());
    h.run(3);
    EXPECT_EQ(h.countEvents("step", "timeZone/delivery"), 9u) << "nothing of the delivery goes on";
}

// The hour ends at any step of the delivery: the delivery goes with it, nothing is lost.
class ResetDuringTheDelivery : public ::testing::TestWithParam<int> {};

TEST_P(ResetDuringTheDelivery, HidesItClearsTheFlagAndPutsTheDroneAndBoxBack) {
    SceneHarness h{noonOptions()};
    h.expectError("SleepMachineParts");
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(noonFarm()));
    std::vector<engine::Ref<engine::GameObject>> everything;
    for (const char* path : {"drone", "drone/box", "kiGroup", "kiBackGroup", "timeZone/delivery", "_12", "cop"})
        everything.emplace_back(h.object(path));
    h.object("_12")->setActive(true);
    auto* hour = h.component<_12>("_12");
    h.world.sendMessage(h.object("_12"), "carryEvent");
    ASSERT_TRUE(runToMarker(h, "carryDanboll " + std::to_string(GetParam()), 60, 0));
    h.run(0.5);
    h.world.sendMessage(h.object("_12"), "reset");
    h.object("_12")->setActive(false);
    EXPECT_FALSE(hour->isCarry);
    EXPECT_FALSE(h.object("timeZone/delivery")->activeSelf());
    EXPECT_FALSE(h.object("drone")->activeSelf());
    EXPECT_FALSE(h.object("kiGroup")->activeSelf());
    EXPECT_FALSE(h.object("kiBackGroup")->activeSelf());
    EXPECT_NEAR(h.object("drone")->position().x, 655, 1e-3);
    EXPECT_NEAR(h.object("drone")->position().y, 0, 1e-3);
    EXPECT_EQ(h.object("drone/box")->parent(), h.object("drone"));
    EXPECT_NEAR(h.object("drone/box")->position().x, 655, 1e-3) << "the box hangs under the drone again";
    EXPECT_TRUE(h.object("drone/box")->activeSelf());
    for (const auto& o : everything) EXPECT_TRUE(o.get()) << "nothing is destroyed";
    const size_t steps = h.countEvents("step", "");
    h.run(3);
    EXPECT_EQ(h.countEvents("step", ""), steps) << "neither the delivery nor the hour goes on";
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ResetDuringTheDelivery, ::testing::Range(1, 10));

// A second day in the same session: the delivery object is still active, so it
// binds nothing again and reuses the places it saved on the first day.
TEST(Delivery, ASecondDeliveryADayLaterStartsFromTheSamePlaces) {
    SceneHarness h{noonOptions()};
    h.expectError("SleepMachineParts");
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(noonFarm()));
    engine::GameObject* hourObject = h.object("_12");
    for (int day = 0; day < 2; ++day) {
        hourObject->setActive(true);
        h.world.sendMessage(hourObject, "carryEvent");
        h.run(0.1);
        EXPECT_EQ(h.object("drone/box")->parent(), h.object("drone")) << day;
        EXPECT_NEAR(h.object("drone")->position().x, 652, 0.2) << day << ": a tenth of a second from its start";
        ASSERT_TRUE(runToMarker(h, "carryEvent 4", 80)) << day;
        h.run(5);
        h.world.sendMessage(hourObject, "reset");
        hourObject->setActive(false);
        h.run(60);
    }
    EXPECT_EQ(h.countEvents("activate", "timeZone/delivery"), 1u) << "activated, and so bound, once";
    EXPECT_EQ(h.countEvents("step", "timeZone/delivery", "carryDanboll 9"), 2u);
}

}  // namespace
}  // namespace hours
