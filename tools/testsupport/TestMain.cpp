#include <gtest/gtest.h>

namespace testsupport {
void installFreshHomeListener();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::installFreshHomeListener();
    return RUN_ALL_TESTS();
}
