#include <gtest/gtest.h>

#include "engine/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests that care about log lines capture them; the rest stay quiet unless something is wrong.
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    return RUN_ALL_TESTS();
}
