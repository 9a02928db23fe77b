#pragma once
// What the game may ask of the device: its language and whether a network is there.
#include <functional>
#include <string>

namespace engine {

class DeviceInfo {
public:
    // Lower-case language code ("ja", "ko", "zh", "en", ...): the override when set,
    // else the system's first preferred locale (SDL), else "en".
    std::string language() const;
    void setLanguageOverride(std::string code) { languageOverride_ = std::move(code); }
    // For Chinese the region tells traditional from simplified ("TW", "HK", ...), "" when unknown.
    std::string region() const;

    // Reachability is a setting on the desktop (off unless turned on); tests inject a probe.
    bool networkReachable() const { return reachability_ ? reachability_() : networkSetting_; }
    void setNetworkSetting(bool on) { networkSetting_ = on; }
    void setReachabilityProbe(std::function<bool()> probe) { reachability_ = std::move(probe); }

private:
    std::string languageOverride_;
    bool networkSetting_ = false;
    std::function<bool()> reachability_;
};

}  // namespace engine
