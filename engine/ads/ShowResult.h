#pragma once

namespace engine {

/// How a shown video ended, as the ads service reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

/// "Failed", "Skipped", "Finished", or "ShowResult(n)" for a value outside the enumeration.
const char* ShowResultName(ShowResult result);

}  // namespace engine
