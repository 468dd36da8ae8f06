#pragma once
#include <array>
#include <cstdint>

namespace plat::sys {

// A 128-bit identifier in the layout of the system's GUIDs.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
};

// A new random (version 4) identifier.
Guid newGuid();

}  // namespace plat::sys
