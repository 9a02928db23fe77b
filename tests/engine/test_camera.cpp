/*
 * Checks a 2D camera and its picture filters without drawing anything. The camera tests place
 * targets in a world, step its clock by fixed amounts and compare the camera's position, size or
 * letterbox with values worked out by hand. Follow, zoom and letterbox all advance with game time,
 * so the number of frames times the step decides what a test may expect. The filter tests bypass
 * the frame loop: they hand a small image and a time straight to one filter and compare pixels.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {
namespace {

// Puts the camera at z -10, away from the targets' depth, so that a follow step which wrongly
// touched z would show. Component and objects belong to the world; the pointers here are borrowed.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        registerCameraComponents();
        camObj->setPosition({0, 0, -10});
        cam = camObj->addComponent<Camera2D>();
    }
    GameObject* at(const char* name, Vec3 p) {
        GameObject* o = world.createObject(name);
        o->setPosition(p);
        return o;
    }
    // Zero smoothness makes the next frame land exactly on the tracked point, so tests can compare
    // positions without a tolerance.
    void snapBoth() { cam->horizontalFollowSmoothness = cam->verticalFollowSmoothness = 0; }

    // Must stay above camObj, whose initializer already creates an object in this world.
    World world;
    GameObject* camObj = world.createObject("camera");
    Camera2D* cam = nullptr;
};

// ---- follow ------------------------------------------------------------------

TEST_F(CameraTest, SnapFollowLandsOnTheTrackedPointOnlyOnFollowedAxes) {
    struct Case {
        bool horizontal, vertical;
        Vec3 expected;
    };
    const Case cases[] = {
        {true, true, {5, 17, -10}},
        {false, true, {0, 17, -10}},
        {true, false, {5, 0, -10}},
        {false, false, {0, 0, -10}},
    };
    GameObject* dog = at("dog", {5, 7, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << c.vertical);
        // Back to the origin, so an axis that isn't followed must read 0 and not a leftover from
        // the previous case. Targets are cleared too, or the dog would be added again in every
        // round.
        cam->moveInstantlyTo({0, 0});
        cam->removeAllTargets();
        cam->addTarget(*dog);
        snapBoth();
        cam->offsetY = 10;
        cam->followHorizontal = c.horizontal;
        cam->followVertical = c.vertical;
        world.frame(0.1);
        EXPECT_EQ(camObj->position(), c.expected);
        // The tracked point is the dog's y 7 plus the offset 10, whichever axes are followed. The
        // switches limit the movement, not the point.
        EXPECT_EQ(cam->trackedPoint(), (Vec2{5, 17}));
    }
}

TEST_F(CameraTest, TargetsAreWeightedByTheirInfluencePerAxis) {
    // The last two arguments are the x and y influence. The x result is (0*1 + 10*3) / 4 = 7.5 and
    // the y result is (0*3 + 20*1) / 4 = 5.
    cam->addTarget(*at("man", {0, 0, 0}), 1, 3);
    cam->addTarget(*at("dog", {10, 20, 0}), 3, 1);
    EXPECT_FLOAT_EQ(cam->trackedPoint().x, 7.5f);
    EXPECT_FLOAT_EQ(cam->trackedPoint().y, 5.0f);
    snapBoth();
    world.frame(0.1);
    EXPECT_FLOAT_EQ(cam->position().x, 7.5f);
    EXPECT_FLOAT_EQ(cam->position().y, 5.0f);
}

TEST_F(CameraTest, WithoutTargetsTheCameraTracksItselfAndStays) {
    cam->moveInstantlyTo({3, 4});
    // The offset must be left out when there are no targets. Added to the camera's own position,
    // it would make the camera climb a little further every frame.
    cam->offsetY = 10;
    EXPECT_EQ(cam->trackedPoint(), (Vec2{3, 4}));
    world.runFrames(5, 0.1);
    EXPECT_EQ(camObj->position(), (Vec3{3, 4, -10}));
}

TEST_F(CameraTest, SmoothingClosesInMonotonicallyWithoutOvershoot) {
    cam->horizontalFollowSmoothness = cam->verticalFollowSmoothness = 0.3f;
    cam->addTarget(*at("dog", {50, -20, 0}));
    Vec2 last = cam->position();
    // 180 frames are 3 s, ten times the smoothness of 0.3. With exponential decay the remaining
    // distance is about 50 * e^-10, or 0.002, well inside the final tolerance. The comparisons
    // allow equality because steps this small may vanish in float rounding.
    for (int i = 0; i < 180; ++i) {
        world.frame(1.0 / 60);
        const Vec2 p = cam->position();
        ASSERT_GE(p.x, last.x) << "frame " << i;
        ASSERT_LE(p.x, 50.0f) << "frame " << i;
        ASSERT_LE(p.y, last.y) << "frame " << i;
        ASSERT_GE(p.y, -20.0f) << "frame " << i;
        last = p;
    }
    EXPECT_NEAR(last.x, 50, 0.1);
    EXPECT_NEAR(last.y, -20, 0.1);
    EXPECT_EQ(camObj->position().z, -10);
}

TEST_F(CameraTest, SmoothingDependsOnGameTimeNotOnFrameCount) {
    cam->addTarget(*at("dog", {100, 0, 0}));
    world.runFrames(30, 1.0 / 60);  // half a second in small steps
    const float fine = cam->position().x;
    // Smoothness isn't set in this test, so the 0.15 here pins the default. After half a second
    // the camera has covered 1 - e^(-0.5/0.15) of the way, about 96.4 of 100.
    EXPECT_NEAR(fine, 100 * (1 - std::exp(-0.5 / 0.15)), 0.01);

    cam->moveInstantlyTo({0, 0});
    world.runFrames(5, 0.1);  // the same half second in big steps
    EXPECT_NEAR(cam->position().x, fine, 0.01);

    // Paused game time holds the camera still.
    cam->moveInstantlyTo({0, 0});
    world.time().timeScale = 0;
    world.runFrames(5, 0.1);
    EXPECT_EQ(cam->position().x, 0);
}

TEST_F(CameraTest, DestroyedTargetsAreIgnored) {
    GameObject* man = at("man", {10, 0, 0});
    GameObject* dog = at("dog", {-30, 8, 0});
    cam->addTarget(*man);
    cam->addTarget(*dog);
    snapBoth();
    world.destroy(dog);
    // Checked before any frame runs: a destroyed target must drop out at once. Had the dog still
    // counted, x would be the mean of 10 and -30, which is -10.
    EXPECT_EQ(cam->trackedPoint(), (Vec2{10, 0}));
    world.frame(0.1);
    EXPECT_EQ(cam->position(), (Vec2{10, 0}));

    world.destroy(man);
    // With no target left the camera falls back to tracking itself, so it stays at 10 instead of
    // drifting to the origin.
    world.runFrames(3, 0.1);
    EXPECT_EQ(cam->trackedPoint(), (Vec2{10, 0}));  // its own position now
    EXPECT_EQ(camObj->position(), (Vec3{10, 0, -10}));
}

TEST_F(CameraTest, MoveInstantlyToJumpsDespiteSmoothingAndKeepsZ) {
    cam->horizontalFollowSmoothness = cam->verticalFollowSmoothness = 5;
    cam->moveInstantlyTo({-4, 12});
    EXPECT_EQ(camObj->position(), (Vec3{-4, 12, -10}));
}

// ---- zoom and letterbox ------------------------------------------------------------

TEST_F(CameraTest, ZoomPassesTheEasedMidpointAndLands) {
    for (Ease ease : {Ease::Linear, Ease::InOutQuad, Ease::InCubic}) {
        SCOPED_TRACE(easeName(ease));
        // A zero duration sets the size at once, giving every ease the same start of 64.
        cam->zoomTo(64, 0);
        const TweenHandle h = cam->zoomTo(32, 1.0, ease);
        EXPECT_TRUE(h);
        world.runFrames(5, 0.1);
        // Halfway, InCubic has covered 0.125 of the change, giving 64 - 4 = 60, while Linear and
        // InOutQuad are at 48. The eases can thus be told apart here, but all must land on 32.
        EXPECT_NEAR(cam->orthographicSize, 64 - 32 * applyEase(ease, 0.5f), 1e-4);
        world.runFrames(5, 0.1);
        // Ten additions of 0.1 come to slightly less than 1 in double arithmetic, yet the tween
        // must be finished by now and the size exactly 32.
        EXPECT_EQ(cam->orthographicSize, 32);
        EXPECT_FALSE(world.tweens().active(h));
    }
}

TEST_F(CameraTest, ANewZoomReplacesTheRunningOne) {
    const TweenHandle first = cam->zoomTo(10, 1.0);
    world.runFrames(2, 0.1);
    const TweenHandle second = cam->zoomTo(100, 1.0);
    // Starting a zoom has to end the previous one. Two live tweens would both write the size, and
    // the result would depend on their order.
    EXPECT_FALSE(world.tweens().active(first));
    world.runFrames(20, 0.1);
    EXPECT_EQ(cam->orthographicSize, 100);

    // An instant zoom also stops the one in flight.
    cam->zoomTo(20, 1.0);
    world.frame(0.1);
    // An instant zoom starts no tween, so its handle tests false. The frames that follow show that
    // the earlier zoom to 20 doesn't go on to overwrite the 40.
    EXPECT_FALSE(cam->zoomTo(40, 0));
    EXPECT_EQ(cam->orthographicSize, 40);
    world.runFrames(20, 0.1);
    EXPECT_EQ(cam->orthographicSize, 40);
    (void)second;
}

TEST_F(CameraTest, ZoomAndLetterboxTweensDoNotCancelEachOther) {
    cam->zoomTo(32, 1.0);
    cam->tweenLetterbox(0.3f, 1.0);
    // Both must reach their goal, so replacing a running tween has to be limited to tweens of the
    // same value.
    world.runFrames(10, 0.1);
    EXPECT_EQ(cam->orthographicSize, 32);
    EXPECT_FLOAT_EQ(cam->letterboxAmount, 0.3f);
}

TEST_F(CameraTest, LetterboxPassesItsMidpointAndLandsExactly) {
    cam->tweenLetterbox(0.4f, 1.0);
    world.runFrames(5, 0.1);
    EXPECT_NEAR(cam->letterboxAmount, 0.2f, 1e-5);
    world.runFrames(5, 0.1);
    EXPECT_EQ(cam->letterboxAmount, 0.4f);

    const TweenHandle replaced = cam->tweenLetterbox(0, 1.0);
    world.frame(0.1);
    cam->tweenLetterbox(0.1f, 0.5);
    EXPECT_FALSE(world.tweens().active(replaced));
    // Runs to the end of the replaced tween's second and beyond the new one's half second, so a
    // survivor would have pulled the amount towards 0.
    world.runFrames(10, 0.1);
    EXPECT_EQ(cam->letterboxAmount, 0.1f);
}

TEST_F(CameraTest, LetterboxAmountIsClampedToOne) {
    cam->tweenLetterbox(1.4f, 0);
    EXPECT_EQ(cam->letterboxAmount, 1.0f);
    // The lower end is clamped as well: a goal of -1 ends at 0. The eleventh frame leaves one to
    // spare beyond the duration.
    cam->tweenLetterbox(-1, 1.0);
    world.runFrames(11, 0.1);
    EXPECT_EQ(cam->letterboxAmount, 0);
}

TEST_F(CameraTest, TracesCommandsButNotFrames) {
    std::vector<nlohmann::json> lines;
    trace().setSink([&](const nlohmann::json& j) {
        if (j["kind"] == "camera") lines.push_back(j);
    });
    cam->addTarget(*at("dog", {5, 0, 0}));
    cam->zoomTo(32, 2.0);
    cam->tweenLetterbox(0.25f, 1.0);
    cam->moveInstantlyTo({1, 2});
    // Zoom and letterbox are both in motion during these frames, yet they must add no lines to the
    // four commands.
    world.runFrames(10, 0.1);
    // The sink refers to the local `lines`, so it is removed before the test can return.
    trace().setSink(nullptr);

    std::vector<std::string> actions;
    for (const auto& j : lines) {
        EXPECT_EQ(j["path"], "camera");
        actions.push_back(j["details"]["action"]);
    }
    ASSERT_EQ(actions, (std::vector<std::string>{"addTarget", "zoomTo", "tweenLetterbox", "moveInstantlyTo"}));
    EXPECT_EQ(lines[1]["details"]["size"], 32);
    EXPECT_EQ(lines[1]["details"]["duration"], 2.0);
    EXPECT_EQ(lines[2]["details"]["amount"], 0.25);
}

TEST_F(CameraTest, RegisteredByNameWithTheirFields) {
    const std::pair<const char*, std::vector<const char*>> types[] = {
        {"camera2D",
         {"orthographicSize", "background", "offsetY", "horizontalFollowSmoothness", "verticalFollowSmoothness",
          "followHorizontal", "followVertical", "letterboxAmount", "letterboxColor"}},
        {"blurFocusFilter", {"eyelid", "blurSize"}},
        {"oldTvFilter", {"fade"}},
        {"tvNoiseFilter", {"strength"}},
        {"colorGradientFilter", {"kind", "switchValue", "strength"}},
        {"vignettingFilter", {"strength"}},
    };
    for (const auto& [type, names] : types) {
        const Fields* f = ComponentRegistry::instance().fieldsOf(type);
        ASSERT_NE(f, nullptr) << type;
        // The equal count catches a field that was registered but isn't listed here, and the
        // lookups below catch a listed one that is absent or renamed.
        EXPECT_EQ(f->list().size(), names.size()) << type;
        for (const char* n : names) EXPECT_NE(f->find(n), nullptr) << type << "." << n;
    }
}

// ---- filters -------------------------------------------------------------------

// Every channel differs across the picture, so any change shows.
Image pattern(int w = 12, int h = 16) {
    // At the default 12 by 16 no channel wraps: red ends at 220, green at 225, and blue falls to
    // 200 - 77 - 75 = 48. A larger picture could overflow the bytes and repeat values.
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = {uint8_t(x * 20), uint8_t(y * 15), uint8_t(200 - x * 7 - y * 5), 255};
    return img;
}

// Alpha is ignored, since a shut eyelid still leaves opaque pixels.
bool allBlack(const Image& img) {
    for (const Rgba& p : img.pixels)
        if (p.r || p.g || p.b) return false;
    return true;
}

// Applies filters directly, one at a time. Others added to the same camera don't take part, so a
// test can hold many at once.
class FilterTest : public CameraTest {
protected:
    template <class F>
    F* add() {
        return camObj->addComponent<F>();
    }
    // Takes the image by value, so the caller's original stays unchanged for comparison and can be
    // fed to the next filter.
    Image run(CameraFilter& f, Image img, double time = 0) {
        f.apply(img, time);
        return img;
    }
};

TEST_F(FilterTest, StrengthZeroLeavesTheFrameAndFullStrengthChangesIt) {
    struct Case {
        std::string name;
        CameraFilter* filter;
        // Strength isn't a shared member of the filters: the old TV calls it `fade`. Each case
        // therefore carries its own setter, bound to the concrete type.
        std::function<void(float)> setStrength;
    };
    std::vector<Case> cases;
    auto* tv = add<OldTvFilter>();
    cases.push_back({"oldTv", tv, [tv](float s) { tv->fade = s; }});
    auto* noise = add<TvNoiseFilter>();
    cases.push_back({"tvNoise", noise, [noise](float s) { noise->strength = s; }});
    auto* vignette = add<VignettingFilter>();
    cases.push_back({"vignetting", vignette, [vignette](float s) { vignette->strength = s; }});
    for (const char* kind : {"electric", "neon", "hue", "thermal"})
        for (float variant : {0.0f, 1.0f}) {
            auto* g = add<ColorGradientFilter>();
            g->kind = kind;
            g->switchValue = variant;
            cases.push_back({std::string(kind) + (variant ? " (second)" : ""), g, [g](float s) { g->strength = s; }});
        }

    const Image original = pattern();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setStrength(0);
        // Exact equality is required at zero strength, so a filter may not even introduce
        // rounding. The time is fixed at 1.5 so that clock-driven filters see the same moment in
        // both runs.
        EXPECT_EQ(run(*c.filter, original, 1.5).pixels, original.pixels);
        c.setStrength(1);
        EXPECT_NE(run(*c.filter, original, 1.5).pixels, original.pixels);
    }
}

TEST_F(FilterTest, EyelidShutsFromTheEdgesInwards) {
    auto* f = add<BlurFocusFilter>();
    const Image original = pattern(12, 16);

    f->eyelid = 64;  // the default blur is too small to move a pixel
    EXPECT_EQ(run(*f, original).pixels, original.pixels);

    f->eyelid = 0;
    EXPECT_TRUE(allBlack(run(*f, original)));
    EXPECT_TRUE(allBlack(run(*f, pattern(5, 7))));  // odd height: the middle row too

    // The eyelid runs from 0, shut, to 64, open. At 32 half of the 16 rows stay visible, rows 4 to
    // 11, with four black rows above and below.
    f->eyelid = 32;  // half open: the middle half of the rows
    const Image half = run(*f, original);
    for (int y = 0; y < 16; ++y) {
        const bool open = y >= 4 && y < 12;
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(half.at(x, y) == original.at(x, y), open) << x << "," << y;
    }
}

TEST_F(FilterTest, BlurSpreadsASinglePixelOverItsRadius) {
    auto* f = add<BlurFocusFilter>();
    Image dot(11, 11, {0, 0, 0, 255});
    dot.at(5, 5) = {255, 255, 255, 255};

    f->blurSize = 10;  // radius 3
    const Image out = run(*f, dot);
    EXPECT_LT(out.at(5, 5).r, 255);
    // The third check walks the diagonal up to (2, 8), three steps away in both directions, so the
    // blur covers a square and not a disc. The pixels four steps away, checked after the loop,
    // must stay black.
    for (int d = 1; d <= 3; ++d) {
        EXPECT_GT(out.at(5 + d, 5).r, 0) << d;
        EXPECT_GT(out.at(5, 5 - d).r, 0) << d;
        EXPECT_GT(out.at(5 - d, 5 + d).r, 0) << d;
    }
    EXPECT_EQ(out.at(9, 5).r, 0);
    EXPECT_EQ(out.at(5, 1).r, 0);
    EXPECT_EQ(out.at(5, 5).a, 255);
}

TEST_F(FilterTest, ThermalRunsFromBlackToWhite) {
    auto* f = add<ColorGradientFilter>();
    f->kind = "thermal";
    f->strength = 1;
    Image img(2, 1);
    img.at(0, 0) = {0, 0, 0, 255};
    img.at(1, 0) = {255, 255, 255, 255};
    const Image out = run(*f, img);
    const Rgba dark = out.at(0, 0), light = out.at(1, 0);
    // Both ends leave some room: the darkest colour may sum to 29 and the lightest may have a
    // channel at 226, so the palette needn't hold pure black or white.
    EXPECT_LT(dark.r + dark.g + dark.b, 30);
    EXPECT_GT(std::min({light.r, light.g, light.b}), 225);

    f->switchValue = 1;
    EXPECT_NE(run(*f, img).pixels, out.pixels);
}

TEST_F(FilterTest, HalfStrengthGradientLiesBetweenTheOriginalAndTheMapping) {
    auto* f = add<ColorGradientFilter>();
    f->kind = "electric";
    const Image original(1, 1, {200, 40, 40, 255});
    f->strength = 1;
    const Rgba full = run(*f, original).at(0, 0);
    f->strength = 0.5f;
    const Rgba half = run(*f, original).at(0, 0);
    // Half strength must be the plain average of original and full mapping. The tolerance of 1
    // allows for rounding to whole bytes.
    EXPECT_NEAR(half.r, (200 + full.r) / 2.0, 1);
    EXPECT_NEAR(half.g, (40 + full.g) / 2.0, 1);
    EXPECT_NEAR(half.b, (40 + full.b) / 2.0, 1);
}

TEST_F(FilterTest, UnknownGradientKindIsReportedAndLeavesTheFrame) {
    auto* f = add<ColorGradientFilter>();
    f->kind = "plaid";
    f->strength = 1;
    LogCapture log;
    const Image original = pattern();
    // An unknown kind must act like no filter, even at full strength, rather than blacken the
    // picture or fall back to another gradient.
    EXPECT_EQ(run(*f, original).pixels, original.pixels);
    EXPECT_TRUE(log.contains("plaid"));
}

TEST_F(FilterTest, OldTvGoesSepiaWithDarkerAlternateRows) {
    auto* f = add<OldTvFilter>();
    // Strongly blue on purpose: red can only end up the largest channel if the hue is really
    // replaced, not merely dimmed.
    const Image blue(4, 4, {30, 60, 220, 255});
    const Image out = run(*f, blue);
    for (int y = 0; y < 4; ++y) {
        const Rgba p = out.at(0, y);
        EXPECT_GE(p.r, p.g) << y;
        EXPECT_GE(p.g, p.b) << y;
    }
    EXPECT_LT(out.at(0, 1).r, out.at(0, 0).r);
    EXPECT_EQ(out.at(0, 2), out.at(0, 0));
}

TEST_F(FilterTest, NoiseIsGreyAndFollowsTheClock) {
    auto* f = add<TvNoiseFilter>();
    f->strength = 1;
    const Image original = pattern();
    const Image a = run(*f, original, 2.0);
    for (const Rgba& p : a.pixels) {
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
    }
    EXPECT_EQ(run(*f, original, 2.0).pixels, a.pixels);
    // The noise changes 30 times a second: 2.0 and 2.01 both fall in step 60, while 2.05 is step
    // 61. The same step must give the same pixels.
    EXPECT_EQ(run(*f, original, 2.01).pixels, a.pixels);  // same thirtieth of a second
    EXPECT_NE(run(*f, original, 2.05).pixels, a.pixels);
}

TEST_F(FilterTest, VignettingDarkensTheCornersMoreThanTheMiddle) {
    auto* f = add<VignettingFilter>();
    const Image white(10, 10, {255, 255, 255, 255});
    f->strength = 1;
    const Image out = run(*f, white);
    EXPECT_GT(out.at(5, 5).r, 240);
    EXPECT_LT(out.at(0, 0).r, 100);
    // An edge midpoint is nearer the centre than a corner, so it must stay brighter. Opposite
    // corners are equally far and must match exactly.
    EXPECT_GT(out.at(0, 5).r, out.at(0, 0).r);
    EXPECT_EQ(out.at(0, 0), out.at(9, 9));
    f->strength = 0.5f;
    EXPECT_GT(run(*f, white).at(0, 0).r, out.at(0, 0).r);
}

}  // namespace
}  // namespace engine
