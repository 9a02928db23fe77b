// The feed's readers over any downloaded text: they may refuse it, never crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "framework/codec/feed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    using namespace com::ombrik::corvanes;
    if (auto text = frameJsonBody(body)) {
        try {
            (void)parseFeedJson(*text);
        } catch (const std::exception&) {
        }
    }
    if (size < 4096) (void)parseFeedHtml(body, "https://feed.example/");
    return 0;
}
