#pragma once
// The framework's test panel: buttons that try its services one by one and a text area
// that collects their results. Lives in a test scene of its own.
#include <filesystem>
#include <string>

#include "engine/ui/ui.hpp"

namespace Game::Managers {

class PurchaseExample : public engine::Component {
public:
    engine::Ref<engine::UiButton> showInstButton, showVideoAdButton, shareButton, deletePrefsButton;
    engine::Ref<engine::UiText> outputMsgWindow;

    void start() override;
    void InitComponents();
    void InitAllSystem();
    void OnShowVideoAdButton_Clicked();
    void OnShowInstButton_Clicked();
    void OnShareButton_Clicked();
    void RemoveAllPlayerPrefs();
    static void ShowDanforAd(engine::World& world);
    void ShowDanforAdButton() { ShowDanforAd(world()); }
    void RateApp();
    static std::string GetScreenShotPath(engine::World& world, const std::string& name);
    void ClearOutput();
    void LogOutput(const std::string& s);
    const engine::MessageTable* messages() const override;

private:
    engine::Routine shareScreenshot(std::filesystem::path folder);
};

// A component with no fields and no behaviour.
class LocalPositionPrinter : public engine::Component {};

}  // namespace Game::Managers
