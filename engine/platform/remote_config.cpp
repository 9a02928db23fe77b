#include "engine/platform/remote_config.hpp"

#include <curl/curl.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/json_file.hpp"
#include "engine/log.hpp"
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
    if (v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(v);
}

float RemoteConfigService::floatOf(const Values& values, const std::string& key, float def) {
    auto it = values.find(key);
    return it == values.end() ? def : static_cast<float>(it->second);
}

int RemoteConfigService::getInt(const std::string& key, int def) const { return intOf(values_, key, def); }

float RemoteConfigService::getFloat(const std::string& key, float def) const { return floatOf(values_, key, def); }

bool RemoteConfigService::accepted(const Values& values, const std::string& from) const {
    if (!validator_) return true;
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
        if (!value.is_number() || !std::isfinite(value.get<double>())) {
            error = "\"" + key + "\" is not a number";
            return std::nullopt;
        }
        out[key] = value.get<double>();
    }
    return out;
}

void RemoteConfigService::complete(Origin origin) {
    if (!onComplete_) return;
    auto handler = onComplete_;  // the handler may replace itself
    handler(origin);
}

namespace {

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
    fetching_ = false;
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

namespace {

struct Body {
    std::string text;
    bool tooBig = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (body->text.size() + n > HttpRemoteConfig::kMaxAnswerBytes) {
        body->tooBig = true;
        return 0;  // ends the transfer
    }
    body->text.append(data, n);
    return n;
}

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(World& world, std::string address, const std::filesystem::path& saveDir)
    : world_(world), address_(std::move(address)) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!saveDir.empty()) {
        cacheFile_ = saveDir / kCacheFileName;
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
    hook_ = world_.addFrameHook(FramePhase::PlatformEvents, [this] { poll(); });
}

HttpRemoteConfig::~HttpRemoteConfig() {
    world_.removeFrameHook(hook_);
    if (worker_.joinable()) worker_.join();
}

void HttpRemoteConfig::fetch(const nlohmann::json&, const nlohmann::json&) {
    if (hasCache_) queued_.push_back(Origin::Cached);
    if (inFlight_) return;  // the running request answers this fetch too
    inFlight_ = true;
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread(&HttpRemoteConfig::request, this, userId());
}

void HttpRemoteConfig::request(std::string user) {
    std::optional<Values> values;
    std::string failure;
    if (CURL* curl = curl_easy_init()) {
        std::string url = address_;
        char* escaped = curl_easy_escape(curl, user.c_str(), static_cast<int>(user.size()));
        url += (url.find('?') == std::string::npos ? "?" : "&");
        url += "userId=";
        url += escaped ? escaped : "";
        curl_free(escaped);
        Body body;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required off the main thread
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        if (body.tooBig)
            failure = "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
        else if (rc != CURLE_OK)
            failure = curl_easy_strerror(rc);
        else if (status != 200)
            failure = "HTTP status " + std::to_string(status);
        else if (!(values = parseValues(body.text, failure)))
            failure = "bad answer: " + failure;
    } else {
        failure = "no HTTP client";
    }
    std::lock_guard lock(mutex_);
    answer_ = std::move(values);
    failure_ = std::move(failure);
    answered_ = true;
}

void HttpRemoteConfig::poll() {
    std::vector<Origin> queued;
    queued.swap(queued_);  // a handler may fetch again
    for (Origin o : queued) complete(o);
    if (!inFlight_) return;
    std::optional<Values> answer;
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        if (!answered_) return;
        answered_ = false;
        answer = std::move(answer_);
        failure = std::move(failure_);
    }
    worker_.join();
    inFlight_ = false;
    if (!answer) {
        logWarning("remote config: fetch from ", address_, " failed: ", failure);
        complete(Origin::Failed);
        return;
    }
    // Only an answer the game takes replaces the good one in the cache.
    if (!accepted(*answer, address_)) {
        complete(Origin::Failed);
        return;
    }
    values_ = std::move(*answer);
    writeCache(values_);
    complete(Origin::Remote);
}

void HttpRemoteConfig::writeCache(const Values& values) {
    if (cacheFile_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(cacheFile_.parent_path(), ec);
    const std::filesystem::path tmp = cacheFile_.string() + ".tmp";
    {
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
    if (address.empty()) return std::make_unique<LocalFileRemoteConfig>(world, localFile);
    logInfo("remote config from ", address);
    return std::make_unique<HttpRemoteConfig>(world, address, saveDir);
}

}  // namespace engine
