/*
 * Fetches addresses over libcurl's multi interface without blocking the frame. get() sets up a
 * Transfer under a fresh id, and the frame hook's poll() drives the transfers and turns each ended
 * one into an HttpResponse. Ended, cancelled and refused requests all meet in ready_, and the end
 * of poll() is where callbacks run. A request therefore sits in transfers_ or in ready_, and its
 * callback moves along with it.
 */
#include "engine/platform/http.hpp"

#include <curl/curl.h>

#include <mutex>
#include <vector>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

void initCurl() {
    static std::once_flag ready;
    // curl's global set-up must come before other curl use and should run once per process,
    // however many clients are made.
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    Done done;
    std::string body;
    size_t cap = 0;
    bool overCap = false;
    curl_slist* headers = nullptr;
    ~Transfer() {
        // The easy handle goes first because it still refers to the header list, which curl does
        // not copy.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    const size_t n = size * count;
    // A body of exactly cap bytes passes. With a cap of 1000 and 900 bytes held, a piece of 101 is
    // dropped whole and ends the transfer, while a piece of 100 is kept.
    if (t->body.size() + n > t->cap) {
        t->overCap = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, n);
    return n;
}

}  // namespace

HttpOutcome classifyTransfer(int curlCode, bool connected, bool overCap) {
    // Tested before the code, because stopping in collect() makes curl report a write error, which
    // would otherwise come out as Error.
    if (overCap) return HttpOutcome::Aborted;
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK:
            return HttpOutcome::Finished;
        case CURLE_OPERATION_TIMEDOUT:
            return connected ? HttpOutcome::ProcessingTimedOut : HttpOutcome::ConnectionTimedOut;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpOutcome::Aborted;
        default:
            return HttpOutcome::Error;
    }
}

std::string escapeQueryValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a space (0x20) becomes %20 and a two-byte UTF-8 character becomes two
    // escapes. The unsigned type keeps bytes from 0x80 up from giving a negative index into hex.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

CurlHttpClient::CurlHttpClient(World& world) : world_(world) {
    initCurl();
    multi_ = curl_multi_init();
    hook_ = world_.addFrameHook(FramePhase::PlatformEvents, [this] { poll(); });
}

CurlHttpClient::~CurlHttpClient() {
    // The hook captures this, so it comes off before anything else is taken down. Callbacks still
    // waiting are dropped without being run.
    world_.removeFrameHook(hook_);
    // curl wants each easy handle out of the multi handle before it is cleaned up, and the multi
    // handle cleaned up last.
    for (auto& [id, t] : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

int CurlHttpClient::get(const HttpRequest& request, Done done) {
    const int id = nextId_++;
    // Queues the failure instead of calling done here, so the caller has its id before any
    // callback runs. It moves from done, so done must still hold the callback when this is called.
    auto fail = [&](std::string why) {
        HttpResponse r;
        r.outcome = HttpOutcome::Error;
        r.error = std::move(why);
        ready_.emplace(id, std::make_pair(std::move(done), std::move(r)));
        return id;
    };
    if (request.url.empty()) return fail("no address");
    // rfind with position 0 is a prefix test, and it is case-sensitive.
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0)
        return fail("only http and https addresses are fetched");
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy || !multi_) return fail("no HTTP client");
    t->done = std::move(done);
    t->cap = request.maxBodyBytes;
    t->headers = curl_slist_append(t->headers, "Cache-Control: no-cache");
    t->headers = curl_slist_append(t->headers, "Pragma: no-cache");
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so the limit to http and https has to be set for their targets as
    // well.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // The id itself is stored in the pointer-sized slot, and poll() casts it back to find the
    // transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        // The callback was moved into the transfer above; fail() reads it from done, so it goes
        // back first.
        done = std::move(t->done);
        return fail("cannot start the request");
    }
    transfers_.emplace(id, std::move(t));
    return id;
}

void CurlHttpClient::cancel(int id) {
    auto it = transfers_.find(id);
    // An unknown id, or a request whose outcome is already queued, is left alone, so a callback is
    // not queued twice.
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
    HttpResponse r;
    r.outcome = HttpOutcome::Aborted;
    r.error = "aborted";
    ready_.emplace(id, std::make_pair(std::move(it->second->done), std::move(r)));
    transfers_.erase(it);
}

// Moves the callback out before the erase, which destroys the Transfer and its easy handle. The
// handle must leave the multi handle before that.
void CurlHttpClient::finish(int id, HttpResponse response) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    ready_.emplace(id, std::make_pair(std::move(it->second->done), std::move(response)));
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
    transfers_.erase(it);
}

void CurlHttpClient::poll() {
    if (!transfers_.empty()) {
        int still = 0;
        // Does whatever work is possible now and returns at once; progress depends on poll() being
        // called every frame.
        curl_multi_perform(static_cast<CURLM*>(multi_), &still);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            void* priv = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
            const int id = static_cast<int>(reinterpret_cast<intptr_t>(priv));
            auto it = transfers_.find(id);
            if (it == transfers_.end()) continue;
            Transfer& t = *it->second;
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            double connectTime = 0;
            curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME, &connectTime);
            HttpResponse r;
            // Tells the two time-outs apart: a connect time of 0.03 s means the connection was
            // made and the answer was late, while 0 with no status means it never connected. An
            // error status such as 404 still counts as Finished.
            r.outcome = classifyTransfer(m->data.result, connectTime > 0 || status > 0, t.overCap);
            r.status = status;
            if (r.outcome == HttpOutcome::Finished) {
                r.body = std::move(t.body);
            } else if (t.overCap) {
                r.error = "answer larger than " + std::to_string(t.cap) + " bytes";
            } else {
                r.error = curl_easy_strerror(m->data.result);
            }
            // The message m belongs to curl and is not valid once its handle is removed, so
            // everything needed from it is read before this call.
            finish(id, std::move(r));
        }
    }
    if (ready_.empty()) return;
    auto ready = std::move(ready_);  // a callback may start new requests
    // Leaves the moved-from map in a known empty state. Whatever a callback adds, such as an
    // immediate failure or a cancel, waits for the next poll.
    ready_.clear();
    for (auto& [id, entry] : ready)
        if (entry.first) entry.first(entry.second);
}

}  // namespace engine
