#pragma once

// Shared by HttpClient's transports (desktop and browser); not for callers of the client.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine {

struct HttpPromise::State {
    std::uint64_t id = 0;
    std::vector<Callback> onResolved;
    std::vector<Callback> onRejected;
    std::vector<Callback> onSettled;
    bool settled = false;
    bool cancelled = false;
    // The outcome after the Then callbacks ran: a throwing Then turns a success into a failure.
    HttpResponse outcome;
};

namespace http_detail {

/// What every transport keeps of a request in flight (each transport's HttpClient::Transfer adds its own).
struct TransferBase {
    std::shared_ptr<HttpPromise::State> promise;
    std::string responseBody;
    std::string refusal;  // why it failed; set before it started when it never did
    HttpMethod method = HttpMethod::Get;
    std::string url;
    bool enableDebug = false;
    bool started = false;  // handed to the transport
};

/// Hands a finished request's outcome to its promise's callbacks, unless it was cancelled.
void Deliver(TransferBase& transfer);

const char* MethodName(HttpMethod method);
bool HasLineBreakOrNul(const std::string& text);
/// Why a request cannot be sent as asked (a bad URL, header or content type); empty when it can.
std::string RefusalOf(const HttpRequest& request);
/// Marks the promise settled and runs its callbacks: Then (a throw turns the outcome into a failure), Catch,
/// Finally.
void Settle(HttpPromise::State& state, HttpResponse response);

}  // namespace http_detail
}  // namespace engine
