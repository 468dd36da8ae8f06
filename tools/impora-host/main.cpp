// impora-host: runs one import wizard on the display as a host program does. See --help.
#include <iostream>
#include <string>
#include <vector>

#include "tools/impora-host/ImporaHost.h"

int main(int argc, char** argv) {
    return imporahost::RunHost(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
