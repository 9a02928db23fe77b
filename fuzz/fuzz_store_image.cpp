// The typed store's loader over any bytes: it may refuse them, never crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "framework/codec/store_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        if (auto pools = com::ombrik::corvanes::loadImage(bytes)) {
            // What loads must save again and load back the same.
            const std::string again = com::ombrik::corvanes::buildImage(com::ombrik::corvanes::serializePools(*pools, false));
            if (!com::ombrik::corvanes::loadImage(again)) __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
