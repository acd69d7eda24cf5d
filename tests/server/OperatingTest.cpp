// What an operator runs the server by: its health and readiness answers, its metrics, and a stop that lets
// the requests in progress finish.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// The counts are exact, so any request added before the metrics are read changes them.
TEST(Operating, HealthReadinessAndMetricsForTheMachineItself) {
    ServerHarness server;
    EXPECT_EQ(server.Get("/healthz").status, 200);
    EXPECT_EQ(server.Get("/readyz").status, 200);
    const std::string token = server.Login("1-5550100");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(server.Get("/api/v1/me", token).status, 200);
    // A token of the right length that was never issued. It is sent twice so that the 401 count
    // differs from the 200 count.
    EXPECT_EQ(server.Get("/api/v1/me", std::string(64, 'f')).status, 401);
    EXPECT_EQ(server.Get("/api/v1/me", std::string(64, 'f')).status, 401);

    // A client of its own, because this part reads a response header and later sends an extra
    // request header.
    httplib::Client client("127.0.0.1", server.port());
    const auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    // Searching backwards from position 0 tests for a prefix, so parameters such as a charset may
    // follow the type.
    EXPECT_EQ(metrics->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
    const std::string& text = metrics->body;
    // Seven requests came before: health, readiness, the two inside Login and three profile reads.
    // The metrics request is not in its own total, but the connection it came on is the one open
    // connection. The line end in each text keeps a 1 from matching a 10.
    for (const char* expected : {
             "chompchain_requests_total{route=\"/api/v1/me\",status=\"200\"} 1\n",
             "chompchain_requests_total{route=\"/api/v1/me\",status=\"401\"} 2\n",
             "chompchain_requests_total{route=\"/api/v1/auth\",status=\"200\"} 1\n",
             "chompchain_requests_total{route=\"/healthz\",status=\"200\"} 1\n",
             "# TYPE chompchain_request_duration_seconds histogram\n",
             "chompchain_request_duration_seconds_count 7\n",
             "chompchain_request_duration_seconds_bucket{le=\"+Inf\"} 7\n",
             "chompchain_open_connections 1\n",
             "chompchain_storage_errors_total 0\n",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "in\n" << text;

    // A proxy in front forwards for someone else: they are not the machine.
    const auto forwarded = client.Get("/metrics", {{"X-Forwarded-For", "203.0.113.9"}});
    ASSERT_TRUE(forwarded);
    EXPECT_EQ(forwarded->status, 404);
}

// Stop has to block until the upload is answered, so it runs on a second thread while this one
// plays the clients.
TEST(Operating, AStopFinishesTheRequestsInProgressAndTakesNoNewOnes) {
    ServerHarness server;
    const std::string token = server.Login("1-5550101");
    ASSERT_FALSE(token.empty());
    // An upload whose head is in and whose body is still coming, and a connection idling between requests.
    const std::string body = R"({"gold":31})";
    // Declares the 11 bytes of the body but leaves them out, which keeps the request in progress
    // for as long as the test wants.
    const std::string head = "PUT /api/v1/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    const int uploading = ConnectFrom(server.port());
    ASSERT_EQ(::send(uploading, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    const int idle = ConnectFrom(server.port());
    ASSERT_GE(idle, 0);
    // Lets the server accept both connections and read the head. Without the pause the stop could
    // come before there is a request in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const auto start = std::chrono::steady_clock::now();
    // The future must be kept in a variable: one returned by std::async waits in its destructor,
    // so a dropped one would block here for a stop that needs the body sent further down.
    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    bool closed = false;
    ReadFor(idle, std::chrono::milliseconds(500), &closed);
    EXPECT_TRUE(closed) << "an idle connection is closed at once";
    EXPECT_LT(ConnectFrom(server.port()), 0) << "a stopping server takes no new connection";
    // A wait of zero only asks whether Stop has returned yet; a timeout means it is still running.
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "the stop waits for the upload";

    ::send(uploading, body.data(), body.size(), MSG_NOSIGNAL);
    const std::string answer = ReadFor(uploading, std::chrono::seconds(5), &closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    // The answer announces the close, so the client knows not to send another request on this
    // connection.
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_TRUE(closed);
    stopped.wait();
    // Measured from before the stop began, so it bounds the whole shutdown, upload included.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ::close(uploading);
    ::close(idle);
}

}  // namespace
}  // namespace servertest
