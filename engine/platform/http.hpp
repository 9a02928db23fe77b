#pragma once
// HTTP GET without cache on libcurl's multi interface: transfers advance without
// blocking from a frame hook in the platform-events phase, and every outcome (an
// immediate failure too) is delivered from that poll on the main thread, never
// inside get(). Only http and https, redirects included; bodies are capped.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class World;

struct HttpRequest {
    std::string url;
    long connectTimeoutMs = 2000;
    long totalTimeoutMs = 2000;
    size_t maxBodyBytes = 256 * 1024;
};

enum class HttpOutcome {
    Finished,            // a response arrived (success or error status)
    Error,               // the transfer failed: the message says why
    Aborted,             // cancelled, or the body went over its cap
    ConnectionTimedOut,  // no connection within the connect time-out
    ProcessingTimedOut,  // connected, but the whole request took longer than its time-out
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::Error;
    long status = 0;
    std::string body;
    std::string error;
    bool succeeded() const { return outcome == HttpOutcome::Finished && status >= 200 && status < 300; }
};

class HttpService {
public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~HttpService() = default;
    // Starts a request; returns its id (never 0). done runs once, from a later poll.
    virtual int get(const HttpRequest& request, Done done) = 0;
    // A running request ends as Aborted (reported from the next poll).
    virtual void cancel(int id) = 0;
};

// Which outcome a finished transfer is, from curl's result code, whether a connection was
// made, and whether the body went over its cap.
HttpOutcome classifyTransfer(int curlCode, bool connected, bool overCap);
// Escapes a query value (RFC 3986 unreserved characters kept).
std::string escapeQueryValue(const std::string& value);

class CurlHttpClient : public HttpService {
public:
    explicit CurlHttpClient(World& world);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    int get(const HttpRequest& request, Done done) override;
    void cancel(int id) override;
    void poll();  // called by the frame hook
    size_t running() const { return transfers_.size(); }

    struct Transfer;

private:
    void finish(int id, HttpResponse response);

    World& world_;
    void* multi_ = nullptr;
    int hook_ = 0;
    int nextId_ = 1;
    std::map<int, std::unique_ptr<Transfer>> transfers_;
    std::map<int, std::pair<Done, HttpResponse>> ready_;  // outcomes for the next poll
};

}  // namespace engine
