#pragma once
// Native sharing: a screenshot or a picture written as a JPEG under the persistent data
// directory, then the share dialog with the text and the picture's path.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/image.hpp"
#include "framework/singleton.hpp"

namespace com::ombrik::corvanes {

// JPEG at the given quality; false (logged) on failure.
bool writeJpeg(const engine::Image& image, const std::filesystem::path& file, int quality = 75);
// What the player sees now (the frame with its UI), or an empty picture headless without a renderer.
engine::Image captureScreen(engine::World& world);

class CorvanesNativeShare : public SingletonMono<CorvanesNativeShare> {
public:
    static constexpr const char* kClassName = "CorvanesNativeShare";
    static std::filesystem::path ShareDirectory(engine::World& world);

    void Share(const std::string& title, const std::string& desc, const std::string& url, const std::string& imagePath);
    void ShareScreenShot(const std::string& title, const std::string& desc, const std::string& url);
    void ShareTexture(const std::string& title, const std::string& desc, const std::string& url,
                      std::shared_ptr<const engine::Image> texture);

private:
    engine::Routine shareCoro(std::filesystem::path dir, std::string title, std::string desc, std::string url,
                              std::shared_ptr<const engine::Image> texture);
};

}  // namespace com::ombrik::corvanes
