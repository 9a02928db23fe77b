/*
 * Holds the float maths helpers, keyframe curves and easing functions to worked values. The curve
 * tests build keys as time, value, in tangent and out tangent, then sample between them with
 * evaluate, while the JSON tests compare keys instead of samples. Exact comparison is used where a
 * result must land on a value, such as a clamped end or a held step, and a tolerance where float
 * rounding may show. Two ease tests walk the enum by casting integers from 0 to InOutBounce, so
 * they need its values to be contiguous with that one last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/curve.hpp"
#include "engine/ease.hpp"
#include "engine/mathutil.hpp"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MathUtilTest, RoundingSendsHalvesToEven) {
    struct Case {
        double in, out;
    };
    // Near 1e15 doubles are still 0.125 apart, so the added half is stored exactly and is a real
    // tie, which goes to the even 1e15. Zero and minus zero compare equal, so the sign of a zero
    // result is not checked.
    const Case cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {0.5, 0},  {1.5, 2},  {-1.5, -2},
                          {-0.5, -0}, {2.4, 2},   {2.6, 3},   {-2.6, -3}, {7, 7},   {1e15 + 0.5, 1e15}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
        EXPECT_EQ(roundToInt(c.in), static_cast<int>(c.out)) << c.in;
    }
}

TEST(MathUtilTest, RoundTenthsWorksInSinglePrecision) {
    struct Case {
        float in, out;
    };
    // 0.35f is stored slightly below 0.35, yet times ten in float it rounds to exactly 3.5, a tie
    // that goes to 4. Done in double the product stays below 3.5 and would give 0.3.
    const Case cases[] = {{0.25f, 0.2f}, {0.35f, 0.4f}, {-0.25f, -0.2f}, {1.04f, 1.0f},
                          {0.26f, 0.3f}, {2.0f, 2.0f},  {-1.06f, -1.1f}, {0.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(roundTenths(c.in), c.out) << c.in;
}

TEST(MathUtilTest, Angles) {
    struct Case {
        float from, to, delta;
    };
    // The delta is the shortest signed turn, above -180 and up to 180: 0 to 190 is shorter
    // backwards, at -170, while an exact half turn stays positive.
    const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 190, -170},
                          {720, 30, 30}, {0, -90, -90},  {-45, 45, 90}, {90, 90, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(deltaAngle(c.from, c.to), c.delta) << c.from << " -> " << c.to;
    EXPECT_FLOAT_EQ(repeat(370, 360), 10);
    // A negative input wraps up into the range, where a plain fmod would return -10.
    EXPECT_FLOAT_EQ(repeat(-10, 360), 350);
    EXPECT_FLOAT_EQ(repeat(3.5f, 1), 0.5f);
}

TEST(MathUtilTest, LerpClampsT) {
    EXPECT_FLOAT_EQ(lerp(0, 10, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(lerp(4, -4, 0.5f), 0);
    EXPECT_EQ(lerp(0, 10, 1.5f), 10);
    EXPECT_EQ(lerp(0, 10, -1), 0);
}

TEST(MathUtilTest, VectorsAndColours) {
    EXPECT_EQ((Vec2{1, 2} + Vec2{3, 4}), (Vec2{4, 6}));
    EXPECT_EQ((Vec2{1, 2} - Vec2{3, 5}), (Vec2{-2, -3}));
    EXPECT_EQ((Vec2{1, -2} * 2), (Vec2{2, -4}));
    EXPECT_EQ((Vec3{1, 2, 3} + Vec3{1, 1, 1}), (Vec3{2, 3, 4}));
    EXPECT_EQ((Vec3{1, 2, 3} - Vec3{1, 1, 1}), (Vec3{0, 1, 2}));
    EXPECT_EQ((0.5f * Vec3{2, 4, 6}), (Vec3{1, 2, 3}));
    EXPECT_NE((Vec3{1, 2, 3}), (Vec3{1, 2, 4}));
    EXPECT_EQ(Color{}, (Color{1, 1, 1, 1}));
    // Differs from the default only in the last component, so equality has to look at all four.
    EXPECT_NE(Color{}, (Color{1, 1, 1, 0}));
}

TEST(CurveTest, LinearIsAStraightLine) {
    AnimationCurve unit = AnimationCurve::linear();
    EXPECT_EQ(unit.evaluate(0.25f), 0.25f);
    for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f}) EXPECT_FLOAT_EQ(unit.evaluate(t), t);

    // The arguments are start time, start value, end time and end value: the slope is -12 / 4 =
    // -3, so one unit after the start the value is 10 - 3 = 7.
    AnimationCurve down = AnimationCurve::linear(2, 10, 6, -2);
    EXPECT_FLOAT_EQ(down.evaluate(3), 7);
    EXPECT_FLOAT_EQ(down.evaluate(5), 1);
    EXPECT_FLOAT_EQ(down.evaluate(5.9f), -1.7f);
}

TEST(CurveTest, HermiteUsesTangentsScaledBySegmentLength) {
    // Flat tangents over 0..1: smoothstep, 3s^2 - 2s^3.
    AnimationCurve smooth({{0, 0}, {1, 1}});
    EXPECT_FLOAT_EQ(smooth.evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(smooth.evaluate(0.5f), 0.5f);

    // Over a segment 2 long the tangents count twice: h10 * 2 * 2 at s = 0.5.
    AnimationCurve out({{0, 0, 0, 2}, {2, 0}});
    // h10 is 0.125 at the midpoint, and 0.125 * 2 * 2 = 0.5. Leaving out the segment length would
    // give 0.25.
    EXPECT_FLOAT_EQ(out.evaluate(1), 0.5f);
    // h11 * 2 * 3 at s = 0.5.
    AnimationCurve in({{0, 0}, {2, 0, 3, 0}});
    EXPECT_FLOAT_EQ(in.evaluate(1), -0.75f);
    // The in tangent of the first key and the out tangent of the last play no part.
    AnimationCurve unused({{0, 0, 50, 0}, {1, 1, 0, -50}});
    EXPECT_FLOAT_EQ(unused.evaluate(0.25f), 0.15625f);
}

TEST(CurveTest, InfiniteTangentHoldsTheValue) {
    // An infinite tangent would turn the Hermite sum into infinity or NaN, so the segment holds
    // its left value until the next key's time is reached.
    AnimationCurve outStep({{0, 1, 0, kInf}, {1, 5}, {2, 7}});
    EXPECT_EQ(outStep.evaluate(0.5f), 1);
    EXPECT_EQ(outStep.evaluate(0.999f), 1);
    EXPECT_EQ(outStep.evaluate(1), 5);
    EXPECT_GT(outStep.evaluate(1.5f), 5);  // the next segment is smooth again

    // The in tangent of the right-hand key can also make a step, whatever its sign, and it is
    // still the left value that is held.
    AnimationCurve inStep({{0, 1}, {1, 5, -kInf, 0}});
    EXPECT_EQ(inStep.evaluate(0.5f), 1);
}

TEST(CurveTest, EdgesAndSorting) {
    EXPECT_EQ(AnimationCurve().evaluate(3), 0);
    EXPECT_TRUE(AnimationCurve().empty());
    EXPECT_EQ(AnimationCurve({{4, 9}}).evaluate(-100), 9);
    EXPECT_EQ(AnimationCurve({{4, 9}}).evaluate(100), 9);

    // The tangents match the slope of 10 between keys, so the sorted curve is a straight line.
    // Outside the keys it holds the end values instead of running on: -1 gives 0, not -10.
    AnimationCurve c({{2, 20, 10, 10}, {0, 0, 10, 10}, {1, 10, 10, 10}});
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.keys()[0].time, 0);
    EXPECT_EQ(c.keys()[2].time, 2);
    EXPECT_EQ(c.evaluate(-1), 0);
    EXPECT_EQ(c.evaluate(3), 20);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 5);
    EXPECT_FLOAT_EQ(c.evaluate(1.5f), 15);
    // NaN compares false with every key time, so a search by comparison alone cannot be relied on
    // to find a segment.
    EXPECT_EQ(c.evaluate(std::numeric_limits<float>::quiet_NaN()), 0);

    c.setKeys({{1, 3}, {0, 1}});
    EXPECT_EQ(c.keys()[0], (Keyframe{0, 1}));
    EXPECT_EQ(AnimationCurve::constant(0, 5, 2.5f).evaluate(3), 2.5f);
}

TEST(CurveTest, JsonRoundTripKeepsSteps) {
    AnimationCurve c({{0, 1, 0, kInf}, {1.5f, -2, -kInf, 0.25f}});
    nlohmann::json j = c;
    // JSON has no number for infinity, so infinite tangents are written as strings.
    EXPECT_EQ(j, nlohmann::json::parse(R"({"keys": [[0, 1, 0, "inf"], [1.5, -2, "-inf", 0.25]]})"));
    EXPECT_EQ(j.get<AnimationCurve>().keys(), c.keys());
}

TEST(CurveTest, JsonShorthands) {
    auto lin = nlohmann::json("linear").get<AnimationCurve>();
    EXPECT_EQ(lin.keys(), AnimationCurve::linear().keys());

    // Left-out tangents become 0, a lone third number is the in tangent, and keys are sorted on
    // loading too.
    auto c = nlohmann::json::parse(R"({"keys": [[1, 4], [0, 2, 0.5]]})").get<AnimationCurve>();
    EXPECT_EQ(c.keys(), (std::vector<Keyframe>{{0, 2, 0.5f, 0}, {1, 4, 0, 0}}));
}

TEST(CurveTest, JsonRejectsBadInput) {
    // Each text is well-formed JSON, so the refusal comes from the curve conversion. Infinity is
    // allowed for tangents but not for a time, and 1e300 fits a double but not a float.
    const char* invalid[] = {
        R"("bogus")",
        R"(42)",
        R"({"keys": 5})",
        R"({"keys": [[0]]})",
        R"({"keys": [[0, 1, 2, 3, 4]]})",
        R"({"keys": [5]})",
        R"({"keys": [[0, "a"]]})",
        R"({"keys": [["inf", 0]]})",
        R"({"keys": [[0, 1, "fast"]]})",
        R"({"keys": [[0, 1, null]]})",
        R"({"keys": [[1e300, 1]]})",
    };
    for (const char* text : invalid) {
        AnimationCurve c;
        EXPECT_THROW(nlohmann::json::parse(text).get_to(c), std::invalid_argument) << text;
    }
    try {
        nlohmann::json::parse(R"({"keys": [[0, 1], [2]]})").get<AnimationCurve>();
        ADD_FAILURE() << "short key accepted";
    } catch (const std::invalid_argument& e) {
        // Keys are counted from 0 in the message, so the short second key is key 1.
        EXPECT_NE(std::string(e.what()).find("key 1"), std::string::npos) << e.what();
    }
    // A missing "keys" member surfaces as the JSON library's own exception, which is not a
    // std::invalid_argument.
    EXPECT_THROW(nlohmann::json::parse("{}").get<AnimationCurve>(), nlohmann::json::out_of_range);
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Out eases mirror the in ones, 1 - in(1 - t): OutCubic at 0.5 is 1 - 0.125 = 0.875.
    // InOutElastic is not simply InElastic at half scale, as that would be negative at 0.25.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuint, 0.5f, 0.96875f},   {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710677f},  {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InBounce, 0.5f, 0.234375f},   {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.011969444f}, {Ease::InOutElastic, 0.75f, 0.98803055f},
        // Close to the end the elastic ones must still swing, not jump to 1.
        {Ease::InElastic, 0.999f, 0.99287469f}, {Ease::OutElastic, 0.999f, 1.00047373f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 2e-6f) << easeName(c.ease) << "(" << c.t << ")";
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        // The ends need exact values, which the bare formulas do not all give: 2^(10t - 10) for
        // InExpo is 1/1024 at 0.
        EXPECT_EQ(applyEase(e, 0.0f), 0.0f) << easeName(e);
        EXPECT_EQ(applyEase(e, 1.0f), 1.0f) << easeName(e);
        EXPECT_EQ(applyEase(e, -0.5f), 0.0f) << easeName(e);
        EXPECT_EQ(applyEase(e, 1.5f), 1.0f) << easeName(e);
    }
}

TEST(EaseTest, BackOvershoots) {
    // Each starts at the far end of the range, so the samples decide the result. InBack dips to
    // about -0.1 near t = 0.42.
    float lowest = 1, highest = 0;
    for (int i = 1; i < 100; ++i) {
        lowest = std::min(lowest, applyEase(Ease::InBack, i / 100.0f));
        highest = std::max(highest, applyEase(Ease::OutBack, i / 100.0f));
    }
    EXPECT_LT(lowest, -0.09f);
    EXPECT_GT(highest, 1.09f);
}

TEST(EaseTest, NamesRoundTrip) {
    std::set<std::string> seen;
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(easeFromName(easeName(e)), e) << easeName(e);
        seen.insert(easeName(e));
    }
    // A name used twice would shrink the set, so this checks both the number of eases and that
    // their names differ.
    EXPECT_EQ(seen.size(), 31u);
    EXPECT_EQ(easeFromName("linear"), Ease::Linear);
    EXPECT_EQ(easeFromName("inOutSine"), Ease::InOutSine);
    EXPECT_EQ(easeFromName("outBounce"), Ease::OutBounce);
    // Lookup is exact: a different case, a trailing space or an empty name gives no ease.
    EXPECT_FALSE(easeFromName("InSine"));
    EXPECT_FALSE(easeFromName("inSine "));
    EXPECT_FALSE(easeFromName(""));
}

}  // namespace
}  // namespace engine
