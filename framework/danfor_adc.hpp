#pragma once
// The client of the publisher's feed: feed addresses, the JSON request, the picture
// request. Outcomes arrive on the main thread from the HTTP service's poll.
#include <functional>
#include <memory>
#include <string>

#include "engine/object.hpp"
#include "engine/render/image.hpp"
#include "framework/codec/feed.hpp"

namespace engine {
class World;
class GameObject;
struct HttpResponse;
}  // namespace engine

namespace com::ombrik::corvanes {

class DanforAdAdc {
public:
    static constexpr long kJsonTimeoutMs = 2000;
    static constexpr long kPictureTimeoutMs = 10000;
    static constexpr size_t kJsonCap = 256 * 1024;
    static constexpr size_t kPictureCap = 4 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 4096;

    // "<feed>/ads/?p=..&b=..&f=json[&v=..]&c=.." with escaped values; version 0 leaves v out.
    static std::string FeedUrl(engine::World& world, const std::string& platform, const std::string& packageName,
                               int version, const std::string& channelName);

    static void FetchDanforAdcInfo(engine::World& world, const std::string& packageName,
                                   const std::string& channelName, std::function<void(const WebAdInfo&)> onSuccess,
                                   std::function<void(const std::string&)> onFail);
    static void HTTPReqJson(engine::World& world, const std::string& uri, std::function<void(const std::string&)> onSuccess,
                            std::function<void(const std::string&)> onFail);
    // The picture decoded (PNG or JPEG, at most 4096 a side) or onFail.
    static void HTTPFetchTexture(engine::World& world, engine::Ref<engine::GameObject> parent, const std::string& url,
                                 std::function<void(engine::Ref<engine::GameObject>, std::shared_ptr<engine::Image>)> onSuccess,
                                 std::function<void(const std::string&)> onFail);
    static bool FetchIDFA(engine::World& world);

    // The failure text of an outcome other than a good answer (logged as the Parts say); empty for one.
    static std::string failureOf(const engine::HttpResponse& r);
};

// Decodes PNG or JPEG bytes; nullopt (with the reason) for anything else, a truncated file,
// an empty picture or one over maxSide.
std::optional<engine::Image> decodePicture(const std::string& bytes, int maxSide, std::string& why);

}  // namespace com::ombrik::corvanes
