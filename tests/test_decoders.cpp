// The pixel decoders: every code of every 8- and 16-bit channel type, in every
// format's lane placement, against the scalar rules of decode_ref.h; the sRGB
// table against its rule; the single-channel decoders; luminance completion.
#include <gtest/gtest.h>

#include <random>

#include "bits.h"
#include "decode_ref.h"
#include "image.h"
#include "texelcall/texelcall.h"

using namespace tc_test;

namespace {

// Each stored pixel is decoded twice, by the library's entry point and by the reference in
// decode_ref.h, and the two four-lane results must agree bit for bit. The parameterised tests do
// this per format with generated bytes, while the edge-case table gives literal lanes, so an error
// shared by decoder and reference still shows. The sRGB tests hold the lookup table against
// srgb_rule and against fixed words. The last tests tie the single-channel loaders to lane x of
// the full decode, and check the luminance step on its own.
class Decoder : public ::testing::TestWithParam<FormatCase> {};

// Each stored channel sees every code of its width once (a different code in
// each channel, so a swapped or dropped channel shows); 32-bit channels get
// special words and random ones.
TEST_P(Decoder, EveryCodeMatchesTheRules) {
  const FormatCase& f = GetParam();
  const int n = f.channels(), cb = f.channel_bytes();
  alignas(16) uint8_t pixel[16] = {};
  // Returns false at the first mismatch so that the exhaustive loops can stop after one report
  // instead of printing thousands.
  auto check = [&](auto code_of_channel) {
    for (int k = 0; k < n; ++k) {
      const uint32_t code = code_of_channel(k);
      // Codes are stored low byte first; bytes past the last channel keep their initial zeros.
      for (int b = 0; b < cb; ++b) pixel[k * cb + b] = uint8_t(code >> (8 * b));
    }
    const Px want = decode_ref(f, pixel);
    const Px got = f.load_pixel(pixel);
    // Comparing raw bytes makes NaN payloads and the sign of zero count, which a float comparison
    // would miss.
    if (std::memcmp(&want, &got, 16) != 0) {
      EXPECT_BITS(got, want) << "stored bytes " << lane_text(to_px(*reinterpret_cast<const float4*>(pixel)));
      return false;
    }
    return true;
  };
  if (cb == 1) {
    // Adding a constant modulo 256 only permutes the codes, so each channel still meets all 256.
    // At c = 0 the channels hold 0, 77, 154 and 231.
    for (uint32_t c = 0; c < 256; ++c)
      if (!check([&](int k) { return (c + 77u * k) & 0xFF; })) break;
  } else if (cb == 2) {
    // The same scheme with 16 bits: at c = 0 the channels hold 0, 0x4F1B, 0x9E36 and 0xED51.
    for (uint32_t c = 0; c < 65536; ++c)
      if (!check([&](int k) { return (c + 0x4F1Bu * k) & 0xFFFF; })) break;
  } else {
    const uint32_t special[] = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7F800001u, 0x7FBFFFFFu,
                                0x7FC00000u, 0xFFFFFFFFu, 0x00000001u, 0x807FFFFFu, 0x3F800000u, 0x7FFFFFFFu};
    // All channels get the same word here, so a swapped channel could not show; the random loop
    // below draws a separate word for each channel.
    for (uint32_t s : special) check([&](int) { return s; });
    std::mt19937 rng(53);
    for (int i = 0; i < 4096; ++i) check([&](int) { return uint32_t(rng()); });
  }
}

// A decoder reads exactly its pixel's bytes: a pixel right after an
// inaccessible page and one right before another can be decoded.
TEST_P(Decoder, ReadsOnlyThePixelsBytes) {
  const FormatCase& f = GetParam();
  const size_t bytes = size_t(f.pixel_bytes());
  for (bool at_end : {false, true}) {
    GuardedBuffer buf(bytes, at_end);
    buf.fill_random(7);
    // The reference reads the same guarded bytes, so it too must stay inside the pixel.
    EXPECT_BITS(f.load_pixel(buf.data()), decode_ref(f, buf.data())) << (at_end ? "at end" : "at start");
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, Decoder, ::testing::ValuesIn(all_formats()), FormatName());

// The decode edge cases, each stated as stored bytes and the lanes they give.
TEST(DecoderEdgeCases, NamedPixels) {
  const float k8 = bitsf(kK8);
  // Several rows differ by one unit in the last place on purpose. Bytes {1, 1} are code 257, and
  // 257/65535 is 1/255: R and DEPTH give the nearest float, 0x3B808081, but RG, RGBA, A, INTENSITY
  // and LUMINANCE give 0x3B808080. Likewise code 3 gives 0x3C40C0C2 in RGBA_UNORM_INT8 but
  // 0x3C40C0C1 as sRGBA alpha. Do not merge these expectations.
  struct Case {
    const char* format;
    std::vector<uint8_t> bytes;
    Px want;
  } cases[] = {
      {"RGBA_UNORM_INT8", {0, 128, 254, 255}, px(0, 0x3F008081, 0x3F7EFF00, 0x3F800000)},
      {"RGBA_UNORM_INT8", {3, 3, 3, 3}, px(0x3C40C0C2, 0x3C40C0C2, 0x3C40C0C2, 0x3C40C0C2)},
      {"sRGBA_UNORM_INT8", {0, 0, 0, 3}, px(0, 0, 0, 0x3C40C0C1)},
      {"RG_UNORM_INT16", {1, 1, 1, 1}, px(0x3B808080, 0x3B808080, 0, 0x3F800000)},
      {"RGBA_UNORM_INT16", {1, 1, 0, 0, 0, 0, 0, 0}, px(0x3B808080, 0, 0, 0)},
      {"A_UNORM_INT16", {1, 1}, px(0, 0, 0, 0x3B808080)},
      {"INTENSITY_UNORM_INT16", {1, 1}, px(0x3B808080, 0x3B808080, 0x3B808080, 0x3B808080)},
      {"LUMINANCE_UNORM_INT16", {1, 1}, px(0x3B808080, 0x3B808080, 0x3B808080, 0x3F800000)},
      {"R_UNORM_INT16", {1, 1}, px(0x3B808081, 0, 0, 0x3F800000)},
      {"DEPTH_UNORM_INT16", {1, 1}, px(0x3B808081, 0x3F800000, 0x3F800000, 0x3F800000)},
      {"R_UNORM_INT8", {255}, px(0x3F800000, 0, 0, 0x3F800000)},
      {"RG_UNORM_INT16", {0, 0, 0xFF, 0xFF}, px(0, 0x3F800000, 0, 0x3F800000)},
      {"RGBA_SNORM_INT8", {0x80, 0x81, 0xFF, 0x7F}, px(0xBF800000, 0xBF800000, fbits(-1.0f / 127.0f), 0x3F800000)},
      {"R_SNORM_INT16", {0x00, 0x80}, px(0xBF800000, 0, 0, 0x3F800000)},
      {"RGBA_SIGNED_INT8", {0xFF, 0, 0, 0}, px(0xFFFFFFFF, 0, 0, 0)},
      {"RGBA_UNSIGNED_INT8", {0xFF, 0, 0, 0}, px(255, 0, 0, 0)},
      {"R_SIGNED_INT16", {0x00, 0x80}, px(0xFFFF8000, 0, 0, 1)},
      {"RG_UNSIGNED_INT32", {1, 2, 3, 4, 0xFF, 0xFE, 0xFD, 0xFC}, px(0x04030201, 0xFCFDFEFF, 0, 1)},
      {"BGRA_UNORM_INT8", {10, 20, 30, 40}, px(fbits(30.0f * k8), fbits(20.0f * k8), fbits(10.0f * k8), fbits(40.0f * k8))},
      {"sBGRA_UNORM_INT8", {0, 128, 255, 255}, px(0x3F800000, 0x3E5D0A8B, 0, 0x3F800000)},
      {"DEPTH_FLOAT", {0, 0, 0x80, 0x3E}, px(0x3E800000, 0x3F800000, 0x3F800000, 0x3F800000)},
      {"DEPTH_UNORM_INT16", {0xFF, 0xFF}, px(0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000)},
      {"INTENSITY_HALF_FLOAT", {0x00, 0x3C}, px(0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000)},
      {"LUMINANCE_HALF_FLOAT", {0x00, 0xC0}, px(0xC0000000, 0xC0000000, 0xC0000000, 0x3F800000)},
      {"R_HALF_FLOAT", {0x01, 0x00}, px(0x33800000, 0, 0, 0x3F800000)},
      {"R_HALF_FLOAT", {0x00, 0x7C}, px(0x7F800000, 0, 0, 0x3F800000)},
      {"RGBA_FLOAT", {1, 0, 0x80, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, px(0x7F800001, 0, 0, 0)},
      {"A_FLOAT", {0, 0, 0, 0x3F}, px(0, 0, 0, 0x3F000000)},
  };
  for (auto& c : cases) {
    // Zero padding up to 16 bytes; a row's byte list must not be longer than that.
    alignas(16) uint8_t pixel[16] = {};
    std::memcpy(pixel, c.bytes.data(), c.bytes.size());
    EXPECT_BITS(format_named(c.format).load_pixel(pixel), c.want) << c.format;
  }
}

// ---- The sRGB table ---------------------------------------------------------

TEST(SrgbTable, EveryEntryIsTheRuleInSinglePrecision) {
  EXPECT_EQ(reinterpret_cast<uintptr_t>(read_imagef_sRGBA_UNORM_INT8_LUT) % 64, 0u);
  EXPECT_EQ(sizeof(read_imagef_sRGBA_UNORM_INT8_LUT), 256 * sizeof(float));
  for (int i = 0; i < 256; ++i) {
    // powf and a double pow rounded once agree on every entry of the curve.
    const float s = float(i) * bitsf(kK8);
    if (s > 0.04045f) {
      const float u = (s + 0.055f) / 1.055f;
      // Checks the reference itself before the table is compared with it, so a failure here points
      // at pow or srgb_rule, not at the table.
      ASSERT_BITS(std::pow(u, 2.4f), srgb_rule(i)) << "entry " << i;
    }
    EXPECT_BITS(read_imagef_sRGBA_UNORM_INT8_LUT[i], srgb_rule(i)) << "entry " << i;
  }
}

TEST(SrgbTable, NamedRows) {
  // Literal words that do not depend on srgb_rule. Entry 2 is exactly twice entry 1 (only the
  // exponent differs), as the linear segment requires.
  const std::pair<int, uint32_t> rows[] = {{0, 0x00000000},   {1, 0x399F22B4},   {2, 0x3A1F22B4},
                                           {10, 0x3B46EB61},  {11, 0x3B5B518D},  {100, 0x3E027F09},
                                           {128, 0x3E5D0A8B}, {254, 0x3F7DB8E0}, {255, 0x3F800000}};
  for (auto [i, bits] : rows) EXPECT_BITS(read_imagef_sRGBA_UNORM_INT8_LUT[i], bitsf(bits)) << "entry " << i;
  // Entries 0..10 lie on the linear segment, 11 and above on the curve.
  EXPECT_LE(10.0f * bitsf(kK8), 0.04045f);
  EXPECT_GT(11.0f * bitsf(kK8), 0.04045f);
}

// ---- Single-channel decoders ------------------------------------------------

TEST(LoadValue, EqualsLaneXOfTheFullDecodeForEveryCode) {
  // Pins the list's size, so a format dropped from it fails here instead of silently going
  // untested.
  ASSERT_EQ(value_formats().size(), 8u);
  std::mt19937 rng(8);
  for (const ValueFormat& v : value_formats()) {
    const FormatCase& f = format_named(v.name());
    const int cb = f.channel_bytes();
    const uint32_t codes = cb == 1 ? 256u : cb == 2 ? 65536u : 8192u;
    for (uint32_t c = 0; c < codes; ++c) {
      // Four-byte formats start with signalling NaNs of alternating sign: 0x7F800001, 0xFF800002,
      // 0x7F800003, 0xFF800004. The shift drops the upper bit of c, leaving its parity as the
      // sign. Random words follow.
      const uint32_t code = cb == 4 ? (c < 4 ? (0x7F800001u ^ (c << 31)) + c : uint32_t(rng())) : c;
      alignas(16) uint8_t pixel[4];
      std::memcpy(pixel, &code, 4);
      const float got = v.load(pixel);
      const uint32_t want = decode_ref(f, pixel).v[0];
      // Bits are compared because a NaN never equals itself as a float.
      if (fbits(got) != want || fbits(got) != f.load_pixel(pixel).v[0]) {
        EXPECT_BITS(got, bitsf(want)) << v.name() << " code " << code;
        EXPECT_BITS(got, f.load_pixel(pixel).v[0]) << v.name() << " code " << code;
        break;
      }
    }
  }
}

TEST(LuminancePostProcess, ReplacesOnlyLaneW) {
  // NaN payloads, a denormal and -0.0 in x, y and z would expose arithmetic on lanes that must
  // pass through unchanged; w starts as 7.0, a NaN and -0.0 to show that its old value has no
  // effect.
  const float4 cases[] = {
      {0.25f, bitsf(0x7FC00123u), -0.0f, 7.0f},
      {bitsf(0x7F800001u), bitsf(0xFFFFFFFFu), bitsf(0x00000001u), bitsf(0x7FC00000u)},
      {-1.0f, 1.0f, 0.0f, -0.0f},
  };
  for (const float4& c : cases) {
    const Px in = to_px(c);
    EXPECT_BITS(luminance_post_process(c), px(in.v[0], in.v[1], in.v[2], 0x3F800000));
  }
}

}  // namespace
