/*
 * Saves a picture as a JPEG under the persistent data directory and passes its path, with the
 * texts, to CVCoreUtils::SocialShare. ShareTexture and ShareScreenShot both start shareCoro, which
 * uses the given texture or captures the screen, and calls Share once the file is written.
 */
#include "framework/share.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.hpp"
#include "engine/render/render_system.hpp"
#include "framework/utils.hpp"

namespace com::ombrik::corvanes {

namespace fs = std::filesystem;

bool writeJpeg(const engine::Image& image, const fs::path& file, int quality) {
    if (image.width <= 0 || image.height <= 0) {
        engine::logError("cannot write ", file.string(), ": an empty picture");
        return false;
    }
    // The surface borrows the pixels without copying them, so image must stay alive until
    // SDL_FreeSurface, which doesn't free them. The const_cast only satisfies SDL's signature. A
    // row is width * 4 bytes: 400 for a width of 100.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<engine::Rgba*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        engine::logError("cannot write ", file.string(), ": ", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SaveJPG(s, file.string().c_str(), quality) == 0;
    SDL_FreeSurface(s);
    if (!ok) engine::logError("cannot write ", file.string(), ": ", IMG_GetError());
    return ok;
}

engine::Image captureScreen(engine::World& world) {
    if (const engine::RenderSystem* r = world.services().renderer) return r->screen();
    return {};
}

fs::path CorvanesNativeShare::ShareDirectory(engine::World& world) {
    return framework::context(world).persistentDir() / "datas";
}

void CorvanesNativeShare::Share(const std::string& title, const std::string& desc, const std::string& url,
                                const std::string& imagePath) {
    if (framework::context(world()).isEditor()) return;
    CVCoreUtils::SocialShare(world(), title, desc, url, imagePath);
}

void CorvanesNativeShare::ShareScreenShot(const std::string& title, const std::string& desc, const std::string& url) {
    startRoutine(shareCoro(ShareDirectory(world()), title, desc, url, nullptr), "shareCoro");
}

void CorvanesNativeShare::ShareTexture(const std::string& title, const std::string& desc, const std::string& url,
                                       std::shared_ptr<const engine::Image> texture) {
    if (!texture) {
        ShareScreenShot(title, desc, url);
        return;
    }
    startRoutine(shareCoro(ShareDirectory(world()), title, desc, url, std::move(texture)), "shareCoro");
}

// Parameters are taken by value because the coroutine goes on after its caller has returned; the
// shared_ptr keeps the texture alive meanwhile.
engine::Routine CorvanesNativeShare::shareCoro(fs::path dir, std::string title, std::string desc, std::string url,
                                               std::shared_ptr<const engine::Image> texture) {
    if (!fs::exists(dir)) {
        engine::logInfo("create temp screenshot directory");
        fs::create_directories(dir);
    }
    // Waiting for the end of the frame lets captureScreen read a finished picture.
    co_await engine::endOfFrame();
    // The name is fixed, so each share overwrites the previous picture.
    const fs::path file = dir / "screencapture.jpg";
    // When the write fails, writeJpeg has already logged the reason and nothing is shared.
    if (!writeJpeg(texture ? *texture : captureScreen(world()), file)) co_return;
    co_await engine::endOfFrame();
    co_await engine::seconds(0.2);
    Instance(world())->Share(title, desc, url, file.string());
}

}  // namespace com::ombrik::corvanes
