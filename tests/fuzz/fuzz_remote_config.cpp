// A remote tuning answer (and data/remote_config.json).
#include <string>

#include "engine/platform/remote_config.hpp"
#include "tests/fuzz/fuzz_support.hpp"

// The input is copied into an owned string before parsing; the values and the error are then
// ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::string error;
    engine::RemoteConfigService::parseValues(std::string(fuzz::text(data, size)), error);
    return 0;
}
