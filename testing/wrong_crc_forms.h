// Forms of the CRC passes that are wrong on purpose, each in one pass, for the tests that plant
// one with ScopedCrc16Forms and see the self-test fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/crc/crc16_forms.h"

namespace quorvex::test {

namespace wrong_forms {

// The portable pass with its last byte left out, as a pass that loses its tail would.
inline std::uint16_t ShortRegion(const std::uint8_t* Bytes, std::size_t Length) {
    return PortableCrc16Form.Region(Bytes, Length - (Length > 0 ? 1 : 0));
}
inline std::uint16_t ShortSwappedRegion(const std::uint8_t* Bytes, std::size_t Length) {
    return PortableCrc16Form.SwappedRegion(Bytes, Length - (Length > 1 ? 2 : 0));
}
// The lanes' sums in the wrong places, as a pass that deals the lanes out wrongly would.
inline void TwoLanesSwapped(const std::uint8_t* Bytes, std::size_t Length, std::uint16_t* Sums) {
    PortableCrc16Form.TwoLanes(Bytes, Length, Sums);
    std::swap(Sums[0], Sums[1]);
}
inline void FourLanesTurned(const std::uint8_t* Bytes, std::size_t Length, std::uint16_t* Sums) {
    PortableCrc16Form.FourLanes(Bytes, Length, Sums);
    std::swap(Sums[1], Sums[3]);
}

}  // namespace wrong_forms

// The portable form with each pass in turn replaced by a wrong one.
inline const std::array<Crc16Form, 4> WrongCrc16Forms{{
    {"wrong region", wrong_forms::ShortRegion, PortableCrc16Form.SwappedRegion,
     PortableCrc16Form.TwoLanes, PortableCrc16Form.FourLanes},
    {"wrong swapped region", PortableCrc16Form.Region, wrong_forms::ShortSwappedRegion,
     PortableCrc16Form.TwoLanes, PortableCrc16Form.FourLanes},
    {"wrong two lanes", PortableCrc16Form.Region, PortableCrc16Form.SwappedRegion,
     wrong_forms::TwoLanesSwapped, PortableCrc16Form.FourLanes},
    {"wrong four lanes", PortableCrc16Form.Region, PortableCrc16Form.SwappedRegion,
     PortableCrc16Form.TwoLanes, wrong_forms::FourLanesTurned},
}};

}  // namespace quorvex::test
