// Sampler values: the TEXELCALL_CLK_* constants are the bits clang-14 gives
// inline samplers (a kernel compiled here hands them over), the decoder
// answers every 6-bit value as OpenCL's rules say, and encoding is its
// inverse on every sampler OpenCL allows.
#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "texelcall/runtime.h"

namespace {

struct Recorded {
  uint32_t value = 0xFFFFFFFF;  // what the compiled code passes as the sampler
  uint32_t bits = 0xFFFFFFFF;   // the OR of the header's constants
};
Recorded g_recorded[12];

}  // namespace

extern "C" void inline_samplers(void);
extern "C" void texelcall_test_record_sampler(int index, void* sampler, uint32_t bits) {
  // A sampler value is the 32-bit integer __translate_sampler_initializer
  // returns; the compiled code holds it in a pointer-sized slot.
  g_recorded[index].value = uint32_t(reinterpret_cast<uintptr_t>(sampler));
  g_recorded[index].bits = bits;
}

namespace {

struct Expected {
  uint32_t normalized, addressing, filter;  // the sampler as clCreateSampler takes it
  uint32_t clk;                             // the same from the TEXELCALL_CLK_* constants
};

// In the order of the kernel's list.
const Expected kInline[] = {
    {0, CL_ADDRESS_NONE, CL_FILTER_NEAREST,
     TEXELCALL_CLK_NORMALIZED_COORDS_FALSE | TEXELCALL_CLK_ADDRESS_NONE | TEXELCALL_CLK_FILTER_NEAREST},
    {0, CL_ADDRESS_CLAMP_TO_EDGE, CL_FILTER_NEAREST,
     TEXELCALL_CLK_NORMALIZED_COORDS_FALSE | TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE | TEXELCALL_CLK_FILTER_NEAREST},
    {0, CL_ADDRESS_CLAMP, CL_FILTER_NEAREST,
     TEXELCALL_CLK_NORMALIZED_COORDS_FALSE | TEXELCALL_CLK_ADDRESS_CLAMP | TEXELCALL_CLK_FILTER_NEAREST},
    {1, CL_ADDRESS_REPEAT, CL_FILTER_NEAREST,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_REPEAT | TEXELCALL_CLK_FILTER_NEAREST},
    {1, CL_ADDRESS_MIRRORED_REPEAT, CL_FILTER_NEAREST,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_MIRRORED_REPEAT | TEXELCALL_CLK_FILTER_NEAREST},
    {1, CL_ADDRESS_NONE, CL_FILTER_LINEAR,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_NONE | TEXELCALL_CLK_FILTER_LINEAR},
    {1, CL_ADDRESS_CLAMP_TO_EDGE, CL_FILTER_LINEAR,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE | TEXELCALL_CLK_FILTER_LINEAR},
    {1, CL_ADDRESS_CLAMP, CL_FILTER_LINEAR,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_CLAMP | TEXELCALL_CLK_FILTER_LINEAR},
    {1, CL_ADDRESS_REPEAT, CL_FILTER_LINEAR,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_REPEAT | TEXELCALL_CLK_FILTER_LINEAR},
    {1, CL_ADDRESS_MIRRORED_REPEAT, CL_FILTER_LINEAR,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_MIRRORED_REPEAT | TEXELCALL_CLK_FILTER_LINEAR},
    {0, CL_ADDRESS_CLAMP, CL_FILTER_LINEAR,
     TEXELCALL_CLK_NORMALIZED_COORDS_FALSE | TEXELCALL_CLK_ADDRESS_CLAMP | TEXELCALL_CLK_FILTER_LINEAR},
    {1, CL_ADDRESS_CLAMP_TO_EDGE, CL_FILTER_NEAREST,
     TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE | TEXELCALL_CLK_FILTER_NEAREST},
};

TEST(InlineSampler, ClangGivesTheConstantsBitsAndTheyDecode) {
  inline_samplers();
  for (size_t i = 0; i < sizeof kInline / sizeof kInline[0]; ++i) {
    SCOPED_TRACE("inline sampler " + std::to_string(i));
    const Expected& e = kInline[i];
    EXPECT_EQ(g_recorded[i].bits, e.clk);
    EXPECT_EQ(g_recorded[i].value, e.clk);
    texelcall_sampler s{};
    ASSERT_EQ(texelcall_decode_sampler(g_recorded[i].value, &s), TEXELCALL_OK);
    EXPECT_EQ(s.addressing_mode, e.addressing);
    EXPECT_EQ(s.normalized_coords, e.normalized);
    EXPECT_EQ(s.filter_mode, e.filter);
    uint32_t back = 0;
    ASSERT_EQ(texelcall_encode_sampler(s, &back), TEXELCALL_OK);
    EXPECT_EQ(back, e.clk);
  }
}

// Every 6-bit value, from OpenCL's rules written out here: bit 0x1 the
// normalised flag, bits 0x0E the addressing mode (NONE, CLAMP_TO_EDGE,
// CLAMP, REPEAT, MIRRORED_REPEAT as 0 to 4), bits 0x30 one filter; the two
// repeating modes need normalised coordinates.
TEST(InlineSampler, DecodesEverySixBitValue) {
  const uint32_t kAddressing[] = {CL_ADDRESS_NONE, CL_ADDRESS_CLAMP_TO_EDGE, CL_ADDRESS_CLAMP, CL_ADDRESS_REPEAT,
                                  CL_ADDRESS_MIRRORED_REPEAT};
  int accepted = 0;
  for (uint32_t v = 0; v < 64; ++v) {
    SCOPED_TRACE("value " + std::to_string(v));
    const uint32_t n = v & 1, a = (v >> 1) & 7, f = v >> 4;
    texelcall_status want = TEXELCALL_OK;
    if (a > 4)
      want = TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS;
    else if (f != 1 && f != 2)
      want = TEXELCALL_ERR_SAMPLER_FILTER_BITS;
    else if (!n && (a == 3 || a == 4))
      want = TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED;
    const texelcall_sampler untouched{0xDEAD, 0xBEEF, 0xF00D};
    texelcall_sampler s = untouched;
    EXPECT_EQ(texelcall_decode_sampler(v, &s), want);
    if (want != TEXELCALL_OK) {
      EXPECT_EQ(s.addressing_mode, untouched.addressing_mode);
      EXPECT_EQ(s.normalized_coords, untouched.normalized_coords);
      EXPECT_EQ(s.filter_mode, untouched.filter_mode);
      continue;
    }
    ++accepted;
    EXPECT_EQ(s.addressing_mode, kAddressing[a]);
    EXPECT_EQ(s.normalized_coords, n);
    EXPECT_EQ(s.filter_mode, f == 2 ? uint32_t(CL_FILTER_LINEAR) : uint32_t(CL_FILTER_NEAREST));
    // A decoded sampler is one the selection serves.
    texelcall_callbacks cb;
    EXPECT_EQ(texelcall_try_select(CL_RGBA, CL_FLOAT, 2, s, 0, &cb), TEXELCALL_OK);
  }
  EXPECT_EQ(accepted, 2 * 3 * 2 + 2 * 2);  // 3 modes either way, the 2 repeating ones normalised
}

// Every sampler clCreateSampler can describe encodes to the value that
// decodes back to it; the ones OpenCL forbids are refused.
TEST(InlineSampler, EncodeIsTheInverse) {
  for (uint32_t a : {CL_ADDRESS_NONE, CL_ADDRESS_CLAMP_TO_EDGE, CL_ADDRESS_CLAMP, CL_ADDRESS_REPEAT,
                     CL_ADDRESS_MIRRORED_REPEAT})
    for (uint32_t n : {0u, 1u})
      for (uint32_t f : {CL_FILTER_NEAREST, CL_FILTER_LINEAR}) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(n) + " " + std::to_string(f));
        const texelcall_sampler s{a, n, f};
        uint32_t v = 0xFFFFFFFF;
        const bool forbidden = !n && (a == CL_ADDRESS_REPEAT || a == CL_ADDRESS_MIRRORED_REPEAT);
        ASSERT_EQ(texelcall_encode_sampler(s, &v),
                  forbidden ? TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED : TEXELCALL_OK);
        if (forbidden) {
          EXPECT_EQ(v, 0xFFFFFFFFu);
          continue;
        }
        EXPECT_LT(v, 64u);
        texelcall_sampler back{};
        ASSERT_EQ(texelcall_decode_sampler(v, &back), TEXELCALL_OK);
        EXPECT_EQ(back.addressing_mode, a);
        EXPECT_EQ(back.normalized_coords, n);
        EXPECT_EQ(back.filter_mode, f);
      }
}

}  // namespace
