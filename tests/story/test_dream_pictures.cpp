// Each dream as the night shows it, kept as a picture: one seed, one moment
// of the dream, the same pixels every run.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/platform.hpp"
#include "engine/render/render_system.hpp"
#include "tests/story/story_farm.hpp"
#include "tests/support/golden.hpp"

namespace story {
namespace {

class DreamPicture : public ::testing::TestWithParam<int> {};

TEST_P(DreamPicture, TheNightOfTheDayCountLooksAsKept) {
    const int days = GetParam();
    const engine::DateTime now = engine::DateTime::make(2027, 3, 10, 23, 30, 0);
    story_test::StoryFarm story("dream-picture-" + std::to_string(days), now, [&](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addDays(-days).addHours(-1));
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    story.play(45, 0.05);
    ASSERT_TRUE(story.object("dream_" + std::to_string(days))->activeSelf());
    testing_support::expectMatchesGolden(story.farm.platform->renderer->screen(),
                                         "tests/story/golden/dream_" + std::to_string(days) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Days, DreamPicture, ::testing::Range(0, 6));

}  // namespace
}  // namespace story
