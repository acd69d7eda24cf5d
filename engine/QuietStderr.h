#pragma once

namespace engine {

/// While alive, what anything in this process writes to the standard error goes nowhere. The platform's own
/// libraries (the sound system, the display connection) write pages of diagnostics there when a machine has
/// no sound card or no display; the game says what is missing in one line of its own instead.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace engine
