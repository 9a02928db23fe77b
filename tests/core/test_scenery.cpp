// The zones of the hours on layers, sprites, texts, filters and stars; lamps
// and the tint near them; the desk lamp; the camera target; parallax layers,
// the panorama strip and snapping to whole units.
#include <gtest/gtest.h>

#include <cmath>

#include "core/camera_target.hpp"
#include "core/color_adjustment.hpp"
#include "core/lights.hpp"
#include "core/main_script.hpp"
#include "core/parallax.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"

using namespace core;
using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// A quarter of a second is exact in binary, so frame times add up without rounding: two frames are
// 0.5 s and four are exactly 1 s, and the expected fractions below can be worked out by hand.
constexpr double kDt = 0.25;

// Member order matters: the initialisers run from top to bottom, and makeZone() already uses the
// world while zone reads zoneObject. The log capture comes first, so it is destroyed last and
// outlives the world.
struct Scenery : ::testing::Test {
    engine::LogCapture log;
    engine::World world;
    GameObject* zoneObject = makeZone();
    ColorAdjustmentScript* zone = zoneObject->getComponent<ColorAdjustmentScript>();

    GameObject* makeZone() {
        GameObject* o = world.createObject("timeZone");
        o->tag = "TimeZone";
        auto* z = o->addComponent<ColorAdjustmentScript>();
        // Zone n takes the colour at index n - 1. Red rises and blue falls with the index, so the
        // nine colours all differ: zone 1 is {0.1, 0.5, 1} and zone 9 is about {0.9, 0.5, 0.2}. A
        // wrong index therefore shows up as a wrong colour.
        for (int i = 0; i < 9; ++i) z->timeZoneColors[size_t(i)] = {0.1f * float(i + 1), 0.5f, 1 - 0.1f * float(i), 1};
        return o;
    }
    // The core with its texts, awake but switched off so it keeps no clock.
    mainScript* makeMain() {
        GameObject* o = world.createObject("main");
        // The object is inactive while the component is added and disabled. Activating it at the
        // end wakes a component that is already off.
        o->setActive(false);
        o->tag = "Main";
        auto* m = o->addComponent<mainScript>();
        m->setEnabled(false);
        o->setActive(true);
        return m;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
};

// ---- zones ----------------------------------------------------------------------

TEST_F(Scenery, HoursMapToTheirZones) {
    // The rows hold both sides of the zone borders, such as 8 and 9 or 15 and 16. Zone 9 runs
    // across midnight, from hour 20 to hour 4.
    const struct {
        int hour, zone;
    } cases[] = {{0, 9}, {4, 9}, {5, 1}, {6, 2}, {7, 3}, {8, 3}, {9, 4}, {15, 4}, {16, 5},
                 {17, 6}, {18, 7}, {19, 8}, {20, 9}, {23, 9}};
    for (const auto& c : cases) {
        zone->timeZoneChange(c.hour);
        EXPECT_EQ(zone->timeZoneNum, c.zone) << "hour " << c.hour;
    }
    // An hour that belongs to no zone leaves the number as it was: after 19 it is 8, and -1 keeps
    // it there.
    zone->timeZoneChange(19);
    zone->timeZoneChange(-1);
    EXPECT_EQ(zone->timeZoneNum, 8);
}

// Runs cameraFilterChange() directly with zone numbers, including 0 and a negative one, and then
// once through timeZoneChange().
TEST_F(Scenery, EachZoneSwitchesOnItsOneFilter) {
    GameObject* cam = world.createObject("camera");
    auto add = [cam](const char* kind) {
        auto* f = cam->addComponent<engine::ColorGradientFilter>();
        f->kind = kind;
        // The start values 0.9 and 0.5 occur nowhere in the table below, so each expected value
        // must have been written by the call under test.
        f->strength = 0.9f;
        f->switchValue = 0.5f;
        return f;
    };
    zone->elec = add("electric");
    zone->neon = add("neon");
    zone->hue = add("hue");
    zone->therma = add("thermal");
    const engine::ColorGradientFilter* e = zone->elec.get();
    const engine::ColorGradientFilter* n = zone->neon.get();
    const engine::ColorGradientFilter* h = zone->hue.get();
    const engine::ColorGradientFilter* t = zone->therma.get();
    // Zone numbers 2, -4 and 0 give the same result, the neon filter at 0.095. The thermal filter
    // serves zones 3, 6 and 7 with different switch values, so the switch has to be written on
    // each change: going from 6 to 7 turns it from 1 to 0.
    const struct {
        int num;
        const engine::ColorGradientFilter* on;
        float switchValue, fade;
    } cases[] = {{1, e, 0, 0.196f}, {2, n, 0, 0.095f}, {3, t, 1, 0.1f},   {4, h, 0, 0.058f},  {-4, n, 0, 0.095f},
                 {5, n, 0, 0.1f},   {6, t, 1, 0.138f}, {7, t, 0, 0.235f}, {8, n, 0, 0.115f},  {9, e, 0, 0.25f},
                 {0, n, 0, 0.095f}};
    for (const auto& c : cases) {
        zone->cameraFilterChange(c.num);
        // Comparing all four filters with the expected one also proves that the filter of the
        // previous row was switched off.
        for (const auto* f : {e, n, h, t}) EXPECT_EQ(f->enabled(), f == c.on) << c.num << " " << f->kind;
        EXPECT_FLOAT_EQ(c.on->switchValue, c.switchValue) << c.num;
        EXPECT_FLOAT_EQ(c.on->strength, c.fade) << c.num;
    }
    zone->timeZoneChange(6);  // hour 6 looks like the room by day
    EXPECT_TRUE(n->enabled());
    EXPECT_FLOAT_EQ(n->strength, 0.095f);
}

TEST_F(Scenery, LayersTakeTheirZoneValuesByTagAndStarsShowAtNight) {
    // Index 4 is the slot that objects tagged Back_Mori read. The two arrays get different values,
    // so the checks can tell hour 19 from hour 5.
    zone->hsvs_19[4] = {30, 0.5f, 0.7f};
    zone->hsvs_5[4] = {-10, 0.9f, 1.1f};
    GameObject* stars = world.createObject("stars");
    zone->starGroup = stars;
    GameObject* mori = world.createObject("mori");
    mori->tag = "Back_Mori";
    GameObject* sky = world.createObject("sky");
    sky->tag = "Back_Sky";
    GameObject* hidden = world.createObject("hiddenMori");
    hidden->tag = "Back_Mori";
    // The hour change passes over inactive objects, so this one gets no effect component until it
    // is named directly further down.
    hidden->setActive(false);

    zone->timeZoneChange(19);
    const auto* fx = mori->getComponent<engine::HsvEffect>();
    ASSERT_NE(fx, nullptr);  // added when missing
    EXPECT_FLOAT_EQ(fx->hue, 30);
    EXPECT_FLOAT_EQ(fx->saturation, 0.5f);
    EXPECT_FLOAT_EQ(fx->brightness, 0.7f);
    EXPECT_FLOAT_EQ(sky->getComponent<engine::HsvEffect>()->brightness, 1);  // its own layer, left neutral
    EXPECT_EQ(hidden->getComponent<engine::HsvEffect>(), nullptr);

    // The target hour is passed in and the object is given by pointer, so neither the current zone
    // (still that of hour 19) nor the inactive state matters: the hue comes from the table of hour
    // 5.
    zone->timeZoneHsvChangeToObjectTargetHour(hidden, 5);
    EXPECT_FLOAT_EQ(hidden->getComponent<engine::HsvEffect>()->hue, -10);

    // Zones 1, 8 and 9 cover hour 5, hour 19 and hours 20 to 4. The loop starts at midnight and so
    // checks the stars going off at 6 and coming back at 19.
    for (int hour = 0; hour < 24; ++hour) {
        zone->timeZoneChange(hour);
        const int z = zone->timeZoneNum;
        EXPECT_EQ(stars->activeSelf(), z == 1 || z == 8 || z == 9) << "hour " << hour;
    }
}

TEST_F(Scenery, LayerThatAppearsLaterTakesTheZoneOnlyWithItsFlag) {
    // Index 6 is the slot of the tag Back_Jmen, and hour 10 lies in zone 4, which reads the table
    // for hours 8 to 15.
    zone->hsvs_8_15[6] = {45, 1, 0.5f};
    zone->timeZoneChange(10);
    for (bool flag : {false, true}) {
        GameObject* ground = world.createObject("ground");
        ground->tag = "Back_Jmen";
        // The flag has to be in place before the component wakes, so the object stays inactive
        // until everything is set.
        ground->setActive(false);
        ground->addComponent<hsvStatus>()->startTimeZoneColorChange = flag;
        ground->setActive(true);
        const auto* fx = ground->getComponent<engine::HsvEffect>();
        // Without the flag both outcomes pass: no effect component at all, or one with another
        // hue. With the flag the hue must be 45.
        EXPECT_EQ(fx != nullptr && fx->hue == 45, flag);
    }
}

TEST_F(Scenery, ZoneColourReachesMarkedSpritesAndTheClockTexts) {
    GameObject* marked = world.createObject("marked");
    auto* markedSpr = marked->addComponent<engine::SpriteRenderer>();
    marked->addComponent<colorStatus>();
    GameObject* plain = world.createObject("plain");
    auto* plainSpr = plain->addComponent<engine::SpriteRenderer>();

    // Hour 12 is zone 4, so the colour is at index 3. The sprite without a colorStatus keeps its
    // default colour.
    zone->timeZoneChange(12);  // no core: the sprites still take the colour
    EXPECT_EQ(markedSpr->color, zone->timeZoneColors[3]);
    EXPECT_EQ(plainSpr->color, Color{});

    mainScript* main = makeMain();
    GameObject* texts = world.createObject("texts");
    // The list ends in an empty entry, so the colour change has to step over null texts instead of
    // using them.
    main->yearTexts = {texts->addComponent<engine::UiText>(), nullptr};
    GameObject* back = world.createObject("dayBack");
    auto* backImage = back->addComponent<engine::UiImage>();
    main->dayTextBack = back;
    GameObject* button = world.createObject("landscape");
    auto* buttonImage = button->addComponent<engine::UiImage>();
    main->landscapeMukiButton = button;
    // Hour 18 is zone 7, index 6. It differs from the colour of hour 12, so the marked sprite must
    // have been painted a second time.
    zone->timeZoneChange(18);
    const Color c = zone->timeZoneColors[6];
    EXPECT_EQ(main->yearTexts[0]->color, c);
    EXPECT_EQ(backImage->color, c);
    EXPECT_EQ(buttonImage->color, c);
    EXPECT_EQ(markedSpr->color, c);
}

TEST_F(Scenery, SpriteThatAppearsLaterTakesTheZoneColourOnlyWithItsFlag) {
    // Hour 17 is zone 6, so the late sprite should take index 5. The zone is set before the sprite
    // exists, which means the colour can reach it only when it wakes.
    zone->timeZoneChange(17);
    for (bool flag : {false, true}) {
        GameObject* o = world.createObject("late");
        o->setActive(false);
        auto* spr = o->addComponent<engine::SpriteRenderer>();
        o->addComponent<colorStatus>()->startTimeZoneColorChange = flag;
        o->setActive(true);
        EXPECT_EQ(spr->color, flag ? zone->timeZoneColors[5] : Color{}) << flag;
    }
}

// ---- lamps ----------------------------------------------------------------------

struct Lamp : Scenery {
    // The tree is hand, lamp, then body and cone, with the ground light under the cone. Moving the
    // hand carries the whole tree until lightOn() takes the cone and the ground light out of it.
    GameObject* hand = world.createObject("hand");
    GameObject* lampObject = world.createObject("lamp", hand);
    engine::SpriteRenderer* own = lampObject->addComponent<engine::SpriteRenderer>();
    GameObject* body = world.createObject("body", lampObject);
    engine::SpriteRenderer* bodySprite = body->addComponent<engine::SpriteRenderer>();
    GameObject* cone = world.createObject("cone", lampObject);
    GameObject* ground = world.createObject("ground", cone);
    lightScript* lamp = lampObject->addComponent<lightScript>();

    void SetUp() override {
        lamp->bodySpr = bodySprite;
        lamp->onOffSprites = {"lamp_off", "lamp_on"};
        lamp->lightGroup = cone;
        lamp->jimenLight = ground;
        // A mirrored scale with a depth of 1. Lighting the lamp must turn it into {2, 1, 0}, so
        // that the detached light is no longer mirrored.
        ground->setLocalScale({-2, 1, 1});
        cone->setActive(false);
        // Hour 21 is zone 9, so an unlit lamp shows the colour at index 8.
        zone->timeZoneChange(21);
    }
};

TEST_F(Lamp, LightFollowsACarriedLampToTheFloorBelowIt) {
    // The ground light lands 13 units left of the hand, 10 - 13 = -3, at a height of 181 that
    // belongs to the place and not to the hand.
    hand->setPosition({10, 150, 0});
    lamp->lightOn();
    EXPECT_EQ(bodySprite->spriteName, "lamp_on");
    EXPECT_EQ(own->color, (Color{1, 1, 1, 1}));
    EXPECT_TRUE(cone->activeSelf());
    // Cone and ground light lose their parents while lit. From here the lamp's routine has to
    // place them each frame, as they no longer inherit the hand's movement.
    EXPECT_EQ(cone->parent(), nullptr);
    EXPECT_EQ(ground->parent(), nullptr);
    EXPECT_EQ(ground->localScale(), (Vec3{2, 1, 0}));
    EXPECT_EQ(ground->position(), (Vec3{-3, 181, 0}));

    hand->setPosition({200, 50, 0});  // carried outdoors
    // One frame lets the routine catch up. The cone hangs 7 below the hand, 50 - 7 = 43. The
    // ground light is again 13 to the left but drops to -34, a fall of 215 where the hand fell by
    // 100.
    frames(1);
    EXPECT_EQ(cone->position(), (Vec3{200, 43, 0}));
    EXPECT_EQ(ground->position(), (Vec3{187, -34, 0}));

    lamp->lightOff();
    EXPECT_EQ(bodySprite->spriteName, "lamp_off");
    EXPECT_EQ(own->color, zone->timeZoneColors[8]);
    // Switching off rebuilds the original tree, so the next lightOn() starts from the same state.
    EXPECT_EQ(cone->parent(), lampObject);
    EXPECT_EQ(ground->parent(), cone);
    EXPECT_FALSE(cone->activeSelf());
    // The hand moves by (-200, +100) and the ground light must move by exactly that. A routine
    // still running would put it at height 181, a rise of 215 instead of 100.
    const Vec3 stays = ground->position();
    hand->setPosition({0, 150, 0});
    frames(2);  // the routine has ended: the light moves only with its parent now
    EXPECT_EQ(ground->position().x - stays.x, -200);
    EXPECT_EQ(ground->position().y - stays.y, 100);
}

// The lamp stays at the origin, so the actor's x alone gives its distance. The actor is tinted
// between lampColor and the colour of zone 9, which SetUp() selects.
struct Tint : Scenery {
    GameObject* light = world.createObject("light");
    GameObject* actor = world.createObject("actor");
    engine::SpriteRenderer* spr = actor->addComponent<engine::SpriteRenderer>();
    lightReflectionScript* tint = actor->addComponent<lightReflectionScript>();
    Color lampColor{1, 0.8f, 0.2f, 1};

    void SetUp() override {
        light->tag = "Light";
        tint->lightColor = lampColor;
        zone->timeZoneChange(21);
    }
};

// The blend weight is the distance divided by 40. At 20 the colour is the mean of both, so green
// is (0.8 + 0.5) / 2 = 0.65. At 39 the weight is 0.975 and green is 0.8 - 0.975 * 0.3 = 0.5075. At
// 40, on either side, the zone colour must match with no tolerance.
TEST_F(Tint, BlendsFromTheLampColourToTheZoneColourByDistance) {
    const Color z = zone->timeZoneColors[8];
    tint->riset();
    const struct {
        float x;
        Color expected;
        float tolerance;
    } cases[] = {{0, lampColor, 1e-6f},
                 {39, {lampColor.r + 39.f / 40 * (z.r - lampColor.r), lampColor.g + 39.f / 40 * (z.g - lampColor.g),
                       lampColor.b + 39.f / 40 * (z.b - lampColor.b), 1},
                  1e-5f},
                 {-40, z, 0},
                 {20, {(lampColor.r + z.r) / 2, (lampColor.g + z.g) / 2, (lampColor.b + z.b) / 2, 1}, 1e-5f}};
    for (const auto& c : cases) {
        // The height of 7 has no effect: at x = 0 the actor still gets the full lamp colour, so
        // the distance is measured along x alone.
        actor->setPosition({c.x, 7, 0});
        frames(1);
        EXPECT_NEAR(spr->color.r, c.expected.r, c.tolerance) << c.x;
        EXPECT_NEAR(spr->color.g, c.expected.g, c.tolerance) << c.x;
        EXPECT_NEAR(spr->color.b, c.expected.b, c.tolerance) << c.x;
        EXPECT_EQ(spr->color.a, c.expected.a) << c.x;
    }
}

TEST_F(Tint, OutsideTheRangeTheZoneColourIsWrittenOnce) {
    // A distance of 100 is well beyond the range of 40. The call to riset() paints the zone colour
    // at once, before a frame has run.
    actor->setPosition({100, 0, 0});
    tint->riset();
    EXPECT_EQ(spr->color, zone->timeZoneColors[8]);
    spr->color = {0, 0, 0, 1};  // someone else's tint stays while the actor is out of range
    frames(2);
    EXPECT_EQ(spr->color, (Color{0, 0, 0, 1}));
}

TEST_F(Tint, StopPaintsTheZoneColourWithinOneFrame) {
    // Actor and lamp both stand at the origin, so the starting tint is the pure lamp colour. It is
    // there right after the call, and stop() then gets one frame to replace it and empty the list
    // of lamps.
    tint->riset();
    EXPECT_EQ(spr->color, lampColor);
    tint->stop();
    frames(1);
    EXPECT_EQ(spr->color, zone->timeZoneColors[8]);
    EXPECT_TRUE(tint->lights.empty());
}

TEST_F(Scenery, DeskLampMaskChangesOnlyWhenItsFrameChanges) {
    mainScript* main = makeMain();
    // Curve n holds one value: frame n for the first three, the top frame beyond.
    main->kusaCurves.clear();
    // The values are 0.1, 0.44, 0.78, 1.12 and so on. The first three fall one into each third of
    // the range 0 to 1, matching the three masks. From n = 3 on they exceed 1 and must be held at
    // the last mask.
    for (int n = 0; n < 10; ++n) main->kusaCurves.push_back(engine::AnimationCurve::constant(0, 1, 0.1f + 0.34f * float(n)));
    GameObject* o = world.createObject("desk");
    o->setActive(false);
    auto* desk = o->addComponent<deskLightScript>();
    auto* mask = o->addComponent<engine::SpriteMask>();
    desk->mask = mask;
    desk->maskSprites = {"mask0", "mask1", "mask2"};
    o->setActive(true);
    // Curve 5 follows curve 2 and both give mask 2, so this step changes the curve without
    // changing the mask.
    for (int curve : {0, 1, 2, 5, 1, 0}) {
        const int k = std::min(curve, 2);
        desk->curveNumber = curve;
        // Starting again from zero keeps the script from reaching the end of the curve and drawing
        // another one during the two frames.
        desk->time = 0;
        mask->spriteName = "untouched";
        frames(1);
        EXPECT_EQ(desk->cashCurveNumber, k);
        // The frame shown before was another one unless this curve repeats it.
        mask->spriteName = "untouched";
        // The curve and its value are the same as in the frame before. Writing even the same mask
        // name again would replace the marker.
        frames(1);
        EXPECT_EQ(mask->spriteName, "untouched") << "curve " << curve;
    }
    // With the highest random number the draw gives the last of the ten curves, index 9. Setting
    // the time to the full duration makes the next frame end the curve, draw the new one and count
    // its own 0.25 s from zero.
    engine::ScopedRandom top(std::make_unique<engine::HighestRandom>());
    desk->time = desk->duration;
    frames(1);
    EXPECT_EQ(desk->curveNumber, 9);
    EXPECT_FLOAT_EQ(desk->time, float(kDt));
}

// ---- camera target --------------------------------------------------------------

struct Target : Scenery {
    GameObject* father = world.createObject("father");
    GameObject* dog = world.createObject("dog");
    GameObject* self = world.createObject("cameraTarget");
    cameraTargetScript* target = self->addComponent<cameraTargetScript>();
    void SetUp() override {
        father->setPosition({10, -34, 0});
        dog->setPosition({50, -34, 0});
        target->parent = father;
        target->isRun = true;
    }
};

// The target stands at its parent plus pos: (10, -34) and (0, -3) give (10, -37). Once isRun is
// off, the parent can move away without taking the target along.
TEST_F(Target, FollowsItsParentPlusTheOffsetOnlyWhileRunning) {
    target->move(0, -3, 0);  // within the call
    EXPECT_EQ(target->pos, (engine::Vec2{0, -3}));
    EXPECT_FALSE(target->isMove);
    frames(1);
    EXPECT_EQ(self->position(), (Vec3{10, -37, 0}));
    target->isRun = false;
    father->setPosition({30, -34, 0});
    frames(1);
    EXPECT_EQ(self->position(), (Vec3{10, -37, 0}));
}

// Sets the flag once the awaited routine has ended, which makes a released waiter visible to the
// test. The caller's bool must stay alive until then.
engine::Routine waitFor(engine::RoutineHandle h, bool* resumed) {
    co_await h;
    *resumed = true;
}

TEST_F(Target, NewMoveStartsFromWhereTheRunningOneReached) {
    // Moves pos from 0 to -6 in one second, so half a second later it is at -3. The second move
    // has to start there and not at the first one's goal.
    auto first = target->move(0, -6, 1);
    bool sceneWentOn = false;
    target->startRoutine(waitFor(first, &sceneWentOn));
    EXPECT_TRUE(target->isMove);
    frames(2);  // 0.5 s of a linear move
    EXPECT_FLOAT_EQ(target->pos.y, -3);
    auto second = target->move(0, 0, 2);
    EXPECT_FLOAT_EQ(target->pos.y, -3);
    // One frame is an eighth of the new two seconds, so pos has covered 3 * 0.125 and is at
    // -2.625.
    frames(1);
    EXPECT_FLOAT_EQ(target->pos.y, -3 + 3 * 0.125f);
    EXPECT_FALSE(world.scheduler().running(first));
    EXPECT_TRUE(sceneWentOn);  // a scene waiting on the replaced move is not left hanging
    // Together with the frame before, this makes 2.25 s, just past the end of the two-second move.
    frames(8);
    EXPECT_TRUE(world.scheduler().finished(second));
    EXPECT_EQ(target->pos, (engine::Vec2{0, 0}));
    EXPECT_FALSE(target->isMove);
}

TEST_F(Target, NonPositiveDurationStopsTheRunningMoveAndSetsAtOnce) {
    target->move(4, 4, 1);
    frames(1);
    // A duration of zero or less starts no routine, so the handle returned is false.
    EXPECT_FALSE(target->move(7, 8, -1));
    EXPECT_EQ(target->pos, (engine::Vec2{7, 8}));
    // One more second would be enough for the first move to reach (4, 4) if it were still running.
    frames(4);
    EXPECT_EQ(target->pos, (engine::Vec2{7, 8}));
}

TEST_F(Target, ChangeParentKeepsThePlaceOrJumpsOntoTheNewOne) {
    target->move(0, -3, 0);
    frames(1);
    // Keeping the place means working out a new offset: (10, -37) minus the dog's (50, -34) is
    // (-40, -3). When the dog then steps to 60, the target follows to 20. Jumping, as in the later
    // call, drops the offset to zero.
    target->changeParent(dog, false);
    frames(1);
    EXPECT_EQ(self->position(), (Vec3{10, -37, 0}));
    dog->setPosition({60, -34, 0});
    frames(1);
    EXPECT_EQ(self->position(), (Vec3{20, -37, 0}));
    target->changeParent(father, true);
    frames(1);
    EXPECT_EQ(self->position(), (Vec3{10, -34, 0}));
}

// ---- parallax -------------------------------------------------------------------

struct Parallax : Scenery {
    GameObject* tracked = world.createObject("tracked");
    GameObject* cameraObject = world.createObject("camera");
    engine::Camera2D* camera = cameraObject->addComponent<engine::Camera2D>();
    parallaxScript* parallax = nullptr;
    GameObject* layers[3] = {world.createObject("near"), world.createObject("far"), world.createObject("half")};

    void SetUp() override {
        // The camera object stays inactive until the lengths, the layers and the camera's target
        // are set, so the parallax script wakes with complete data.
        cameraObject->setActive(false);
        parallax = cameraObject->addComponent<parallaxScript>();
        parallax->cameraRimitLength = 100;
        parallax->parallaxObjects = {layers[0], layers[1], layers[2]};
        // A layer's share is its length divided by the camera's 100: the first moves with the
        // camera, the second stands still and the third covers half the way.
        parallax->parallaxRimitLengths = {100, 0, 50};
        for (GameObject* l : layers) l->setPosition({0, 5, 0});
        camera->addTarget(*tracked);
        cameraObject->setActive(true);
    }
};

TEST_F(Parallax, LayersMoveAtTheirShareOfTheCamera) {
    // Without smoothing the camera reaches its target within one frame, so it travels the full 40
    // and the layers move 40, 0 and 20.
    camera->horizontalFollowSmoothness = 0;
    tracked->setPosition({40, 0, 0});
    frames(1);  // still moving: no adjustment
    EXPECT_FLOAT_EQ(layers[0]->position().x, 40);
    EXPECT_FLOAT_EQ(layers[1]->position().x, 0);
    EXPECT_FLOAT_EQ(layers[2]->position().x, 20);
    EXPECT_FLOAT_EQ(layers[2]->position().y, 5);
}

TEST_F(Parallax, CameraAlreadyOnItsTargetSettlesLayersOnWholeUnits) {
    camera->horizontalFollowSmoothness = 0;
    tracked->setPosition({33, 0, 0});
    // The first frame moves the camera and the others find it at rest, which is when the
    // adjustment sets in.
    frames(3);  // comes to rest exactly on the point
    EXPECT_TRUE(parallax->isAdjustment);
    for (GameObject* l : layers) {
        const float x = l->position().x;
        // With no distance left between camera and target, the adjustment must still give a real
        // number. The check comes first so that the test stops here with a clear message.
        ASSERT_FALSE(std::isnan(x));
        EXPECT_EQ(x, std::round(x)) << l->name;
    }
    EXPECT_FLOAT_EQ(layers[0]->position().x, 33);
    EXPECT_FLOAT_EQ(layers[2]->position().x, 16);  // 16.5 to the even unit
}

TEST_F(Parallax, RestingCameraLandsLayersOnWholeUnitsAndTheCorrectionFadesAfter) {
    // Smoothing stays at its default here, so the camera approaches 35 gradually instead of
    // jumping there. The 200 frames give it 50 s to settle.
    tracked->setPosition({35, 0, 0});
    frames(1);
    frames(200);  // the smoothed camera closes in on the point
    ASSERT_TRUE(parallax->isAdjustment);
    EXPECT_NEAR(layers[2]->position().x, 18, 1e-3);  // 17.5 to the even unit
    const float correction = parallax->adjustmentLengthArray[2];
    EXPECT_NEAR(correction, 0.5f, 1e-3);
    camera->horizontalFollowSmoothness = 0;
    tracked->setPosition({35.2f, 0, 0});  // moves again: the correction fades, no jump
    frames(1);
    // The correction shrinks by 0.125 in this frame, from 0.5 to 0.375. The layer's own place is
    // 35.2 / 2 = 17.6, so it is drawn at about 17.975, close to the 18 it rested on.
    EXPECT_NEAR(parallax->adjustmentLengthArray[2], correction - 0.5f * kDt, 1e-4);
    EXPECT_NEAR(layers[2]->position().x, 17.6f + correction - 0.5f * kDt, 1e-3);
}

TEST_F(Scenery, PanoramaTilesLeapfrogTheCameraAndPassTheirSpritesOn) {
    // The core holds the ring of pictures. A tile that leaps takes the waiting number and leaves
    // its own number waiting for the next tile.
    mainScript* main = makeMain();
    main->zenkeiSprites = {"z0", "z1", "z2", "z3"};
    main->zenkeiNextNumber = 3;
    world.createObject("camera")->addComponent<engine::Camera2D>();
    GameObject* far = world.createObject("far");
    // At 194 the tile is past the limit and leaps 384 to the left, to -190, while its depth of 2
    // becomes 0. The other tile, at -193, is still within the limit and must keep both place and
    // number.
    far->setPosition({194, 7, 2});
    auto* farSpr = far->addComponent<engine::SpriteRenderer>();
    far->addComponent<zenkeiScript>()->number = 0;
    GameObject* edge = world.createObject("edge");
    edge->setPosition({-193, 7, 0});
    edge->addComponent<engine::SpriteRenderer>();
    auto* edgeTile = edge->addComponent<zenkeiScript>();
    edgeTile->number = 1;
    frames(1);
    EXPECT_EQ(far->position(), (Vec3{-190, 7, 0}));
    EXPECT_EQ(farSpr->spriteName, "z3");
    EXPECT_EQ(far->getComponent<zenkeiScript>()->number, 3);
    EXPECT_EQ(main->zenkeiNextNumber, 0);
    EXPECT_EQ(edge->position(), (Vec3{-193, 7, 0}));
    EXPECT_EQ(edgeTile->number, 1);
    // One unit further and this tile leaps as well, to -194 + 384 = 190. It takes number 0, which
    // the first tile left behind, and leaves its own 1.
    edge->setPosition({-194, 7, 0});
    frames(1);
    EXPECT_EQ(edge->position(), (Vec3{190, 7, 0}));
    EXPECT_EQ(edge->getComponent<engine::SpriteRenderer>()->spriteName, "z0");
    EXPECT_EQ(main->zenkeiNextNumber, 1);
}

TEST_F(Scenery, PanoramaTileFarBehindAJumpedCameraLandsBesideItInTheSameFrame) {
    mainScript* main = makeMain();
    main->zenkeiSprites = {"z0", "z1", "z2", "z3", "z4"};
    main->zenkeiNextNumber = 3;
    GameObject* camera = world.createObject("camera");
    camera->addComponent<engine::Camera2D>();
    camera->setPosition({1500, 0, -10});  // a scene put the camera on the fields
    GameObject* tile = world.createObject("tile");
    // The tile needs four leaps: 40 + 4 * 384 = 1576, which is 76 from the camera. After three it
    // would be at 1192, still 308 behind. Its number swaps with the waiting one each time, 3, 0,
    // 3, 0, so both end as they began.
    tile->setPosition({40, 7, 0});
    auto* spr = tile->addComponent<engine::SpriteRenderer>();
    tile->addComponent<zenkeiScript>()->number = 0;
    frames(1);
    // four leaps of 384, each taking the sprite waiting in the ring
    EXPECT_EQ(tile->position(), (Vec3{1576, 7, 0}));
    EXPECT_EQ(spr->spriteName, "z0");
    EXPECT_EQ(tile->getComponent<zenkeiScript>()->number, 0);
    EXPECT_EQ(main->zenkeiNextNumber, 3);
}

// ---- pixel snap -----------------------------------------------------------------

TEST_F(Scenery, PixelBaseRoundsForGoodAndMarkedObjectsGetTheirFractionsBack) {
    // The two objects get the same positions. The first keeps its rounded place, while the second
    // is rounded for drawing and has its fractions back when the frame is over.
    GameObject* kept = world.createObject("kept");
    kept->addComponent<pixelBase>();
    GameObject* falling = world.createObject("falling");
    falling->addComponent<pixelSnapRestore>();
    Vec3 drawn{};
    // The hook reads the position in the draw phase, the one moment in the frame when the second
    // object is rounded.
    world.addFrameHook(engine::FramePhase::Draw, [&] { drawn = falling->localPosition(); });
    // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -1.5 becomes -2. The depth
    // is not rounded, so 4.25 stays.
    const struct {
        Vec3 in, out;
    } cases[] = {{{2.5f, 3.5f, 4.25f}, {2, 4, 4.25f}}, {{-2.5f, 0.4f, 0}, {-2, 0, 0}}, {{7.6f, -1.5f, 1}, {8, -2, 1}}};
    for (const auto& c : cases) {
        kept->setLocalPosition(c.in);
        falling->setLocalPosition(c.in);
        frames(1);
        EXPECT_EQ(kept->localPosition(), c.out);
        EXPECT_EQ(drawn, c.out);
        EXPECT_EQ(falling->localPosition(), c.in);
    }
    falling->setActive(false);  // no snap while off
    falling->setLocalPosition({0.5f, 0.5f, 0});
    falling->setActive(true);
    // The object is active again but its component is off, so the halves must come through the
    // frame unchanged.
    falling->getComponent<pixelSnapRestore>()->setEnabled(false);
    frames(1);
    EXPECT_EQ(falling->localPosition(), (Vec3{0.5f, 0.5f, 0}));
}

}  // namespace
