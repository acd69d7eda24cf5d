/*
 * Drives the HTTP client against a test server and checks which callback each request ends in and
 * what response it carries. A test registers its answers on the server, sends a request, and polls
 * the client until the promise settles; Exchange bundles these steps, with Observe recording the
 * callbacks in an Outcome. The tests expect callbacks to run inside Poll, on the calling thread,
 * so an Outcome needs no lock and a request makes no visible progress unless something polls. A
 * failed transfer shows as status 0 with an error text, while an HTTP error status keeps its
 * number and body.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/Scene.h"
#include "engine/net/HttpClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHttpServer.h"

using engine::HttpClient;
using engine::HttpClientOptions;
using engine::HttpMethod;
using engine::HttpPromise;
using engine::HttpRequest;
using engine::HttpResponse;
using testsupport::TestHttpServer;

namespace {

// What a promise delivered, and in which callback.
struct Outcome {
    std::optional<HttpResponse> resolved;
    std::optional<HttpResponse> rejected;
    // Counted rather than flagged, so that a Finally running twice would show as 2 instead of
    // passing unnoticed.
    int settledCalls = 0;
    bool done() const { return settledCalls > 0; }
};

// The callbacks hold `outcome` by reference, so it must stay alive until the promise has settled
// or the client is gone. done() depends on Finally alone: a promise that settled without reaching
// Then or Catch would still end the wait, with both optionals empty.
void Observe(HttpPromise& promise, Outcome& outcome) {
    promise.Then([&](const HttpResponse& r) { outcome.resolved = r; })
        .Catch([&](const HttpResponse& r) { outcome.rejected = r; })
        .Finally([&](const HttpResponse&) { ++outcome.settledCalls; });
}

// Polls as a frame loop would until `done` holds; false after `limit` of real time.
bool PollUntil(HttpClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // The steady clock keeps the limit right even if the system time is changed during a test.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        client.Poll();
        // Checked right after the poll, because that is where the callbacks that make `done` true
        // run. With a limit of zero the loop body is skipped and the result is false without a
        // single poll.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Sends one request and blocks until it settles. Attaching the callbacks after Send loses nothing,
// as the first poll comes later still.
Outcome Exchange(HttpClient& client, HttpRequest request) {
    Outcome outcome;
    HttpPromise promise = client.Send(std::move(request));
    Observe(promise, outcome);
    // EXPECT rather than ASSERT: the fatal form returns without a value, which a function
    // returning an Outcome can't do.
    EXPECT_TRUE(PollUntil(client, [&] { return outcome.done(); }));
    return outcome;
}

// Takes its arguments by value and moves them in, so temporaries aren't copied twice. Fields not
// set here, such as enableDebug, keep the defaults of HttpRequest.
HttpRequest Request(HttpMethod method, std::string url,
                    std::vector<std::pair<std::string, std::string>> headers = {}, std::string body = {}) {
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    return request;
}

// The total limit is the shorter one, so a server that accepts the connection and then stays
// silent runs into the 800 ms, not into the connect limit.
HttpClientOptions QuickTimeouts() {
    HttpClientOptions options;
    options.connectTimeoutMs = 1000;
    options.totalTimeoutMs = 800;
    return options;
}

}  // namespace

// Here the scene does the polling: the client is registered as a system, and Tick is the only
// thing that moves the request forward.
TEST(HttpClient, CompletesOnlyDuringAPollAsASceneSystem) {
    TestHttpServer server;
    server.Answer("GET", "/hello", TestHttpServer::Reply(200, R"({"ok":true})"));
    engine::Scene scene;
    HttpClient client;
    scene.AddSystem(client);
    scene.Start();

    Outcome outcome;
    HttpPromise promise = client.Get(server.baseUrl() + "/hello", {{"X-Trace", "abc"}});
    Observe(promise, outcome);
    // Give the server every chance to answer before anyone polls: nothing may run outside the poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(outcome.done());
    // A request counts as pending from Send until its callbacks have run, even if the answer has
    // already arrived.
    EXPECT_EQ(client.pendingCount(), 1u);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!outcome.done() && std::chrono::steady_clock::now() < end)
        scene.Tick(1.0f / 60.0f);
    ASSERT_TRUE(outcome.resolved);
    EXPECT_FALSE(outcome.rejected);
    EXPECT_EQ(outcome.settledCalls, 1);
    EXPECT_EQ(outcome.resolved->status, 200);
    EXPECT_EQ(outcome.resolved->body, R"({"ok":true})");
    EXPECT_EQ(client.pendingCount(), 0u);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].Header("X-Trace"), "abc");
    // The client is declared after the scene and is therefore destroyed first; removing it here
    // keeps the scene from being left with a system that no longer exists.
    scene.RemoveSystem(client);
}

// Covers both methods with a short, a large and an empty body, and compares what the server
// received with what was sent.
TEST(HttpClient, PostAndPutSendTheirBodyAndHeaders) {
    TestHttpServer server;
    server.Answer("POST", "/items", TestHttpServer::Reply(201, "created"));
    server.Answer("PUT", "/items", TestHttpServer::Reply(200, "replaced"));
    HttpClient client;
    // Bigger than curl's threshold for "Expect: 100-continue", which must not be sent.
    const std::string large(5000, 'x');
    struct Case {
        HttpMethod method;
        const char* name;
        std::string body;
        int status;
        const char* answer;
    } cases[] = {
        {HttpMethod::Post, "POST", R"({"phone":"65-1234"})", 201, "created"},
        {HttpMethod::Put, "PUT", R"({"gold":5})", 200, "replaced"},
        {HttpMethod::Put, "PUT", large, 200, "replaced"},
        {HttpMethod::Post, "POST", "", 201, "created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.body.size()) + " bytes");
        HttpRequest request =
            Request(c.method, server.baseUrl() + "/items", {{"Authorization", "Bearer t0k"}}, c.body);
        Outcome outcome = Exchange(client, request);
        ASSERT_TRUE(outcome.resolved);
        EXPECT_EQ(outcome.resolved->status, c.status);
        EXPECT_EQ(outcome.resolved->body, c.answer);
        // Exchange returns only after the request has settled or the wait has run out, so the last
        // recorded request is the one from this round.
        const auto seen = server.requests().back();
        EXPECT_EQ(seen.method, c.name);
        EXPECT_EQ(seen.path, "/items");
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.Header("Authorization"), "Bearer t0k");
        // No case sets this header, so it must come from the client; it is expected even for the
        // empty POST.
        EXPECT_EQ(seen.Header("Content-Type"), "application/json");
        EXPECT_FALSE(seen.HasHeader("Expect"));
    }
}

// The server was given no answer for /missing, so that row relies on its built-in 404 with the
// body "not found".
TEST(HttpClient, AnErrorStatusRejectsWithTheServersBody) {
    TestHttpServer server;
    server.Answer("GET", "/denied",
                  TestHttpServer::Reply(401, R"({"err_code":401,"message":"user_unauthorized"})"));
    server.Answer("GET", "/broken", TestHttpServer::Reply(500, "<html>oops</html>", "text/html"));
    HttpClient client;
    // Only the first element spells out the tuple type; the other braced rows take theirs from it.
    for (const auto& [path, status, body] :
         {std::tuple<const char*, int, const char*>{"/denied", 401,
                                                    R"({"err_code":401,"message":"user_unauthorized"})"},
          {"/broken", 500, "<html>oops</html>"},
          {"/missing", 404, "not found"}}) {
        SCOPED_TRACE(path);
        Outcome outcome = Exchange(client, Request(HttpMethod::Get, server.baseUrl() + path));
        EXPECT_FALSE(outcome.resolved);
        ASSERT_TRUE(outcome.rejected);
        EXPECT_EQ(outcome.rejected->status, status);
        // Unlike a failed transfer, an error status hands its body to Catch, so a caller can read
        // the server's own error message.
        EXPECT_EQ(outcome.rejected->body, body);
        EXPECT_FALSE(outcome.rejected->succeeded());
    }
}

// The request must end through the client's 800 ms limit. PollUntil would wait up to 10 s, so the
// 5 s bound below can tell the client's own limit from the helper giving up.
TEST(HttpClient, AServerThatNeverAnswersTimesOut) {
    TestHttpServer server;
    server.Answer("GET", "/hang", TestHttpServer::Hang());
    HttpClient client(QuickTimeouts());
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome = Exchange(client, Request(HttpMethod::Get, server.baseUrl() + "/hang"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(outcome.rejected);
    EXPECT_NE(outcome.rejected->error.find("timed out"), std::string::npos) << outcome.rejected->error;
    // Status 0 means no response was received, which separates a timeout from any answer the
    // server could give.
    EXPECT_EQ(outcome.rejected->status, 0);
    EXPECT_TRUE(outcome.rejected->body.empty());
    // The configured limit, not curl's default of none.
    EXPECT_LT(took, std::chrono::seconds(5));
}

// Pins the cap as inclusive: with a limit of 1024, a body of 1024 bytes is delivered and one of
// 1025 is rejected.
TEST(HttpClient, ResponsesAreCappedInSize) {
    TestHttpServer server;
    server.Answer("GET", "/exact", TestHttpServer::Reply(200, std::string(1024, 'a')));
    server.Answer("GET", "/over", TestHttpServer::Reply(200, std::string(1025, 'a')));
    server.Answer("GET", "/huge", TestHttpServer::Reply(200, std::string(3 * 1024 * 1024, 'a')));
    HttpClientOptions options;
    options.maxResponseBytes = 1024;
    HttpClient client(options);

    Outcome exact = Exchange(client, Request(HttpMethod::Get, server.baseUrl() + "/exact"));
    ASSERT_TRUE(exact.resolved);
    EXPECT_EQ(exact.resolved->body.size(), 1024u);
    for (const char* path : {"/over", "/huge"}) {
        SCOPED_TRACE(path);
        Outcome over = Exchange(client, Request(HttpMethod::Get, server.baseUrl() + path));
        ASSERT_TRUE(over.rejected);
        EXPECT_NE(over.rejected->error.find("larger than 1024 bytes"), std::string::npos)
            << over.rejected->error;
        // What arrived before the cap was hit is dropped, so a truncated body can't be mistaken
        // for a whole one.
        EXPECT_TRUE(over.rejected->body.empty());
    }

    // The default cap is 1 MiB.
    HttpClient defaults;
    // The same 3 MiB answer, 3145728 bytes, against a client with no options set: it exceeds
    // 1048576, and the error text names that limit.
    Outcome huge = Exchange(defaults, Request(HttpMethod::Get, server.baseUrl() + "/huge"));
    ASSERT_TRUE(huge.rejected);
    EXPECT_NE(huge.rejected->error.find("larger than 1048576 bytes"), std::string::npos);
}

// A 302 counts as a success and lands in Then, so a caller that cares about redirects has to look
// at the status.
TEST(HttpClient, RedirectsAreNotFollowed) {
    TestHttpServer server;
    server.Answer("GET", "/old", TestHttpServer::Redirect(302, "/new"));
    server.Answer("GET", "/new", TestHttpServer::Reply(200, "moved here"));
    HttpClient client;
    Outcome outcome = Exchange(client, Request(HttpMethod::Get, server.baseUrl() + "/old"));
    ASSERT_TRUE(outcome.resolved);
    EXPECT_EQ(outcome.resolved->status, 302);
    // One recorded request proves that /new was not fetched behind the caller's back.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/old");
}

TEST(HttpClient, ARefusedConnectionFails) {
    std::string url;
    {
        // Lives just long enough to obtain a port; once it is destroyed at the end of the block,
        // nothing listens there and a connection is refused.
        TestHttpServer gone;
        url = gone.baseUrl() + "/anything";
    }
    HttpClient client(QuickTimeouts());
    Outcome outcome = Exchange(client, Request(HttpMethod::Get, url));
    ASSERT_TRUE(outcome.rejected);
    EXPECT_EQ(outcome.rejected->status, 0);
    EXPECT_FALSE(outcome.rejected->error.empty());
}

// Bad URLs and malformed headers fail without any network traffic, yet still through the promise.
// Send itself runs no callback, so the caller can attach handlers first, and a single Poll then
// delivers the rejection.
TEST(HttpClient, UnsafeRequestsAreRefusedAtTheNextPoll) {
    TestHttpServer server;
    HttpClient client;
    const HttpRequest requests[] = {
        Request(HttpMethod::Get, "file:///etc/passwd"),
        Request(HttpMethod::Get, "ftp://127.0.0.1/x"),
        Request(HttpMethod::Get, "gopher://127.0.0.1/"),
        Request(HttpMethod::Get, "http://"),
        Request(HttpMethod::Get, "http://127.0.0.1/a b"),
        Request(HttpMethod::Get, ""),
        Request(HttpMethod::Get, server.baseUrl() + "/x", {{"X-Evil", "a\r\nInjected: yes"}}),
        Request(HttpMethod::Get, server.baseUrl() + "/x", {{"Bad:Name", "v"}}),
    };
    for (const HttpRequest& request : requests) {
        SCOPED_TRACE(request.url);
        Outcome outcome;
        HttpPromise promise = client.Send(request);
        Observe(promise, outcome);
        EXPECT_FALSE(outcome.done());
        client.Poll();
        ASSERT_TRUE(outcome.rejected);
        EXPECT_EQ(outcome.rejected->status, 0);
    }
    // The two header cases point at the running server, so an empty list shows they were turned
    // down before anything was sent. A line break in a value would otherwise have added a header
    // of its own.
    EXPECT_TRUE(server.requests().empty());
    // The scheme is matched without regard to case, and an explicit port is accepted.
    EXPECT_TRUE(HttpClient::IsHttpUrl("HTTPS://example.com:8443"));
    EXPECT_TRUE(HttpClient::IsHttpUrl("http://127.0.0.1:9003"));
}

// An exception in Then doesn't escape from Poll; it turns the success into a failure whose error
// holds the exception's text.
TEST(HttpClient, AThrowingSuccessHandlerReachesTheFailureHandler) {
    TestHttpServer server;
    server.Answer("GET", "/ok", TestHttpServer::Reply(200, "fine"));
    HttpClient client;
    Outcome outcome;
    int laterThens = 0;
    HttpPromise promise = client.Get(server.baseUrl() + "/ok");
    // The chain is written out instead of using Observe because it needs a second Then, which must
    // be skipped once the first has thrown.
    promise.Then([](const HttpResponse&) { throw std::runtime_error("bad record"); })
        .Then([&](const HttpResponse&) { ++laterThens; })
        .Catch([&](const HttpResponse& r) { outcome.rejected = r; })
        .Finally([&](const HttpResponse&) { ++outcome.settledCalls; });
    ASSERT_TRUE(PollUntil(client, [&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.rejected);
    EXPECT_NE(outcome.rejected->error.find("bad record"), std::string::npos);
    // The response did have the body "fine", but a rejection made from an exception doesn't pass
    // it on.
    EXPECT_TRUE(outcome.rejected->body.empty());
    EXPECT_EQ(laterThens, 0);
}

// One request is cancelled while the client lives, the other is still in flight when the client is
// destroyed. Both outcomes are declared outside the block so they can be read after the destructor
// has run.
TEST(HttpClient, CancelledAndDestroyedRequestsRunNoCallbacks) {
    TestHttpServer server;
    server.Answer("GET", "/hang", TestHttpServer::Hang());
    server.Answer("GET", "/ok", TestHttpServer::Reply(200, "fine"));
    Outcome hanging;
    Outcome cancelled;
    {
        HttpClient client;
        HttpPromise first = client.Get(server.baseUrl() + "/hang");
        Observe(first, hanging);
        HttpPromise second = client.Get(server.baseUrl() + "/ok");
        Observe(second, cancelled);
        client.Cancel(second.id());
        // Cancel takes effect at once, without a poll: of the two requests only the hanging one is
        // left.
        EXPECT_EQ(client.pendingCount(), 1u);
        // At least 100 ms of polling, enough time for /ok to have been delivered if cancelling had
        // not stopped it.
        for (int i = 0; i < 50; ++i) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_FALSE(hanging.done());
    EXPECT_FALSE(cancelled.done());
}

// Sending from inside a callback changes the client's set of requests while Poll is working
// through it, which has to be allowed.
TEST(HttpClient, ACallbackMaySendTheNextRequest) {
    TestHttpServer server;
    server.Answer("GET", "/one", TestHttpServer::Reply(200, "1"));
    server.Answer("GET", "/two", TestHttpServer::Reply(200, "2"));
    HttpClient client;
    Outcome second;
    HttpPromise first = client.Get(server.baseUrl() + "/one");
    bool secondSentInsideCallback = false;
    first.Then([&](const HttpResponse&) {
        // This handle goes away when the callback returns; the request carries on without it and
        // still reaches the handlers attached here.
        HttpPromise next = client.Get(server.baseUrl() + "/two");
        Observe(next, second);
        // The new request must not settle within the same callback, or handlers could nest ever
        // deeper.
        secondSentInsideCallback = !second.done();
    });
    ASSERT_TRUE(PollUntil(client, [&] { return second.done(); }));
    EXPECT_TRUE(secondSentInsideCallback);
    ASSERT_TRUE(second.resolved);
    EXPECT_EQ(second.resolved->body, "2");
}

TEST(HttpClient, DebugLinesNeverShowBodiesOrCredentials) {
    TestHttpServer server;
    server.Answer("PUT", "/me", TestHttpServer::Reply(200, R"({"secret_answer":1})"));
    HttpClient client;
    testsupport::LogCapture log;
    HttpRequest request = Request(HttpMethod::Put, server.baseUrl() + "/me",
                                  {{"Authorization", "Bearer sup3rs3cret"}}, R"({"pin":"4321"})");
    request.enableDebug = true;
    Outcome outcome = Exchange(client, request);
    ASSERT_TRUE(outcome.resolved);
    // The single line proves that debug output was really on; without it, the checks for absent
    // text would pass on an empty log.
    EXPECT_EQ(log.Count(engine::LogLevel::Debug, "PUT"), 1) << log.Dump();
    // One string each from the request header, the request body and the response body.
    EXPECT_FALSE(log.Contains("sup3rs3cret"));
    EXPECT_FALSE(log.Contains("4321"));
    EXPECT_FALSE(log.Contains("secret_answer"));
}

// The no_proxy variables are cleared as well, because an entry there could exempt the server's
// host and let the test pass for the wrong reason.
TEST(HttpClient, ProxiesFromTheEnvironmentAreIgnored) {
    TestHttpServer server;
    server.Answer("GET", "/direct", TestHttpServer::Reply(200, "direct"));
    // Points at a closed port: a client that used it would fail.
    std::string deadProxy;
    {
        TestHttpServer gone;
        deadProxy = gone.baseUrl();
    }
    ::setenv("http_proxy", deadProxy.c_str(), 1);
    ::setenv("HTTP_PROXY", deadProxy.c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    // Created after the variables are set, so they would be seen whether a client read them on
    // construction or on each request.
    HttpClient client(QuickTimeouts());
    Outcome outcome = Exchange(client, Request(HttpMethod::Get, server.baseUrl() + "/direct"));
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    // The variables are already unset at this point: a fatal failure returns immediately and would
    // otherwise leave them in place for later tests.
    ASSERT_TRUE(outcome.resolved) << (outcome.rejected ? outcome.rejected->error : "");
    EXPECT_EQ(outcome.resolved->body, "direct");
}
