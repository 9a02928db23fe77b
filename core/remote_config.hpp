#pragma once
// The twelve tuning values of the toxin model and the kidney game. The field
// values are the scene's defaults until the remote-configuration service holds
// values; each value is read with the current one as its default.
#include <functional>
#include <optional>
#include <string>

#include "engine/fields.hpp"
#include "engine/platform/remote_config.hpp"

namespace core {

class remoteConfigScript : public engine::Component {
public:
    using Origin = engine::RemoteConfigService::Origin;

    float toxinNeedSecond = 600;  // seconds
    int needBoostCount = 3;
    int boostBlockLength = 60;
    float oneBlockBreakTime = 1;  // seconds
    float maxDeadTime = 72;       // hours
    float minDeadTime = 24;       // hours
    float weakerPoint = 0.7f;     // fraction of the maximum toxin
    float placeMagnification = 1;
    float adCycleTime = 120;  // seconds
    float adCycleTimeLimitHigh = 300;
    float adCycleTimeLimitLow = 60;
    float adCycleChangeValue = 10;

    // Called after fresh remote values were applied.
    std::function<void()> onRemoteComplete;

    static void fields(engine::Fields& f);

    // Registers the completion handler, starts a fetch and applies what the service holds.
    void awake() override;

    // Takes the service's values, each with the current value as its default. A set that would
    // break the toxin model or the ad cycle is refused whole; false then.
    bool reload();
    int intGet(const std::string& key, int defaultValue) const;
    float floatGet(const std::string& key, float defaultValue) const;
    void ApplyRemoteSettings(Origin origin);

    // Why the game would refuse this whole set (each missing key keeping its current value), or nullopt.
    std::optional<std::string> refusalOf(const engine::RemoteConfigService::Values& values);

private:
    engine::RemoteConfigService* service() const;
    // Takes each value the lookups give (the current one as default); a set badKey refuses is put
    // back and its key returned. With keep false the set is put back either way.
    std::optional<std::string> take(const std::function<float(const char*, float)>& floatOf,
                                    const std::function<int(const char*, int)>& intOf, bool keep);
    // The key of the first value the set cannot be used with, if any.
    std::optional<std::string> badKey() const;
};

}  // namespace core
