#include "server/ServerMetrics.h"

#include <algorithm>
#include <cstdio>

namespace server {

std::size_t ServerMetrics::RouteOf(std::string_view path) {
    constexpr std::string_view VERSION_PREFIX = "/api/v1/app/version/";
    if (path.starts_with(VERSION_PREFIX) && path.size() > VERSION_PREFIX.size() &&
        path.find('/', VERSION_PREFIX.size()) == std::string_view::npos)
        return 2;
    for (std::size_t i = 0; i + 2 < ROUTES.size(); ++i)
        if (i != 2 && ROUTES[i] == path) return i;
    return ROUTES.size() - 2;
}

std::size_t ServerMetrics::StatusIndex(int status) {
    // The last place, 0, holds every status the list does not name; those are rare.
    const auto at = std::find(STATUSES.begin(), STATUSES.end(), status);
    return at == STATUSES.end() || status == 0 ? 10 : static_cast<std::size_t>(at - STATUSES.begin());
}

void ServerMetrics::Count(std::size_t route, int status, double seconds) {
    requests_[std::min(route, ROUTES.size() - 1)][StatusIndex(status)].fetch_add(1,
                                                                                 std::memory_order_relaxed);
    const auto bucket = std::lower_bound(BUCKETS.begin(), BUCKETS.end(), seconds);
    if (bucket != BUCKETS.end())
        buckets_[static_cast<std::size_t>(bucket - BUCKETS.begin())].fetch_add(1, std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_relaxed);
    microseconds_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string ServerMetrics::Text(std::size_t openConnections, std::uint64_t storageFailures) const {
    std::string out;
    char line[512];
    out += "# HELP chompchain_requests_total Requests answered, by route and status.\n";
    out += "# TYPE chompchain_requests_total counter\n";
    for (std::size_t r = 0; r < ROUTES.size(); ++r)
        for (std::size_t s = 0; s < STATUSES.size(); ++s) {
            const std::uint64_t n = requests_[r][s].load(std::memory_order_relaxed);
            if (n == 0) continue;
            const std::string status = s == 10 ? std::string("other") : std::to_string(STATUSES[s]);
            std::snprintf(line, sizeof line, "chompchain_requests_total{route=\"%.*s\",status=\"%s\"} %llu\n",
                          static_cast<int>(ROUTES[r].size()), ROUTES[r].data(), status.c_str(),
                          static_cast<unsigned long long>(n));
            out += line;
        }
    out += "# HELP chompchain_request_duration_seconds Time from a request's head to its answer.\n";
    out += "# TYPE chompchain_request_duration_seconds histogram\n";
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < BUCKETS.size(); ++b) {
        cumulative += buckets_[b].load(std::memory_order_relaxed);
        std::snprintf(line, sizeof line, "chompchain_request_duration_seconds_bucket{le=\"%g\"} %llu\n",
                      BUCKETS[b], static_cast<unsigned long long>(cumulative));
        out += line;
    }
    const std::uint64_t count = count_.load(std::memory_order_relaxed);
    std::snprintf(line, sizeof line,
                  "chompchain_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n"
                  "chompchain_request_duration_seconds_sum %.6f\n"
                  "chompchain_request_duration_seconds_count %llu\n",
                  static_cast<unsigned long long>(count),
                  static_cast<double>(microseconds_.load(std::memory_order_relaxed)) / 1e6,
                  static_cast<unsigned long long>(count));
    out += line;
    std::snprintf(line, sizeof line,
                  "# HELP chompchain_open_connections Connections open now.\n"
                  "# TYPE chompchain_open_connections gauge\n"
                  "chompchain_open_connections %zu\n"
                  "# HELP chompchain_storage_errors_total Units of storage work that failed.\n"
                  "# TYPE chompchain_storage_errors_total counter\n"
                  "chompchain_storage_errors_total %llu\n",
                  openConnections, static_cast<unsigned long long>(storageFailures));
    out += line;
    return out;
}

}  // namespace server
