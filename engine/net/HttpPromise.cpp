/*
 * Turns the end of an HTTP transfer into callback runs. Get, Post and Put build a request and hand
 * it to Send; RefusalOf gives the reason a request cannot go out, and Deliver packs a transfer's
 * status, body and refusal into a response for Settle. The promise's shared State links both
 * sides: callbacks wait in its lists until it settles, and later ones are run or dropped at once,
 * by outcome.
 */
#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/Log.h"
#include "engine/net/HttpShared.h"

// What every transport of HttpClient shares: the promises, the checks made before a request is sent, and
// the request helpers.
namespace engine {

namespace {

// Rethrowing is the way to get at the type behind an exception_ptr, which must not be null. A
// thrown runtime_error("x") gives "a response handler failed: x"; a thrown int gives the sentence
// alone.
std::string DescribeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string("a response handler failed: ") + e.what();
    } catch (...) {
        return "a response handler failed";
    }
}

// Runs `onResolved`; a throw becomes the failure the Catch callbacks see.
bool RunResolved(const HttpPromise::Callback& onResolved, HttpResponse& outcome) {
    try {
        onResolved(outcome);
        return true;
    } catch (...) {
        // The status survives, but the body is dropped.
        outcome = HttpResponse{outcome.status, {}, DescribeException(std::current_exception())};
        return false;
    }
}

// For Catch and Finally callbacks: a throw is logged and leaves the outcome as it was, so the
// callbacks after it still run.
void RunGuarded(const HttpPromise::Callback& callback, const HttpResponse& outcome) {
    try {
        callback(outcome);
    } catch (...) {
        Log::Error(DescribeException(std::current_exception()));
    }
}

}  // namespace

void http_detail::Settle(HttpPromise::State& state, HttpResponse response) {
    state.settled = true;
    state.outcome = std::move(response);
    // Moved out first: a callback may attach more to the same promise, which then run at once.
    auto resolved = std::move(state.onResolved);
    auto rejected = std::move(state.onRejected);
    auto settledCallbacks = std::move(state.onSettled);
    if (state.outcome.succeeded()) {
        // The first throw ends the loop, so the remaining Then callbacks are skipped.
        for (const auto& callback : resolved)
            if (!RunResolved(callback, state.outcome)) break;
    }
    // Tested afresh rather than as an else, since a Then may just have failed. With two Thens of
    // which the first throws, the second is skipped, then every Catch and Finally queued before
    // settling runs.
    if (!state.outcome.succeeded())
        for (const auto& callback : rejected)
            RunGuarded(callback, state.outcome);
    for (const auto& callback : settledCallbacks)
        RunGuarded(callback, state.outcome);
}

// Returns the same promise, not a new one, so chained Thens all receive the same response. Without
// a state or a callback it does nothing.
HttpPromise& HttpPromise::Then(Callback onResolved) {
    if (!state_ || !onResolved) return *this;
    if (!state_->settled)
        state_->onResolved.push_back(std::move(onResolved));
    else if (state_->outcome.succeeded())
        RunResolved(onResolved, state_->outcome);
    return *this;
}

// On a promise already settled as a success the callback is dropped, not kept. Attached after a
// late Then that threw it runs; attached before that Then it does not.
HttpPromise& HttpPromise::Catch(Callback onRejected) {
    if (!state_ || !onRejected) return *this;
    if (!state_->settled)
        state_->onRejected.push_back(std::move(onRejected));
    else if (!state_->outcome.succeeded())
        RunGuarded(onRejected, state_->outcome);
    return *this;
}

HttpPromise& HttpPromise::Finally(Callback onSettled) {
    if (!state_ || !onSettled) return *this;
    if (!state_->settled)
        state_->onSettled.push_back(std::move(onSettled));
    else
        RunGuarded(onSettled, state_->outcome);
    return *this;
}

bool HttpPromise::settled() const {
    return state_ && state_->settled;
}
std::uint64_t HttpPromise::id() const {
    // 0 stands for a promise without a state.
    return state_ ? state_->id : 0;
}

const char* http_detail::MethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

bool http_detail::HasLineBreakOrNul(const std::string& text) {
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

void http_detail::Deliver(TransferBase& transfer) {
    // A cancelled promise is not settled here, so not even its Finally callbacks run.
    if (transfer.promise->cancelled) return;
    // Must come before the refusal is moved into the response below.
    if (transfer.enableDebug && !transfer.started)
        Log::Debug(std::string("HTTP ") + MethodName(transfer.method) + " " + transfer.url +
                   " refused: " + transfer.refusal);
    HttpResponse response;
    // The status must already be in the promise's outcome. Settle replaces that outcome whole, so
    // it is carried over here.
    response.status = transfer.promise->outcome.status;
    response.body = std::move(transfer.responseBody);
    response.error = std::move(transfer.refusal);
    Settle(*transfer.promise, std::move(response));
}

std::string http_detail::RefusalOf(const HttpRequest& request) {
    if (!HttpClient::IsHttpUrl(request.url)) return "not an http or https URL";
    for (const auto& [name, value] : request.headers) {
        // A colon would shift the split between name and value: "X:Y" with value "1" would read as
        // header X with value "Y: 1". An empty value passes.
        if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name) ||
            HasLineBreakOrNul(value))
            return "malformed header '" + name + "'";  // never the value: it may be a credential
    }
    if (HasLineBreakOrNul(request.contentType)) return "malformed content type";
    return {};
}

bool HttpClient::IsHttpUrl(const std::string& url) {
    std::string lower;
    lower.reserve(std::min<std::size_t>(url.size(), 8));
    for (std::size_t i = 0; i < url.size() && i < 8; ++i)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))));
    std::size_t hostStart = 0;
    if (lower.starts_with("https://"))
        hostStart = 8;
    else if (lower.starts_with("http://"))
        hostStart = 7;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == ':') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Unsigned, so bytes from 0x80 up pass; as a negative char they would count as control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

namespace {

HttpRequest MakeRequest(HttpMethod method, std::string url,
                        std::vector<std::pair<std::string, std::string>> headers, std::string body) {
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    return request;
}

}  // namespace

HttpPromise HttpClient::Get(std::string url, std::vector<std::pair<std::string, std::string>> headers) {
    return Send(MakeRequest(HttpMethod::Get, std::move(url), std::move(headers), {}));
}

HttpPromise HttpClient::Post(std::string url, std::string body,
                             std::vector<std::pair<std::string, std::string>> headers) {
    // MakeRequest takes the headers before the body, the reverse of this signature.
    return Send(MakeRequest(HttpMethod::Post, std::move(url), std::move(headers), std::move(body)));
}

HttpPromise HttpClient::Put(std::string url, std::string body,
                            std::vector<std::pair<std::string, std::string>> headers) {
    return Send(MakeRequest(HttpMethod::Put, std::move(url), std::move(headers), std::move(body)));
}

}  // namespace engine
