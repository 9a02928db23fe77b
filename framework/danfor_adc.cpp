/*
 * Downloads the publisher's ad feed and the pictures it names, and reports results through success
 * and failure callbacks, either of which may be empty. For the feed, FetchDanforAdcInfo builds the
 * address with FeedUrl, HTTPReqJson fetches and frames the body, and readWebAdInfo turns it into a
 * record. For pictures, HTTPFetchTexture passes the body to decodePicture. Both paths take their
 * HTTP service from the world's framework context and get their failure texts from failureOf.
 */
#include "framework/danfor_adc.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/http.hpp"
#include "engine/world.hpp"
#include "framework/context.hpp"

namespace com::ombrik::corvanes {

// An empty result means that no server is set, and FetchDanforAdcInfo relies on that. Platform
// "ios", package "app", version 3 and channel "main" give the base followed by
// "/ads/?p=ios&b=app&f=json&v=3&c=main"; a version of 0 or less leaves out "&v=".
std::string DanforAdAdc::FeedUrl(engine::World& world, const std::string& platform, const std::string& packageName,
                                 int version, const std::string& channelName) {
    const std::string& base = framework::context(world).feedUrl();
    if (base.empty()) return "";
    // Trailing slashes are dropped so that a base with or without them gives the same address,
    // with no "//ads" in it.
    std::string url = base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/ads/?p=" + engine::escapeQueryValue(platform) + "&b=" + engine::escapeQueryValue(packageName) + "&f=json";
    if (version > 0) url += "&v=" + std::to_string(version);
    url += "&c=" + engine::escapeQueryValue(channelName);
    return url;
}

namespace {
// The connect limit equals the total limit, so a slow connection can use up the whole time allowed
// for the transfer.
engine::HttpRequest request(const std::string& url, long timeoutMs, size_t cap) {
    engine::HttpRequest req;
    req.url = url;
    req.connectTimeoutMs = timeoutMs;
    req.totalTimeoutMs = timeoutMs;
    req.maxBodyBytes = cap;
    return req;
}
}  // namespace

// Gives an empty text for a success, so callers test succeeded() first. A bad status, such as
// "HTTP status 404", is returned without a log line, while the other listed failures are logged
// here as well.
std::string DanforAdAdc::failureOf(const engine::HttpResponse& r) {
    switch (r.outcome) {
        case engine::HttpOutcome::Finished:
            return r.succeeded() ? "" : "HTTP status " + std::to_string(r.status);
        case engine::HttpOutcome::Error: {
            const std::string m = "Request Finished with Error! " + (r.error.empty() ? "No Exception" : r.error);
            engine::logError(m);
            return m;
        }
        case engine::HttpOutcome::Aborted:
            engine::logWarning("Request Aborted!");
            return "Request Aborted!";
        case engine::HttpOutcome::ConnectionTimedOut:
            engine::logError("Connection Timed Out!");
            return "Connection Timed Out!";
        case engine::HttpOutcome::ProcessingTimedOut:
            engine::logError("Processing the request Timed Out!");
            return "Processing the request Timed Out!";
    }
    return "unknown outcome";
}

void DanforAdAdc::HTTPReqJson(engine::World& world, const std::string& uri,
                              std::function<void(const std::string&)> onSuccess,
                              std::function<void(const std::string&)> onFail) {
    // The callbacks are captured by copy, so the answer does not depend on this call's arguments
    // still existing.
    framework::context(world).http().get(request(uri, kJsonTimeoutMs, kJsonCap), [onSuccess, onFail](const engine::HttpResponse& r) {
        if (!r.succeeded()) {
            const std::string why = failureOf(r);
            if (onFail) onFail(why);
            return;
        }
        // onSuccess receives the framed text and not the raw body: "{}; " arrives as "{}".
        auto text = frameJsonBody(r.body);
        if (!text) {
            if (onFail) onFail("not a valid json");
            return;
        }
        if (onSuccess) onSuccess(*text);
    });
}

void DanforAdAdc::FetchDanforAdcInfo(engine::World& world, const std::string& packageName,
                                     const std::string& channelName, std::function<void(const WebAdInfo&)> onSuccess,
                                     std::function<void(const std::string&)> onFail) {
    auto& ctx = framework::context(world);
    // Only iPhone mode asks for "ios"; Android, desktop and editor all ask for "android".
    const std::string platform = ctx.isIPhone() ? "ios" : "android";
    const std::string url = FeedUrl(world, platform, packageName, 0, channelName);
    if (url.empty()) {
        // No publisher server set (the desktop's default): nothing to ask, and nothing failed.
        engine::logInfo("[FetchAdConfig] no publisher server is set; the defaults stay");
        // Neither callback runs on this path, so a caller must not wait for one of them to arrive.
        return;
    }
    HTTPReqJson(
        world, url,
        [onSuccess, onFail](const std::string& text) {
            WebAdInfo info;
            try {
                info = readWebAdInfo(text);
            } catch (const std::exception& e) {
                // A body that passes the brace test but cannot be read is a failure, not a crash.
                if (onFail) onFail(e.what());
                return;
            }
            // Called outside the try block, so an exception from the callback itself is not
            // reported as an unreadable feed.
            if (onSuccess) onSuccess(info);
        },
        onFail);
}

// On failure returns nullopt with the reason in why; on success why is left alone. Each early
// return must release whatever SDL objects are held at that point.
std::optional<engine::Image> decodePicture(const std::string& bytes, int maxSide, std::string& why) {
    // The stream reads the bytes in place, so they must outlive it. SDL refuses a size of zero, so
    // an empty body ends in the branch below.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return std::nullopt;
    }
    // Both tests put the stream back where it was, so the load starts at the first byte. They also
    // keep out the other formats that SDL_image could decode.
    const bool png = IMG_isPNG(rw), jpg = IMG_isJPG(rw);
    if (!png && !jpg) {
        SDL_RWclose(rw);
        why = "not a PNG or JPEG picture";
        return std::nullopt;
    }
    // The 1 makes SDL_image close the stream, even when decoding fails, so it must not be closed
    // again after this line.
    SDL_Surface* raw = IMG_Load_RW(rw, 1);
    if (!raw) {
        why = std::string("cannot decode the picture: ") + IMG_GetError();
        return std::nullopt;
    }
    // A side equal to maxSide passes and one pixel more is refused.
    if (raw->w <= 0 || raw->h <= 0 || raw->w > maxSide || raw->h > maxSide) {
        why = "picture of " + std::to_string(raw->w) + "x" + std::to_string(raw->h) + " refused";
        SDL_FreeSurface(raw);
        return std::nullopt;
    }
    // On a little-endian machine this packed format lies in memory as R, G, B, A, the order in
    // which the loop below reads the bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!rgba) {
        why = SDL_GetError();
        return std::nullopt;
    }
    engine::Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are pitch bytes apart, which may be more than four times the width, so the row
        // start must come from pitch. Pixel (2, 1) begins at byte pitch + 8.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) img.at(x, y) = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

// parent takes no part in the download; it is carried along so that onSuccess knows which object
// the picture is for.
void DanforAdAdc::HTTPFetchTexture(
    engine::World& world, engine::Ref<engine::GameObject> parent, const std::string& url,
    std::function<void(engine::Ref<engine::GameObject>, std::shared_ptr<engine::Image>)> onSuccess,
    std::function<void(const std::string&)> onFail) {
    framework::context(world).http().get(request(url, kPictureTimeoutMs, kPictureCap), [parent, onSuccess, onFail](const engine::HttpResponse& r) {
        if (!r.succeeded()) {
            const std::string why = failureOf(r);
            if (onFail) onFail(why);
            return;
        }
        std::string why;
        auto img = decodePicture(r.body, kMaxPictureSide, why);
        if (!img) {
            engine::logWarning("[DanforAdAdc] picture refused: ", why);
            if (onFail) onFail(why);
            return;
        }
        // The image is moved into shared ownership, so the callback may keep it after the response
        // is gone.
        if (onSuccess) onSuccess(parent, std::make_shared<engine::Image>(std::move(*img)));
    });
}

// Tells whether the device reports a reachable network; a world without a device service gives
// false.
bool DanforAdAdc::FetchIDFA(engine::World& world) {
    const engine::DeviceInfo* d = world.services().device;
    return d && d->networkReachable();
}

}  // namespace com::ombrik::corvanes
