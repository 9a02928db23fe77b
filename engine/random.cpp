#include "engine/random.hpp"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

std::unique_ptr<RandomSource> randomlySeeded() {
    std::random_device rd;
    uint64_t seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    return std::make_unique<SeededRandom>(seed);
}

std::unique_ptr<RandomSource>& current() {
    static std::unique_ptr<RandomSource> source = randomlySeeded();
    return source;
}

}  // namespace

int SeededRandom::rangeInt(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Drop the few lowest outputs that would make some values more likely:
    // what is left is a whole number of copies of the range.
    uint64_t reject = (0 - span) % span;
    uint64_t x;
    do x = engine_();
    while (x < reject);
    return static_cast<int>(min + static_cast<int64_t>(x % span));
}

float SeededRandom::rangeFloat(float min, float maxInclusive) {
    if (!(maxInclusive > min)) return min;
    // 24 bits, divided by 2^24 - 1, reach both 0 and 1 exactly.
    float u = static_cast<float>(engine_() >> 40) / 16777215.0f;
    return std::clamp(min + (maxInclusive - min) * u, min, maxInclusive);
}

RandomSource& random() { return *current(); }

std::unique_ptr<RandomSource> setRandom(std::unique_ptr<RandomSource> source) {
    if (!source) source = randomlySeeded();
    return std::exchange(current(), std::move(source));
}

}  // namespace engine
