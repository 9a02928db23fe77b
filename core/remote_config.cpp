/*
 * Keeps the tuning fields in step with the remote configuration service, taking a set of values
 * whole or not at all. Two tables tie each key to its field and drive the scene fields, the
 * lookups and the rollback alike. awake hooks this component to the service and starts the fetch;
 * the service's validator then comes in through refusalOf and its completion through
 * ApplyRemoteSettings. Both paths, like reload, go through take, which writes the fields, asks
 * badKey and restores them if needed.
 */
#include "core/remote_config.hpp"

#include <array>
#include <cmath>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace core {

namespace {

struct FloatKey {
    const char* key;
    float remoteConfigScript::*field;
};
struct IntKey {
    const char* key;
    int remoteConfigScript::*field;
};

// The size must grow with the rows: one too large leaves entries with a null key and a null member
// pointer, which every loop over the table would use.
constexpr std::array<FloatKey, 10> kFloats{{
    {"toxinNeedSecond", &remoteConfigScript::toxinNeedSecond},
    {"oneBlockBreakTime", &remoteConfigScript::oneBlockBreakTime},
    {"maxDeadTime", &remoteConfigScript::maxDeadTime},
    {"minDeadTime", &remoteConfigScript::minDeadTime},
    {"weakerPoint", &remoteConfigScript::weakerPoint},
    {"placeMagnification", &remoteConfigScript::placeMagnification},
    {"adCycleTime", &remoteConfigScript::adCycleTime},
    {"adCycleTimeLimitHigh", &remoteConfigScript::adCycleTimeLimitHigh},
    {"adCycleTimeLimitLow", &remoteConfigScript::adCycleTimeLimitLow},
    {"adCycleChangeValue", &remoteConfigScript::adCycleChangeValue},
}};
constexpr std::array<IntKey, 2> kInts{{
    {"needBoostCount", &remoteConfigScript::needBoostCount},
    {"boostBlockLength", &remoteConfigScript::boostBlockLength},
}};

}  // namespace

void remoteConfigScript::fields(engine::Fields& f) {
    // Scene data and the service share these key strings, so renaming one in the table changes
    // both.
    for (const auto& k : kFloats) f.add(k.key, k.field);
    for (const auto& k : kInts) f.add(k.key, k.field);
}

engine::RemoteConfigService* remoteConfigScript::service() const { return world().services().remoteConfig; }

void remoteConfigScript::awake() {
    if (engine::RemoteConfigService* s = service()) {
        // Both callbacks are set before the fetch so that an answer finds them in place. They hold
        // a Ref and not a bare this, because the service may call them after the component is
        // gone.
        s->setOnFetchComplete([self = engine::Ref<remoteConfigScript>(this)](Origin origin) {
            if (remoteConfigScript* c = self.get()) c->ApplyRemoteSettings(origin);
        });
        // A refused answer must not overwrite the last good one in the cache.
        s->setValidator([self = engine::Ref<remoteConfigScript>(this)](const engine::RemoteConfigService::Values& v) {
            remoteConfigScript* c = self.get();
            // With the component gone there is nothing to check against, so no refusal is
            // reported.
            return c ? c->refusalOf(v) : std::nullopt;
        });
        s->setUserId("some-user-id");
        s->fetch(engine::json::object(), engine::json::object());
    }
    // Runs without a service too: each lookup then returns the current value, and the scene's own
    // values still pass through badKey.
    reload();
}

int remoteConfigScript::intGet(const std::string& key, int defaultValue) const {
    const engine::RemoteConfigService* s = service();
    return s ? s->getInt(key, defaultValue) : defaultValue;
}

float remoteConfigScript::floatGet(const std::string& key, float defaultValue) const {
    const engine::RemoteConfigService* s = service();
    return s ? s->getFloat(key, defaultValue) : defaultValue;
}

std::optional<std::string> remoteConfigScript::badKey() const {
    // Non-finite floats are ruled out first, so the comparisons below never meet a NaN.
    for (const auto& k : kFloats)
        if (!std::isfinite(this->*k.field)) return k.key;
    if (!(minDeadTime > 0)) return "minDeadTime";
    // Equal times are refused as well, and the key named is maxDeadTime even if minDeadTime was
    // the value that changed.
    if (!(maxDeadTime > minDeadTime)) return "maxDeadTime";
    // The divisor of the toxin removed per block, in the same float arithmetic it is used in.
    const float blocks = toxinNeedSecond + oneBlockBreakTime * boostBlockLength * needBoostCount;
    // The initial values give 600 + 1 x 60 x 3 = 780. Finite fields can still overflow in the
    // product or the sum, hence the second finite test.
    if (!(std::isfinite(blocks) && blocks > 0))
        return "toxinNeedSecond + oneBlockBreakTime x boostBlockLength x needBoostCount";
    // Equal limits are accepted here.
    if (adCycleTimeLimitLow > adCycleTimeLimitHigh) return "adCycleTimeLimitLow";
    return std::nullopt;
}

std::optional<std::string> remoteConfigScript::take(const std::function<float(const char*, float)>& floatOf,
                                                    const std::function<int(const char*, int)>& intOf, bool keep) {
    // badKey reads the fields and compares them with each other, so the whole set has to be
    // written before it can be judged. These copies undo that: from 24 and 72, a set with only
    // minDeadTime 80 fails on maxDeadTime, and minDeadTime returns to 24.
    std::array<float, kFloats.size()> oldFloats;
    std::array<int, kInts.size()> oldInts;
    for (size_t i = 0; i < kFloats.size(); ++i) oldFloats[i] = this->*kFloats[i].field;
    for (size_t i = 0; i < kInts.size(); ++i) oldInts[i] = this->*kInts[i].field;

    for (const auto& k : kFloats) this->*k.field = floatOf(k.key, this->*k.field);
    for (const auto& k : kInts) this->*k.field = intOf(k.key, this->*k.field);

    std::optional<std::string> bad = badKey();
    if (bad || !keep) {
        for (size_t i = 0; i < kFloats.size(); ++i) this->*kFloats[i].field = oldFloats[i];
        for (size_t i = 0; i < kInts.size(); ++i) this->*kInts[i].field = oldInts[i];
    }
    return bad;
}

std::optional<std::string> remoteConfigScript::refusalOf(const engine::RemoteConfigService::Values& values) {
    using S = engine::RemoteConfigService;
    // The fields hold the candidate values only while take runs; keep false restores them even
    // when the set is good.
    auto bad = take([&](const char* key, float def) { return S::floatOf(values, key, def); },
                    [&](const char* key, int def) { return S::intOf(values, key, def); }, false);
    if (bad) return "bad value of " + *bad;
    return std::nullopt;
}

bool remoteConfigScript::reload() {
    if (auto bad = take([this](const char* key, float def) { return floatGet(key, def); },
                        [this](const char* key, int def) { return intGet(key, def); }, true)) {
        engine::logError("remote config: bad value of ", *bad, "; keeping the previous values");
        return false;
    }
    engine::logInfo("remote config values reloaded");
    return true;
}

void remoteConfigScript::ApplyRemoteSettings(Origin origin) {
    switch (origin) {
        case Origin::Remote:
            engine::logInfo("remote config: new values from the server");
            // The callback needs both an accepted set and a handler; a refused set leaves the old
            // values and calls nothing.
            if (reload() && onRemoteComplete) onRemoteComplete();
            break;
        case Origin::Cached:
            engine::logInfo("remote config: no new values yet; using the cached ones");
            reload();
            break;
        case Origin::Default:
            engine::logInfo("remote config: using the default values");
            reload();
            break;
        // The fields stay as they are, with no reload.
        case Origin::Failed:
            break;
    }
}

}  // namespace core
