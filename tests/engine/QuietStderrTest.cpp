/*
 * Points descriptor 2 at a pipe, prints through stdio and a raw write while a QuietStderr lives,
 * prints once more after it, and expects just that last text in the pipe.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/QuietStderr.h"

// What the platform's libraries print while it is alive goes nowhere; the standard error works again after.
TEST(QuietStderr, SilencesTheStandardErrorOnlyWhileAlive) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::fflush(stderr);
    const int original = dup(STDERR_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    {
        const engine::QuietStderr quiet;
        std::fprintf(stderr, "ALSA lib pcm.c: Unknown PCM default\n");
        (void)!write(STDERR_FILENO, "raw\n", 4);
    }
    std::fprintf(stderr, "ours\n");
    std::fflush(stderr);
    dup2(original, STDERR_FILENO);
    close(original);
    // The last write end must close before the loop, or read would wait instead of returning 0.
    close(pipeFds[1]);
    std::string seen;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    EXPECT_EQ(seen, "ours\n");
}
