#pragma once

#include <memory>

#include "server/ServerDatabase.h"

namespace server {

// The engines behind ServerDatabase::For.
std::unique_ptr<ServerDatabase> MakeSqliteDatabase();
std::unique_ptr<ServerDatabase> MakePostgresDatabase();

}  // namespace server
