#pragma once
// The one source of randomness for game code. Tests and replays swap in a
// seeded or fixed source instead of each system owning its own generator.
#include <cstdint>
#include <memory>
#include <random>

namespace engine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // min..maxExclusive-1; min when maxExclusive <= min.
    virtual int rangeInt(int min, int maxExclusive) = 0;
    // min..maxInclusive, both ends possible; min when maxInclusive <= min.
    virtual float rangeFloat(float min, float maxInclusive) = 0;
};

// The same seed gives the same draws on every run and platform: the mapping
// from generator output to a range is ours, not the standard library's.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed) : engine_(seed) {}
    int rangeInt(int min, int maxExclusive) override;
    float rangeFloat(float min, float maxInclusive) override;

private:
    std::mt19937_64 engine_;
};

// Always the bottom of the range (worst luck / first choice in tests).
class LowestRandom : public RandomSource {
public:
    int rangeInt(int min, int) override { return min; }
    float rangeFloat(float min, float) override { return min; }
};

// Always the top of the range.
class HighestRandom : public RandomSource {
public:
    int rangeInt(int min, int maxExclusive) override { return maxExclusive > min ? maxExclusive - 1 : min; }
    float rangeFloat(float min, float maxInclusive) override { return maxInclusive > min ? maxInclusive : min; }
};

// The process-wide source; starts as a SeededRandom with a random seed.
RandomSource& random();
// Installs a new source (null means a fresh randomly seeded one) and hands
// back the previous.
std::unique_ptr<RandomSource> setRandom(std::unique_ptr<RandomSource> source);

// Installs a source for one scope and puts the previous one back after.
class ScopedRandom {
public:
    explicit ScopedRandom(std::unique_ptr<RandomSource> source) : previous_(setRandom(std::move(source))) {}
    ~ScopedRandom() { setRandom(std::move(previous_)); }
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;

private:
    std::unique_ptr<RandomSource> previous_;
};

}  // namespace engine
