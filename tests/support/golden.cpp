/*
 * Compares a rendered image with a stored PNG and fails the running test on a missing file, a
 * different size or differing pixels.
 */
#include "tests/support/golden.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

void expectMatchesGolden(const engine::Image& shot, const std::string& relative) {
    const std::filesystem::path golden = std::filesystem::path(FARM_DATA_DIR).parent_path() / relative;
    if (const char* u = std::getenv("FARM_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(engine::writePng(shot, golden));
    }
    const auto kept = engine::readPng(golden);
    ASSERT_TRUE(kept) << golden << " missing; run with FARM_UPDATE_GOLDEN=1";
    // Sizes are compared first, and a mismatch returns here, because the loop below indexes both
    // pictures with one i.
    ASSERT_EQ(kept->width, shot.width);
    ASSERT_EQ(kept->height, shot.height);
    size_t differ = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i) differ += !(shot.pixels[i] == kept->pixels[i]);
    EXPECT_EQ(differ, 0u) << "pixels differ from " << golden;
}

}  // namespace testing_support
