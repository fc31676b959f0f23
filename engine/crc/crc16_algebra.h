// Arithmetic on the CRC's registers as polynomials over GF(2), from which every fast pass takes
// its constants. A register is a polynomial of degree below 16 (bit k the coefficient of x^k),
// and one bit step without input multiplies it by x modulo the generator P. So the register
// after A followed by B is CRC(A) * x^(8|B|) + CRC(B) mod P: parts of a region can be summed
// apart and joined afterwards. The constants are computed here, at compile time, from the
// model's polynomial, never written out.
#pragma once

#include <cstdint>

#include "engine/crc/crc16.h"

namespace quorvex::crc16_algebra {

constexpr auto Poly16 = static_cast<std::uint16_t>(Crc16Model.Poly & 0xFFFFu);

constexpr std::uint16_t TimesX(std::uint16_t Remainder) {
    const std::uint16_t Feedback = (Remainder & 0x8000) != 0 ? Poly16 : 0;
    return static_cast<std::uint16_t>(Remainder << 1) ^ Feedback;
}

// A * B mod P, by Horner's rule over the bits of B.
constexpr std::uint16_t MultiplyMod(std::uint16_t A, std::uint16_t B) {
    std::uint16_t Product = 0;
    for (int Bit = 15; Bit >= 0; --Bit) {
        Product = TimesX(Product);
        if ((B >> Bit & 1) != 0) {
            Product ^= A;
        }
    }
    return Product;
}

// x^Exponent mod P, by square and multiply.
constexpr std::uint16_t XPowerMod(std::uint64_t Exponent) {
    std::uint16_t Power = 1;
    std::uint16_t Square = 2;  // x
    for (; Exponent != 0; Exponent >>= 1) {
        if ((Exponent & 1u) != 0) {
            Power = MultiplyMod(Power, Square);
        }
        Square = MultiplyMod(Square, Square);
    }
    return Power;
}

// The quotient of x^Exponent by P (16 <= Exponent < 80), by long division: the remainder's
// window takes one bit of the dividend a step, its bit 0 standing for x^Step, and each time
// its x^16 term is set, P * x^Step is taken away and the quotient gains the term x^Step.
constexpr std::uint64_t XPowerQuotient(int Exponent) {
    std::uint64_t Quotient = 0;
    std::uint32_t Window = 0;
    for (int Step = Exponent; Step >= 0; --Step) {
        Window = Window << 1 | (Step == Exponent ? 1u : 0u);
        if ((Window & 0x10000u) != 0) {
            Window ^= Crc16Model.Poly;
            Quotient |= std::uint64_t{1} << Step;
        }
    }
    return Quotient;
}

// One bit step per input bit on a 16-bit register, for the few bytes a pass leaves over.
constexpr std::uint16_t StepByte(std::uint16_t Register, std::uint8_t Byte) {
    Register ^= static_cast<std::uint16_t>(Byte << 8);
    for (int Bit = 0; Bit < 8; ++Bit) {
        Register = TimesX(Register);
    }
    return Register;
}

static_assert(XPowerMod(16) == Poly16);  // x^16 = x^12 + x^5 + 1 mod P
static_assert(MultiplyMod(XPowerMod(40), XPowerMod(24)) == XPowerMod(64));
static_assert(XPowerQuotient(16) == 1 && XPowerQuotient(17) == 2);

}  // namespace quorvex::crc16_algebra
