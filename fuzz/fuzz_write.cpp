// Fuzz target: the writers, with any colour bits, for any format.
//
// Input: a format byte, an offset byte (where the pixel starts in its arena;
// 16-byte pixels stay 16-aligned), a 4-byte seed for the bytes around and
// under the pixel, then records of 17 bytes: a mode byte and 16 bytes of
// colour bits (mode bit 0 turns each lane into a float near the channel
// ranges, which raw bits rarely are).
//
// Checked for every record:
//  - only the pixel's bytes change: the guard bytes around it, in an arena
//    that AddressSanitizer also bounds, keep their values;
//  - the stored bytes are those the encoding rules give (the model of
//    tests/support/codec_model.h, which the tests check against too);
//  - decoding what was written gives what the decoding rules give for those
//    codes;
//  - writing again, over different previous contents, stores the same bytes.
#include <vector>

#include "codec_model.h"
#include "fuzz_support.h"
#include "texelcall/encoders.h"

using namespace tc_fuzz;

namespace {

constexpr size_t kArena = 64;

// A float near the interesting ranges: +-2^19 in steps of 2^-k, k < 16.
uint32_t near_lane(uint32_t raw) {
  const int32_t m = int32_t(raw & 0xFFFFF) - (1 << 19);
  return fbits(std::ldexp(float(m), -int((raw >> 20) & 15)));
}

void fill(uint8_t* p, size_t n, uint32_t seed) {
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    p[i] = uint8_t(seed >> 24);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  const size_t fi = in.u8() % kFormatCount;
  const Format& f = kFormats[fi];
  const unsigned pb = f.pixel_bytes();
  const uint8_t ob = in.u8();
  const size_t off = pb == 16 ? 16 + 16 * (ob % 2) : 8 + ob % 32;
  const uint32_t seed = in.u32();

  // 16-byte aligned arenas of exactly kArena bytes.
  std::vector<uint8_t> a(kArena + 15), b(kArena + 15), before(kArena);
  uint8_t* arena = a.data() + ((16 - reinterpret_cast<uintptr_t>(a.data()) % 16) % 16);
  uint8_t* again = b.data() + ((16 - reinterpret_cast<uintptr_t>(b.data()) % 16) % 16);
  for (int n = 0; n < 32 && in.left() >= 17; ++n) {
    const uint8_t mode = in.u8();
    Bits4 colour = in.vec<Bits4>();
    if (mode & 1)
      for (uint32_t& l : colour.v) l = near_lane(l);
    fill(arena, kArena, seed + n);
    std::memcpy(before.data(), arena, kArena);
    f.write(colour, arena + off);

    for (size_t i = 0; i < kArena; ++i) {
      if (i >= off && i < off + pb) continue;
      FUZZ_CHECK(arena[i] == before[i], "%s_%s: byte %d from the pixel changed", f.order, f.type,
                 int(i) - int(off));
    }
    uint32_t codes[4] = {0, 0, 0, 0};
    tc_test::encode_codes(f.order, f.type, colour, codes);
    const std::vector<uint8_t> want = tc_test::codes_bytes(f.order, f.type, codes);
    // Each channel must hold the model's code.
    const int w = int(channel_bytes_of(f.type));
    for (int k = 0; k < f.channels(); ++k)
      FUZZ_CHECK(std::memcmp(arena + off + k * w, want.data() + k * w, w) == 0,
                 "%s_%s: channel %d stored wrongly for colour %08x %08x %08x %08x (model code %x)", f.order, f.type, k,
                 colour.v[0], colour.v[1], colour.v[2], colour.v[3], codes[k]);
    const Bits4 decoded = f.load(arena + off);
    const Bits4 predicted = tc_test::decode_codes(f.order, f.type, codes);
    FUZZ_CHECK(decoded == predicted, "%s_%s: the decoded pixel is not what the decoding rules give", f.order,
               f.type);

    fill(again, kArena, ~(seed + n));
    f.write(colour, again + off);
    FUZZ_CHECK(std::memcmp(again + off, arena + off, pb) == 0, "%s_%s: a second write stored other bytes",
               f.order, f.type);
  }
  return 0;
}
