#pragma once

#include <string>

namespace server {

/// What one endpoint answers: an HTTP status and a JSON body (a record, or a NetworkError on failure).
struct ApiResult {
    int status = 200;
    std::string body;
};

}  // namespace server
