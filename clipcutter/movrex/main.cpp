#include <csignal>

#include "clipcutter/movrex/Movrex.h"

namespace {

std::atomic<bool> g_stop{false};

// A stop from the viewer, a logout or Ctrl+C ends the cut cleanly: the partial clip beside the
// target is removed. The handler only sets the flag the cut polls.
extern "C" void onStop(int) {
    g_stop.store(true);
}

}  // namespace

int main(int argc, char* argv[]) {
    struct sigaction action = {};
    action.sa_handler = onStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    return RunMovrex(std::vector<std::string>(argv + 1, argv + argc), &g_stop);
}
