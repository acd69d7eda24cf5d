#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

/// What an operator watches a running server by, counted without a lock on every request and written out in
/// the Prometheus text format for GET /metrics: requests by route and status, a latency histogram, open
/// connections, storage failures.
class ServerMetrics {
  public:
    /// The routes requests are counted by; any other path counts as "other".
    static constexpr std::array<std::string_view, 11> ROUTES{"/api/v1/me",
                                                             "/api/v1/refresh_token",
                                                             "/api/v1/app/version/{platform}",
                                                             "/api/v1/users/login",
                                                             "/api/v1/users/phone_pin",
                                                             "/api/v1/auth",
                                                             "/healthz",
                                                             "/readyz",
                                                             "/metrics",
                                                             "other",
                                                             "-"};
    /// The route a path is counted under (the last one, "-", is for connections refused unread).
    static std::size_t RouteOf(std::string_view path);

    void Count(std::size_t route, int status, double seconds);
    std::string Text(std::size_t openConnections, std::uint64_t storageFailures) const;

  private:
    static constexpr std::array<int, 11> STATUSES{200, 204, 400, 401, 404, 405, 413, 429, 500, 503, 0};
    static constexpr std::array<double, 12> BUCKETS{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                    0.05,   0.1,   0.25,   0.5,   1,    2.5};
    static std::size_t StatusIndex(int status);

    std::array<std::array<std::atomic<std::uint64_t>, STATUSES.size()>, ROUTES.size()> requests_{};
    std::array<std::atomic<std::uint64_t>, BUCKETS.size()> buckets_{};  // each counts only its own span
    std::atomic<std::uint64_t> count_{0};
    std::atomic<std::uint64_t> microseconds_{0};
};

}  // namespace server
