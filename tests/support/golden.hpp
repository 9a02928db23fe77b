#pragma once
// Kept pictures: a headless frame compared pixel for pixel with a PNG under
// tests/. FARM_UPDATE_GOLDEN=1 writes the picture anew (look at it before
// committing it).
#include <string>

#include "engine/render/image.hpp"

namespace testing_support {

// relative: the picture's path under the source tree, e.g. "tests/core/golden/farm_10h.png".
void expectMatchesGolden(const engine::Image& shot, const std::string& relative);

}  // namespace testing_support
