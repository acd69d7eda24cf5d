#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

/// A small HTTP server on a free loopback port, run in its own thread for the lifetime of the object. It
/// records every request and answers each "METHOD path" with the response given to Answer; unknown routes get
/// 404 with the body "not found".
class TestHttpServer {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
        std::multimap<std::string, std::string> headers;  // names in lower case
        /// The first value of header `name` (any case), or "" when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string location;  // sent as "Location" when set
        /// Accept the request and never answer (until the server stops).
        bool hang = false;
        /// Answer only once ReleaseOne lets it go (held requests go in arrival order).
        bool held = false;
        /// When set, the body is made from the request (a server that answers with what it stored).
        std::function<std::string(const Request&)> bodyFrom;
    };
    static Response Reply(int status, std::string body, std::string contentType = "application/json") {
        Response r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = std::move(contentType);
        return r;
    }
    static Response Hang() {
        Response r;
        r.hang = true;
        return r;
    }
    static Response Redirect(int status, std::string location) {
        Response r = Reply(status, "");
        r.location = std::move(location);
        return r;
    }

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    /// "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    int port() const;

    void Answer(const std::string& method, const std::string& path, Response response);
    /// Every request received so far, in arrival order.
    std::vector<Request> requests() const;
    /// Lets the oldest held request be answered.
    void ReleaseOne();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
