/*
 * Gives the SHA-1 of a byte span. Sha1Hex feeds every whole 64-byte block through Compress, then
 * pads the rest into one or two more blocks and prints the five state words as hex. Compress keeps
 * nothing of its own: the caller's state carries each block into the next, so blocks must go in
 * order.
 */
#include "engine/crc/sha1.h"

#include <array>
#include <bit>
#include <vector>

#include "engine/base/format.h"

namespace quorvex {

namespace {

// One 64-byte block into the five words of the state, as FIPS 180-4 steps it.
void Compress(std::array<std::uint32_t, 5>& State, const std::uint8_t* Bytes) {
    // The schedule holds 16 big-endian words read from the block, then 64 more derived from them.
    std::array<std::uint32_t, 80> W{};
    for (std::size_t T = 0; T < 16; ++T) {
        W[T] = std::uint32_t{Bytes[4 * T]} << 24 | std::uint32_t{Bytes[4 * T + 1]} << 16 |
               std::uint32_t{Bytes[4 * T + 2]} << 8 | std::uint32_t{Bytes[4 * T + 3]};
    }
    for (std::size_t T = 16; T < 80; ++T) {
        W[T] = std::rotl(W[T - 3] ^ W[T - 8] ^ W[T - 14] ^ W[T - 16], 1);
    }
    std::uint32_t A = State[0], B = State[1], C = State[2], D = State[3], E = State[4];
    for (std::size_t T = 0; T < 80; ++T) {
        std::uint32_t F = 0, K = 0;
        // Each band of 20 rounds has its own function and constant; the second and fourth bands
        // share the parity function.
        if (T < 20) {
            F = (B & C) | (~B & D), K = 0x5A827999;
        } else if (T < 40) {
            F = B ^ C ^ D, K = 0x6ED9EBA1;
        } else if (T < 60) {
            F = (B & C) | (B & D) | (C & D), K = 0x8F1BBCDC;
        } else {
            F = B ^ C ^ D, K = 0xCA62C1D6;
        }
        const std::uint32_t Next = std::rotl(A, 5) + F + E + K + W[T];
        E = D, D = C, C = std::rotl(B, 30), B = A, A = Next;
    }
    State[0] += A, State[1] += B, State[2] += C, State[3] += D, State[4] += E;
}

}  // namespace

std::string Sha1Hex(std::span<const std::uint8_t> Bytes) {
    std::array<std::uint32_t, 5> State{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // Rounds down to a multiple of 64: 130 bytes gives 128, which leaves 2 for the tail.
    const std::size_t Whole = Bytes.size() / 64 * 64;
    for (std::size_t At = 0; At < Whole; At += 64) {
        Compress(State, Bytes.data() + At);
    }
    // The rest, the 1 bit, zeros, and the length in bits: one or two blocks.
    std::vector<std::uint8_t> Tail(Bytes.begin() + static_cast<std::ptrdiff_t>(Whole), Bytes.end());
    Tail.push_back(0x80);
    // Pads to 8 short of a block. Two bytes plus 0x80 pad to 56, and with the length make one
    // block. A 56-byte rest reaches 57 with 0x80 and pads to 120, which makes two blocks.
    while (Tail.size() % 64 != 56) {
        Tail.push_back(0);
    }
    const std::uint64_t Bits = std::uint64_t{Bytes.size()} * 8;
    // The bit length goes most significant byte first.
    for (int Shift = 56; Shift >= 0; Shift -= 8) {
        Tail.push_back(static_cast<std::uint8_t>(Bits >> Shift));
    }
    for (std::size_t At = 0; At < Tail.size(); At += 64) {
        Compress(State, Tail.data() + At);
    }
    std::string Hex;
    for (const std::uint32_t Word : State) {
        Hex += Format("%08x", unsigned{Word});
    }
    return Hex;
}

}  // namespace quorvex
