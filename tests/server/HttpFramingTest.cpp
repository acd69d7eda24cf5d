// Requests framed exactly as any proxy in front of the server frames them: what two parsers could read two
// ways is refused with 400 and its connection closed, so bytes after it never run as a request of their own.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

/// What came back on a raw connection: the first answer, what followed it, and whether the server closed.
struct Exchange {
    // Stays 0 when the connection fails or what came back does not start as a complete HTTP/1.1
    // head. The tests here expect real statuses, so a missing answer fails them with no separate
    // check.
    int status = 0;
    std::string head;
    std::string body;
    std::string after;  // bytes beyond the first answer's declared length
    // Filled in by ReadFor before the bytes are parsed, so it also holds when no answer could be
    // read from them.
    bool closed = false;
};

// Sends the bytes as they stand over a connection of their own, then splits what comes back into
// head, body and the rest by the first answer's Content-Length. Pass `head` as true when the
// request is a HEAD: its answer declares a length but carries no body, so whatever follows the
// blank line goes to `after`.
Exchange Send(int port, const std::string& bytes, bool halfClose, bool head) {
    Exchange e;
    const int fd = ConnectFrom(port);
    if (fd < 0) return e;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Ends the sending side alone: the server reads an end of stream after the request, while its
    // answer can still arrive on this socket.
    if (halfClose) ::shutdown(fd, SHUT_WR);
    // A connection that is kept open has no end to read up to, so time bounds the read. A second
    // answer to leftover bytes must arrive within it to be noticed.
    const std::string got = ReadFor(fd, std::chrono::milliseconds(600), &e.closed);
    ::close(fd);
    const std::size_t headEnd = got.find("\r\n\r\n");
    if (!got.starts_with("HTTP/1.1 ") || headEnd == std::string::npos) return e;
    // "HTTP/1.1 " is nine characters long, so the three status digits start at index 9.
    e.status = std::stoi(got.substr(9, 3));
    // The two extra characters keep the line end of the last header, so a search for a whole
    // header line ending in CRLF works for that one too.
    e.head = got.substr(0, headEnd + 2);
    const std::size_t at = e.head.find("Content-Length: ");
    // The condition is `head` or no length found: either counts as 0 bytes of body. Otherwise the
    // number starts 16 characters on, after "Content-Length: ", and stoul stops at the CR.
    const std::size_t length = head || at == std::string::npos ? 0 : std::stoul(e.head.substr(at + 16));
    e.body = got.substr(headEnd + 4, length);
    // The size is compared first because substr throws when its start lies past the end, as it
    // would if 10 bytes came of a declared 20.
    e.after = got.size() > headEnd + 4 + length ? got.substr(headEnd + 4 + length) : std::string();
    return e;
}

// This route answers 200 without a token, so a case built on it turns on its framing alone.
const std::string VERSION = "/api/v1/app/version/ios";
// What a smuggler hides after the first request: another player's profile.
const std::string HIDDEN =
    "GET /api/v1/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + std::string(64, 'a') + "\r\n\r\n";

// Each case goes out on its own connection and is checked for its status, for whether the server
// closed, and for a second answer. The hidden request carries a made-up token, so if it ran it
// would still be answered, and that answer would show up behind the first one.
TEST(HttpFraming, RefusesWhatTwoParsersCouldReadTwoWaysAndRoutesTheRestByTheStandard) {
    ServerHarness server;
    const std::string login = R"({"platform":"mobile","platform_user_id":"1-5550100"})";
    const std::string lengthOfLogin = "Content-Length: " + std::to_string(login.size()) + "\r\n";
    // `closes` is separate from `status` because they do not go together: the 1.0 request gets 200
    // and is closed, the unknown path gets 404 and stays open. `allow` is set where the Allow
    // header is to be checked and is null elsewhere.
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        bool closes;
        const char* allow = nullptr;
    } cases[] = {
        {"length and chunks",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
             HIDDEN,
         400, true},
        {"two lengths",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
         "Content-Length: " +
             std::to_string(HIDDEN.size()) + "\r\n\r\n" + HIDDEN,
         400, true},
        {"a length that is no number",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nContent-Length: 5x\r\n\r\n"
         "hello" +
             HIDDEN,
         400, true},
        {"a list of lengths",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2, 2\r\n\r\n{}" + HIDDEN, 400,
         true},
        {"chunked, then another coding",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\n"
         "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n" +
             HIDDEN,
         400, true},
        {"a coding other than chunked",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + HIDDEN, 400,
         true},
        {"two coding fields",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
             HIDDEN,
         400, true},
        {"space before the colon",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding : chunked\r\n"
         "\r\n0\r\n\r\n" +
             HIDDEN,
         400, true},
        {"a CR inside a value", "GET " + VERSION + " HTTP/1.1\r\nHost: x\r\nX-Note: a\rb\r\n\r\n" + HIDDEN,
         400, true},
        {"1.1 without Host", "GET " + VERSION + " HTTP/1.1\r\n\r\n" + HIDDEN, 400, true},
        {"two Hosts", "GET " + VERSION + " HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n" + HIDDEN, 400, true},
        {"an escaped NUL", "GET " + VERSION + "%00 HTTP/1.1\r\nHost: x\r\n\r\n" + HIDDEN, 400, true},
        {"a broken escape", "GET /api/v1/app/version/%zzios HTTP/1.1\r\nHost: x\r\n\r\n", 400, true},
        {"a control character", "GET /api/v1/app/version/i\x01os HTTP/1.1\r\nHost: x\r\n\r\n", 400, true},
        {"an escaped control character in the query", "GET " + VERSION + "?a=%0d HTTP/1.1\r\nHost: x\r\n\r\n",
         400, true},
        {"1.0 needs no Host", "GET " + VERSION + " HTTP/1.0\r\n\r\n", 200, true},
        {"absolute form", "GET http://game.example" + VERSION + " HTTP/1.1\r\nHost: game.example\r\n\r\n",
         200, false},
        {"chunks alone",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
             [&] {
                 // A chunk's size is written in hexadecimal without a prefix: the 52 bytes of
                 // `login` give "34". The chunk of size 0 after it ends the body.
                 char size[16];
                 std::snprintf(size, sizeof size, "%zx", login.size());
                 return std::string(size) + "\r\n" + login + "\r\n0\r\n\r\n";
             }(),
         200, false},
        {"a length alone",
         "POST /api/v1/users/login HTTP/1.1\r\nHost: x\r\n" + lengthOfLogin + "\r\n" + login, 200, false},
        {"OPTIONS on a known path", "OPTIONS /api/v1/me HTTP/1.1\r\nHost: x\r\n\r\n", 405, true,
         "GET, HEAD, PUT, DELETE"},
        {"DELETE on the refresh", "DELETE /api/v1/refresh_token HTTP/1.1\r\nHost: x\r\n\r\n", 405, true,
         "GET, HEAD"},
        {"TRACE on the PIN check", "TRACE /api/v1/auth HTTP/1.1\r\nHost: x\r\n\r\n", 405, true, "POST"},
        {"GET on the PIN check", "GET /api/v1/auth HTTP/1.1\r\nHost: x\r\n\r\n", 405, true, "POST"},
        {"an unknown path", "OPTIONS /api/v2/me HTTP/1.1\r\nHost: x\r\n\r\n", 404, false},
    };
    for (const Case& c : cases) {
        // The client keeps its sending side open, so a close seen here is the server's own
        // decision and not a reply to the client leaving.
        const Exchange e = Send(server.port(), c.bytes, false, false);
        EXPECT_EQ(e.status, c.status) << c.what << "\n" << e.head << e.body;
        EXPECT_EQ(e.closed, c.closes) << c.what;
        // Looks beyond the declared body, where the answer to a smuggled request would land.
        EXPECT_EQ(e.after.find("HTTP/1.1"), std::string::npos) << c.what << ": a second answer\n" << e.after;
        if (c.allow) {
            // The line end is part of the search so that the list must match to its last method:
            // without it, "Allow: GET, HEAD" would also be found in "Allow: GET, HEAD, PUT,
            // DELETE".
            EXPECT_NE(e.head.find(std::string("Allow: ") + c.allow + "\r\n"), std::string::npos) << c.what;
        }
    }
    // Nothing smuggled ran: the log holds one line for each request the table's framing allowed, and none for
    // the hidden profile read.
    for (const std::string& line : server.WaitForLogLines(1))
        EXPECT_EQ(line.find("/api/v1/me 401"), std::string::npos) << line;
}

// The GET is sent first because its body gives the length that the HEAD answer has to declare.
TEST(HttpFraming, HeadIsAnsweredLikeGetWithoutTheBody) {
    ServerHarness server;
    const Exchange get = Send(server.port(), "GET " + VERSION + " HTTP/1.1\r\nHost: x\r\n\r\n", false, false);
    const Exchange head =
        Send(server.port(), "HEAD " + VERSION + " HTTP/1.1\r\nHost: x\r\n\r\n", false, true);
    // Must hold before the comparison: the length of an error's body would prove nothing about the
    // version answer.
    ASSERT_EQ(get.status, 200);
    EXPECT_EQ(head.status, 200);
    EXPECT_NE(head.head.find("Content-Length: " + std::to_string(get.body.size())), std::string::npos)
        << head.head;
    EXPECT_TRUE(head.after.empty()) << "a HEAD answer has no body: " << head.after;
}

// Covers a request with a body and one without, since the end of stream follows the last body byte
// in one and the blank line in the other.
TEST(HttpFraming, AClientThatHalfClosesAfterItsRequestStillGetsItsAnswer) {
    ServerHarness server;
    const std::string token = server.Login("1-5550101");
    ASSERT_FALSE(token.empty());
    const std::string profile = R"({"gold":77})";
    // Whether the server notices the end of stream before or after it answers is a matter of
    // timing, so several rounds give a lost answer more chances to show. The PUT stores the same
    // value each time, so repeating it changes no expectation.
    for (int round = 0; round < 4; ++round) {
        const Exchange put =
            Send(server.port(),
                 "PUT /api/v1/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                     "\r\nContent-Length: " + std::to_string(profile.size()) + "\r\n\r\n" + profile,
                 true, false);
        EXPECT_EQ(put.status, 200) << round;
        EXPECT_NE(put.body.find("\"gold\":77"), std::string::npos) << put.body;
        const Exchange get =
            Send(server.port(), "GET " + VERSION + " HTTP/1.1\r\nHost: x\r\n\r\n", true, false);
        EXPECT_EQ(get.status, 200) << round;
    }
}

}  // namespace
}  // namespace servertest
