/*
 * Holds named numbers for the game and refreshes them from a local file or over HTTP. In both
 * backends fetch() only starts the work or stores its result; the frame hook's poll() later checks
 * the result with the validator, swaps it into values_ and calls the completion handler. values_
 * is replaced as a whole, so a failed or refused answer leaves the held set untouched. The HTTP
 * backend also saves accepted answers to a cache file and loads it at the next start.
 */
#include "engine/platform/remote_config.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/json_file.hpp"
#include "engine/log.hpp"
#include "engine/platform/http.hpp"
#include "engine/world.hpp"

namespace engine {

// ---- the common part --------------------------------------------------------

std::optional<double> RemoteConfigService::number(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

int RemoteConfigService::intOf(const Values& values, const std::string& key, int def) {
    auto it = values.find(key);
    if (it == values.end()) return def;
    const double v = it->second;
    // Refuses rather than rounds: 3.0 gives 3, while 2.5 and 3e9 give def. NaN fails the first
    // test because it is unequal to itself, and infinity fails a range test, so the cast below
    // stays within int.
    if (v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(v);
}

float RemoteConfigService::floatOf(const Values& values, const std::string& key, float def) {
    auto it = values.find(key);
    // Unlike intOf, no value is refused; a double is narrowed to the nearest float precision.
    return it == values.end() ? def : static_cast<float>(it->second);
}

int RemoteConfigService::getInt(const std::string& key, int def) const { return intOf(values_, key, def); }

float RemoteConfigService::getFloat(const std::string& key, float def) const { return floatOf(values_, key, def); }

bool RemoteConfigService::accepted(const Values& values, const std::string& from) const {
    // Without a validator every parsed set is accepted.
    if (!validator_) return true;
    // The validator sees the whole set, so it can compare values with each other. Callers must ask
    // before they assign to values_.
    const std::optional<std::string> refusal = validator_(values);
    if (refusal) logWarning("remote config: refused the values from ", from, " (", *refusal, "); keeping the held ones");
    return !refusal;
}

std::optional<RemoteConfigService::Values> RemoteConfigService::parseValues(const std::string& text,
                                                                           std::string& error) {
    const std::optional<nlohmann::json> parsed = parseJson(text, error);
    if (!parsed) return std::nullopt;
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) {
        error = "expected an object of numbers, got " + std::string(j.type_name());
        return std::nullopt;
    }
    Values out;
    for (const auto& [key, value] : j.items()) {
        // One bad entry refuses the whole text: {"a": 1, "b": true} gives nullopt, not a set
        // holding only a. Booleans and numeric strings do not count as numbers here.
        if (!value.is_number() || !std::isfinite(value.get<double>())) {
            error = "\"" + key + "\" is not a number";
            return std::nullopt;
        }
        out[key] = value.get<double>();
    }
    // An empty object is a valid answer and gives an empty set, after which every lookup returns
    // its default.
    return out;
}

void RemoteConfigService::complete(Origin origin) {
    // Without a handler the completion is dropped, not kept for one set later; the values are
    // already in place by then.
    if (!onComplete_) return;
    auto handler = onComplete_;  // the handler may replace itself
    handler(origin);
}

namespace {

// Tells an unreadable file (nullopt) from an empty one (an empty string).
std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace

// ---- local file -------------------------------------------------------------

LocalFileRemoteConfig::LocalFileRemoteConfig(World& world, std::filesystem::path file)
    : world_(world), file_(std::move(file)) {
    hook_ = world_.addFrameHook(FramePhase::PlatformEvents, [this] { poll(); });
}

LocalFileRemoteConfig::~LocalFileRemoteConfig() { world_.removeFrameHook(hook_); }

void LocalFileRemoteConfig::fetch(const nlohmann::json&, const nlohmann::json&) {
    // Set before the read, so a missing file is also reported by the next poll. A second fetch
    // before that poll replaces the pending result, and the two share one completion.
    fetching_ = true;
    pending_.reset();
    auto text = readFile(file_);
    if (!text) {
        logError("remote config: cannot read ", file_.string());
        return;
    }
    std::string error;
    pending_ = parseValues(*text, error);
    if (!pending_) logError("remote config: ", file_.string(), ": ", error);
}

void LocalFileRemoteConfig::poll() {
    if (!fetching_) return;
    // Cleared before the handler runs, so a fetch made from inside the handler is not lost.
    fetching_ = false;
    // An empty pending_ means that reading or parsing failed in fetch(), where the reason was
    // logged.
    if (!pending_ || !accepted(*pending_, file_.string())) {
        pending_.reset();
        complete(Origin::Failed);
        return;
    }
    values_ = std::move(*pending_);
    pending_.reset();
    complete(Origin::Default);
}

// ---- HTTP -------------------------------------------------------------------

HttpRemoteConfig::HttpRemoteConfig(World& world, std::string address, const std::filesystem::path& saveDir)
    : world_(world), address_(std::move(address)), http_(std::make_unique<CurlHttpClient>(world)) {
    if (!saveDir.empty()) {
        cacheFile_ = saveDir / kCacheFileName;
        // A missing cache is normal on a first start and passes silently; one that does not parse
        // is logged, and values_ stays empty.
        if (auto text = readFile(cacheFile_)) {
            std::string error;
            if (auto cached = parseValues(*text, error)) {
                values_ = std::move(*cached);
                hasCache_ = true;
            } else {
                logWarning("remote config: ignoring the cache ", cacheFile_.string(), ": ", error);
            }
        }
    }
    // Added after the client's hook, which the initialiser list has already registered, so the
    // answer can be stored before this poll looks for it.
    hook_ = world_.addFrameHook(FramePhase::PlatformEvents, [this] { poll(); });
}

HttpRemoteConfig::~HttpRemoteConfig() {
    world_.removeFrameHook(hook_);
    http_.reset();  // cancels a running request; its answer is never delivered
}

void HttpRemoteConfig::fetch(const nlohmann::json&, const nlohmann::json&) {
    // Each fetch gets its own Cached completion, but overlapping fetches share one request: two in
    // a row report Cached twice and then Remote or Failed once. The flag is also set by a cache
    // written in this run, so later fetches report Cached as well.
    if (hasCache_) queued_.push_back(Origin::Cached);
    if (inFlight_) return;  // the running request answers this fetch too
    inFlight_ = true;
    HttpRequest req;
    // An address that already has a query gets "&userId=", any other gets "?userId=". The id is
    // escaped, so "a&b" is sent as a%26b and cannot start another parameter.
    req.url = address_ + (address_.find('?') == std::string::npos ? "?" : "&") + "userId=" + escapeQueryValue(userId());
    req.connectTimeoutMs = kConnectTimeoutMs;
    req.totalTimeoutMs = kTotalTimeoutMs;
    req.maxBodyBytes = kMaxAnswerBytes;
    // Runs inside the client's poll and only stores the result, leaving the validator and handlers
    // to this service's own poll. Just status 200 is taken, which is narrower than
    // HttpResponse::succeeded().
    http_->get(req, [this](const HttpResponse& r) {
        answered_ = true;
        answer_.reset();
        failure_.clear();
        if (r.outcome != HttpOutcome::Finished)
            failure_ = r.error;
        else if (r.status != 200)
            failure_ = "HTTP status " + std::to_string(r.status);
        else if (!(answer_ = parseValues(r.body, failure_)))
            failure_ = "bad answer: " + failure_;
    });
}

void HttpRemoteConfig::poll() {
    std::vector<Origin> queued;
    queued.swap(queued_);  // a handler may fetch again
    // Cached goes out before the network answer, even when both are ready in the same frame.
    for (Origin o : queued) complete(o);
    if (!inFlight_ || !answered_) return;
    answered_ = false;
    // Both flags are reset and the answer moved to a local before any handler runs, so a handler
    // that calls fetch() starts a new request.
    inFlight_ = false;
    std::optional<Values> answer = std::move(answer_);
    answer_.reset();
    if (!answer) {
        logWarning("remote config: fetch from ", address_, " failed: ", failure_);
        complete(Origin::Failed);
        return;
    }
    // Only an answer the game takes replaces the good one in the cache.
    if (!accepted(*answer, address_)) {
        complete(Origin::Failed);
        return;
    }
    // The values are in place before the handler is told, so it reads the new ones. A cache that
    // cannot be written does not turn the fetch into a failure.
    values_ = std::move(*answer);
    writeCache(values_);
    complete(Origin::Remote);
}

void HttpRemoteConfig::writeCache(const Values& values) {
    if (cacheFile_.empty()) return;
    std::error_code ec;
    // The error is not tested here: without the directory, opening the temporary file fails and is
    // logged below.
    std::filesystem::create_directories(cacheFile_.parent_path(), ec);
    const std::filesystem::path tmp = cacheFile_.string() + ".tmp";
    {
        // The inner block closes the stream, so its buffered text reaches the file before the
        // rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << nlohmann::json(values).dump();
        if (!out) {
            logWarning("remote config: cannot write the cache ", tmp.string());
            return;
        }
    }
    std::filesystem::rename(tmp, cacheFile_, ec);  // a whole file or the old one, never half
    if (ec) {
        logWarning("remote config: cannot write the cache ", cacheFile_.string(), ": ", ec.message());
        return;
    }
    hasCache_ = true;
}

std::unique_ptr<RemoteConfigService> makeRemoteConfig(World& world, const std::string& address,
                                                      const std::filesystem::path& localFile,
                                                      const std::filesystem::path& saveDir) {
    // The local backend keeps no cache, so saveDir plays no part here.
    if (address.empty()) return std::make_unique<LocalFileRemoteConfig>(world, localFile);
    logInfo("remote config from ", address);
    return std::make_unique<HttpRemoteConfig>(world, address, saveDir);
}

}  // namespace engine
