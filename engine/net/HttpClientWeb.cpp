#include <emscripten.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpShared.h"

// The browser's transport: the page's fetch (web/http.js), with the desktop's rules — a deadline for the
// whole request, a cap on the response's size, and no redirect followed. The browser answers between frames;
// Poll hands the answers out, so callbacks still run only inside Poll.
namespace engine {

struct HttpClient::Transfer : http_detail::TransferBase {
    int fetchId = 0;  // the page's handle; 0 once answered or cancelled
    bool done = false;
    double startedMs = 0;
};

namespace {

// Requests the page holds, by their handle: the page's answer finds its transfer here.
std::unordered_map<int, HttpClient::Transfer*>& InFlight() {
    static std::unordered_map<int, HttpClient::Transfer*> inFlight;
    return inFlight;
}
int nextFetchId = 1;

}  // namespace
}  // namespace engine

// In web/http.js: starts a fetch whose answer comes back through chompchain_fetch_done, later; cancels one.
extern "C" void chompchain_fetch_start(int id, const char* method, const char* url, const char* headers,
                                       const char* body, int bodyLength, int timeoutMs, int maxBytes);
extern "C" void chompchain_fetch_cancel(int id);

namespace engine {
namespace {

void Forget(HttpClient::Transfer& transfer) {
    if (transfer.fetchId == 0) return;
    if (!transfer.done) chompchain_fetch_cancel(transfer.fetchId);
    InFlight().erase(transfer.fetchId);
    transfer.fetchId = 0;
}

}  // namespace

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void chompchain_fetch_done(int id, int status, const char* body, int length,
                                                           const char* error) {
    auto found = engine::InFlight().find(id);
    if (found == engine::InFlight().end()) return;
    engine::HttpClient::Transfer& transfer = *found->second;
    engine::InFlight().erase(found);
    transfer.fetchId = 0;
    transfer.done = true;
    transfer.promise->outcome.status = status;
    transfer.refusal = error;
    if (transfer.refusal.empty() && status >= 400) transfer.refusal = "HTTP status " + std::to_string(status);
    if (transfer.refusal.empty() && status < 100)
        transfer.refusal = "the response has no valid status (" + std::to_string(status) + ")";
    // An error status keeps the server's body; a transport failure has none.
    if (status >= 100) transfer.responseBody.assign(body, static_cast<std::size_t>(length));
}

namespace engine {

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

HttpClient::~HttpClient() {
    CancelAll();
}

HttpPromise HttpClient::Send(HttpRequest request) {
    auto state = std::make_shared<HttpPromise::State>();
    state->id = nextId_++;
    auto transfer = std::make_unique<Transfer>();
    transfer->promise = state;
    transfer->method = request.method;
    transfer->url = request.url;
    transfer->enableDebug = request.enableDebug;
    transfer->startedMs = emscripten_get_now();
    if (std::string why = http_detail::RefusalOf(request); !why.empty()) {
        transfer->refusal = std::move(why);
        refused_.push_back(std::move(transfer));
        return HttpPromise(state);
    }

    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers)
        headers[name] = value;
    const bool hasBody = request.method == HttpMethod::Post || request.method == HttpMethod::Put;
    if (hasBody) headers["Content-Type"] = request.contentType;
    transfer->fetchId = nextFetchId++;
    transfer->started = true;
    InFlight()[transfer->fetchId] = transfer.get();
    chompchain_fetch_start(
        transfer->fetchId, http_detail::MethodName(request.method), request.url.c_str(),
        headers.dump().c_str(), request.body.data(), hasBody ? static_cast<int>(request.body.size()) : -1,
        static_cast<int>(options_.totalTimeoutMs), static_cast<int>(options_.maxResponseBytes));
    active_.push_back(std::move(transfer));
    return HttpPromise(state);
}

void HttpClient::Cancel(std::uint64_t id) {
    for (auto* list : {&active_, &refused_}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [id](const std::unique_ptr<Transfer>& t) { return t->promise->id == id; });
        if (it == list->end()) continue;
        (*it)->promise->cancelled = true;
        Forget(**it);
        list->erase(it);
        return;
    }
    for (auto& transfer : delivering_)
        if (transfer && transfer->promise->id == id) transfer->promise->cancelled = true;
}

void HttpClient::CancelAll() {
    for (auto* list : {&active_, &refused_}) {
        for (auto& transfer : *list) {
            transfer->promise->cancelled = true;
            Forget(*transfer);
        }
        list->clear();
    }
    for (auto& transfer : delivering_)
        if (transfer) transfer->promise->cancelled = true;
}

std::size_t HttpClient::pendingCount() const {
    return active_.size() + refused_.size();
}

void HttpClient::BeginFrame(float /*deltaTime*/) {
    Poll();
}

void HttpClient::Poll() {
    if (!delivering_.empty()) return;  // a callback polled again; the outer poll delivers
    std::vector<std::unique_ptr<Transfer>> finished = std::move(refused_);
    refused_.clear();
    for (auto it = active_.begin(); it != active_.end();) {
        if (!(*it)->done) {
            ++it;
            continue;
        }
        Transfer& transfer = **it;
        if (transfer.enableDebug)
            Log::Debug(std::string("HTTP ") + http_detail::MethodName(transfer.method) + " " + transfer.url +
                       " -> " + std::to_string(transfer.promise->outcome.status) + " in " +
                       std::to_string(static_cast<long>(emscripten_get_now() - transfer.startedMs)) + " ms" +
                       (transfer.refusal.empty() ? "" : " (" + transfer.refusal + ")"));
        finished.push_back(std::move(*it));
        it = active_.erase(it);
    }
    Deliver(finished);
}

void HttpClient::Deliver(std::vector<std::unique_ptr<Transfer>>& finished) {
    if (finished.empty()) return;
    delivering_ = std::move(finished);
    // By position: a callback may cancel a later entry, or send requests, which land in active_.
    for (std::size_t i = 0; i < delivering_.size(); ++i)
        http_detail::Deliver(*delivering_[i]);
    delivering_.clear();
}

}  // namespace engine
