#pragma once

#include "app/CommandLine.h"

namespace app {

/// Builds the scene from the options and runs the frame loop until the player quits or the run length is
/// reached. Returns the process exit status; the process is to end then (its sound device is left to the
/// system to close).
int RunGame(const Options& options);

}  // namespace app
