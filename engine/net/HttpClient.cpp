/*
 * Sends HTTP requests without threads: Send sets up a curl handle for each request, and Poll moves
 * the transfers forward and hands out their results. A request waits in active_, or in refused_
 * when it could not start, and Poll passes both through delivering_ while callbacks run. A reason
 * left in a transfer's refusal marks the request as failed, and an empty one means success.
 * Cancelling sets a flag on the shared promise state, so a result already on its way out can still
 * be held back.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string_view>

#include "engine/Log.h"
#include "engine/net/HttpShared.h"

// The desktop's transport: libcurl's multi interface, driven from Poll.
namespace engine {

// Owns everything curl needs for one request. curl holds raw pointers into this object, so it
// stays at one heap address while its unique_ptr moves from list to list.
struct HttpClient::Transfer : http_detail::TransferBase {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::size_t maxResponseBytes = 0;
    // Set by WriteBody so that Poll can tell a response over the limit from other write errors.
    bool tooLarge = false;
    // curl takes a connection closed inside the headers for the end of a bodiless response; only the blank
    // line after the headers shows they arrived whole.
    bool headersComplete = false;
    // Starts zeroed, so it reads as an empty string when curl reports a failure without details.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list. It must have left
        // the multi handle by now, which Poll, Cancel and CancelAll see to.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Called by curl for each piece of body, inside curl_multi_perform.
std::size_t HttpClient::WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // A body of exactly the limit passes. With the limit at 1048576, 1048000 bytes held and 1000
    // arriving make 1049000, so the transfer stops before the piece is stored.
    if (transfer->responseBody.size() + length > transfer->maxResponseBytes) {
        transfer->tooLarge = true;
        return 0;  // anything but `length` aborts the transfer
    }
    transfer->responseBody.append(data, length);
    return length;
}

// Called by curl once per header line, whose data has no terminating zero, hence the view with an
// explicit length.
std::size_t HttpClient::ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    // Each response (a 100 Continue comes before the real one) opens with its status line.
    if (line.starts_with("HTTP/"))
        transfer->headersComplete = false;
    else if (line == "\r\n" || line == "\n")
        transfer->headersComplete = true;
    return length;
}

namespace {

// curl's global setup is process-wide, so several clients share a single call.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (multi_ == nullptr) Log::Error("The HTTP client could not start; every request will fail");
}

// Easy handles have to leave the multi handle before it is cleaned up, so cancelling comes first.
HttpClient::~HttpClient() {
    CancelAll();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Returns a promise on every path. Ids start at 1, which leaves 0 free for an empty promise.
HttpPromise HttpClient::Send(HttpRequest request) {
    auto state = std::make_shared<HttpPromise::State>();
    state->id = nextId_++;
    auto transfer = std::make_unique<Transfer>();
    transfer->promise = state;
    transfer->maxResponseBytes = options_.maxResponseBytes;
    transfer->method = request.method;
    transfer->url = request.url;
    transfer->enableDebug = request.enableDebug;

    // Refusals are delivered at the next poll like any other failure: callers never see a callback run
    // inside Send.
    auto refuse = [&](std::string reason) {
        transfer->refusal = std::move(reason);
        refused_.push_back(std::move(transfer));
        // Built from state, since transfer has just been moved away. Callers of this lambda must
        // return at once for the same reason.
        return HttpPromise(state);
    };
    if (multi_ == nullptr) return refuse("the HTTP client is not available");
    if (std::string why = http_detail::RefusalOf(request); !why.empty()) return refuse(std::move(why));

    CURL* easy = curl_easy_init();
    if (easy == nullptr) return refuse("the HTTP client could not create a request");
    transfer->easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedLimitBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedTimeSeconds);
    // Stops early when the server announces a length above the limit; WriteBody catches bodies
    // whose length is not known beforehand.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxResponseBytes));
    // A redirect is handed back as it came: a 301 is below 400 and so counts as a success with
    // status 301.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host being contacted.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // 0x075500 is 7.85.0 (0x55 is 85), where the string options replace the bit masks used below.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // An empty proxy switches off the http_proxy/https_proxy environment variables.
    curl_easy_setopt(easy, CURLOPT_PROXY, options_.proxy.c_str());

    curl_slist* headers = nullptr;
    // curl copies each string, so the temporary may go. The pair "Accept" and "text/plain" becomes
    // "Accept: text/plain".
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    switch (request.method) {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
        case HttpMethod::Put:
            // Changes only the verb; the POST option below still makes curl send the body.
            if (request.method == HttpMethod::Put) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The size must be set before the copy, or curl would measure the body up to its first
            // zero byte. The copy is needed because request is gone when Send returns.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
            headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
            // No "Expect: 100-continue" round trip for bigger bodies.
            headers = curl_slist_append(headers, "Expect:");
            break;
        case HttpMethod::Delete:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
    }
    // curl reads this list during the transfer without copying it, so the transfer keeps it until
    // its destructor runs.
    transfer->headers = headers;
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK)
        return refuse("the HTTP client could not start the request");
    transfer->started = true;
    active_.push_back(std::move(transfer));
    return HttpPromise(state);
}

// Searches the waiting lists first, where an entry can be dropped outright. One in delivering_ is
// only flagged, because Deliver is walking that vector.
void HttpClient::Cancel(std::uint64_t id) {
    for (auto* list : {&active_, &refused_}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [id](const std::unique_ptr<Transfer>& t) { return t->promise->id == id; });
        if (it == list->end()) continue;
        (*it)->promise->cancelled = true;
        // Must precede the erase, which destroys the easy handle. Requests refused early have no
        // handle.
        if ((*it)->easy) curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
        list->erase(it);
        return;
    }
    // Finished in this poll and waiting for its callbacks.
    for (auto& transfer : delivering_)
        if (transfer && transfer->promise->id == id) transfer->promise->cancelled = true;
}

void HttpClient::CancelAll() {
    for (auto& transfer : active_) {
        transfer->promise->cancelled = true;
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    }
    active_.clear();
    for (auto& transfer : refused_)
        transfer->promise->cancelled = true;
    refused_.clear();
    for (auto& transfer : delivering_)
        if (transfer) transfer->promise->cancelled = true;
}

// Entries in delivering_ are not counted, so a callback sees only the requests left for later
// polls.
std::size_t HttpClient::pendingCount() const {
    return active_.size() + refused_.size();
}

void HttpClient::BeginFrame(float /*deltaTime*/) {
    Poll();
}

// Collects the refused requests, then the finished transfers, and runs callbacks only after the
// curl loop is over, so a callback that sends or cancels cannot disturb the iteration over
// active_.
void HttpClient::Poll() {
    if (!delivering_.empty()) return;  // a callback polled again; the outer poll delivers
    std::vector<std::unique_ptr<Transfer>> finished = std::move(refused_);
    refused_.clear();

    if (multi_ && !active_.empty()) {
        auto* multi = static_cast<CURLM*>(multi_);
        int running = 0;
        // Does whatever work is possible now and returns without waiting for the network.
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            // Copied before the handle is removed, because removal invalidates the message.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it = std::find_if(active_.begin(), active_.end(),
                                   [easy](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
            if (it == active_.end()) continue;
            Transfer& transfer = **it;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            transfer.promise->outcome.status = static_cast<int>(status);
            if (code != CURLE_OK) {
                // The size check comes first: a stop from WriteBody reaches here as a plain write
                // error.
                if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                    transfer.refusal =
                        "the response is larger than " + std::to_string(transfer.maxResponseBytes) + " bytes";
                else if (code == CURLE_OPERATION_TIMEDOUT)
                    transfer.refusal = std::string("timed out: ") + transfer.errorBuffer;
                else
                    transfer.refusal =
                        std::string(curl_easy_strerror(code)) +
                        (transfer.errorBuffer[0] ? std::string(": ") + transfer.errorBuffer : "");
                // Drops the partial body but leaves the status, which is nonzero if the failure
                // came after a status line.
                transfer.responseBody.clear();
            } else if (!transfer.headersComplete) {
                transfer.refusal = "the connection closed inside the response headers";
                transfer.responseBody.clear();
            } else if (status < 100) {
                // A status line curl let through without a status in it is no answer to build on.
                transfer.refusal = "the response has no valid status (" + std::to_string(status) + ")";
                transfer.responseBody.clear();
            } else if (status >= 400) {
                // The body stays, so a 404 carries both this reason and the server's text.
                transfer.refusal = "HTTP status " + std::to_string(status);
            }
            if (transfer.enableDebug) {
                curl_off_t micros = 0;
                curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &micros);
                Log::Debug(std::string("HTTP ") + http_detail::MethodName(transfer.method) + " " +
                           transfer.url + " -> " + std::to_string(status) + " in " +
                           std::to_string(micros / 1000) + " ms" +
                           (transfer.refusal.empty() ? "" : " (" + transfer.refusal + ")"));
            }
            // Only the pointer moves; the erase then removes an empty slot.
            finished.push_back(std::move(*it));
            active_.erase(it);
        }
    }
    // Runs even with no active transfers, so refusals are still delivered.
    Deliver(finished);
}

void HttpClient::Deliver(std::vector<std::unique_ptr<Transfer>>& finished) {
    if (finished.empty()) return;
    delivering_ = std::move(finished);
    // By position: a callback may cancel a later entry, or send requests, which land in active_.
    for (std::size_t i = 0; i < delivering_.size(); ++i)
        http_detail::Deliver(*delivering_[i]);
    // Destroys the finished transfers and their curl handles, and lets Poll work again, since it
    // returns early while this list has entries.
    delivering_.clear();
}

}  // namespace engine
