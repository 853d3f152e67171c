/*
 * Computes SHA-512 digests of data handed over in pieces of any size. Update gathers bytes in a
 * 128-byte block and runs Compress whenever it is full, which folds the block into the eight state
 * words. Final pads through the same Update, then writes the state out as bytes. An object serves
 * one message: Final must come last and does not reset the state. Of does the whole sequence for
 * data held in one piece.
 */
#include "platform/excel/Sha512.h"

#include <algorithm>
#include <cstring>

namespace {

// One constant per round, used in this order; changing a digit or the order changes the digests.
constexpr std::array<uint64_t, 80> K = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL};

// N must lie between 1 and 63, because shifting a 64-bit value by 64 is undefined.
constexpr uint64_t Rotr(uint64_t X, int N)
{
    return (X >> N) | (X << (64 - N));
}

} // namespace

Sha512::Sha512()
    : FState{0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
             0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL}
{
}

// Block must point to 128 readable bytes.
void Sha512::Compress(const uint8_t* Block)
{
    std::array<uint64_t, 80> W;
    // Bytes are joined most significant first, whatever the machine's byte order: 00 .. 00 01 02
    // gives 0x0102.
    for (int I = 0; I < 16; ++I) {
        uint64_t V = 0;
        for (int B = 0; B < 8; ++B)
            V = (V << 8) | Block[I * 8 + B];
        W[I] = V;
    }
    // Stretches the 16 message words to 80. Sums here and below are meant to wrap modulo 2^64,
    // which unsigned arithmetic guarantees.
    for (int I = 16; I < 80; ++I) {
        const uint64_t S0 = Rotr(W[I - 15], 1) ^ Rotr(W[I - 15], 8) ^ (W[I - 15] >> 7);
        const uint64_t S1 = Rotr(W[I - 2], 19) ^ Rotr(W[I - 2], 61) ^ (W[I - 2] >> 6);
        W[I] = W[I - 16] + S0 + W[I - 7] + S1;
    }
    uint64_t A = FState[0], B = FState[1], C = FState[2], D = FState[3];
    uint64_t E = FState[4], F = FState[5], G = FState[6], H = FState[7];
    for (int I = 0; I < 80; ++I) {
        const uint64_t S1 = Rotr(E, 14) ^ Rotr(E, 18) ^ Rotr(E, 41);
        const uint64_t Ch = (E & F) ^ (~E & G);
        const uint64_t T1 = H + S1 + Ch + K[I] + W[I];
        const uint64_t S0 = Rotr(A, 28) ^ Rotr(A, 34) ^ Rotr(A, 39);
        const uint64_t Maj = (A & B) ^ (A & C) ^ (B & C);
        const uint64_t T2 = S0 + Maj;
        // The words move down one place, starting from the end so that each is read before it is
        // overwritten; E must take the old D.
        H = G;
        G = F;
        F = E;
        E = D + T1;
        D = C;
        C = B;
        B = A;
        A = T1 + T2;
    }
    // Added to the state, not stored over it, so the digest depends on all earlier blocks as well.
    FState[0] += A;
    FState[1] += B;
    FState[2] += C;
    FState[3] += D;
    FState[4] += E;
    FState[5] += F;
    FState[6] += G;
    FState[7] += H;
}

void Sha512::Update(std::span<const uint8_t> Data)
{
    FLength += Data.size();
    std::size_t I = 0;
    while (I < Data.size()) {
        // Takes what the block still has room for or what is left, whichever is less. From an
        // empty block, 200 bytes go as 128, compressed at once, and 72 that wait; FFill is
        // therefore below 128 on return.
        const std::size_t N = std::min(FBlock.size() - FFill, Data.size() - I);
        std::memcpy(FBlock.data() + FFill, Data.data() + I, N);
        FFill += N;
        I += N;
        if (FFill == FBlock.size()) {
            Compress(FBlock.data());
            FFill = 0;
        }
    }
}

Sha512::TDigest Sha512::Final()
{
    // Must be taken before the padding, because Update counts the padding bytes in FLength too.
    const uint64_t Bits = FLength * 8;
    const uint8_t One = 0x80;
    Update({&One, 1});
    const uint8_t Zero = 0;
    // Leaves exactly 16 bytes for the length. A 3-byte message gets 108 zeros; one of 120 bytes
    // gets 7 to finish its block and 112 more in the next.
    while (FFill != 112)
        Update({&Zero, 1});
    // The length as a 128-bit big-endian number; its high half is zero here.
    std::array<uint8_t, 16> Length{};
    // Fills from the last byte backwards: 3 bytes are 24 bits, so Length[15] is 24 and the rest
    // stay zero.
    for (int I = 0; I < 8; ++I)
        Length[15 - I] = static_cast<uint8_t>(Bits >> (8 * I));
    // These 16 bytes complete the block, so this call runs the last Compress before the state is
    // read.
    Update(Length);
    TDigest Digest;
    for (int I = 0; I < 8; ++I)
        for (int B = 0; B < 8; ++B)
            Digest[I * 8 + B] = static_cast<uint8_t>(FState[I] >> (56 - 8 * B));
    return Digest;
}

Sha512::TDigest Sha512::Of(std::span<const uint8_t> Data)
{
    Sha512 H;
    H.Update(Data);
    return H.Final();
}
