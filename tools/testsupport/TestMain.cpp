#include <gtest/gtest.h>

#include "platform/msgbox/MessageBox.h"

namespace testsupport {
void installFreshHomeListener();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::installFreshHomeListener();
    // No message box of a test waits for a click: one that would be shown on the screen is
    // answered with its default button (and written to the error output).
    plat::msgbox::setUnattended(true);
    return RUN_ALL_TESTS();
}
