// Sampler values: the TEXELCALL_CLK_* constants are the bits clang-14 gives
// inline samplers (a kernel compiled here hands them over), the decoder
// answers every 6-bit value as OpenCL's rules say, and encoding is its
// inverse on every sampler OpenCL allows; the mode names print as OpenCL
// spells them and parse in any case, and a sampler's text parses to the
// value that encodes its fields.
#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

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

// The names, written out here with OpenCL's values.
struct ModeName {
  uint32_t value;
  const char* name;
};
const ModeName kAddressingNames[] = {{CL_ADDRESS_NONE, "NONE"},
                                     {CL_ADDRESS_CLAMP_TO_EDGE, "CLAMP_TO_EDGE"},
                                     {CL_ADDRESS_CLAMP, "CLAMP"},
                                     {CL_ADDRESS_REPEAT, "REPEAT"},
                                     {CL_ADDRESS_MIRRORED_REPEAT, "MIRRORED_REPEAT"}};
const ModeName kFilterNames[] = {{CL_FILTER_NEAREST, "NEAREST"}, {CL_FILTER_LINEAR, "LINEAR"}};

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string mixed(std::string s) {  // "cLaMp_tO_EdGe"
  for (size_t i = 0; i < s.size(); i += 2) s[i] = char(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

// One mode list: each name prints for its value and parses back in any
// case, and is no name of the other list.
struct ModeList {
  const ModeName* names;
  size_t count;
  const char* (*name_of)(uint32_t);
  texelcall_status (*parse)(const char*, uint32_t*);
  texelcall_status refused;  // what the list's parser gives a name it does not know
};
const ModeList kAddressingList{kAddressingNames, std::size(kAddressingNames), texelcall_addressing_mode_name,
                               texelcall_parse_addressing_mode, TEXELCALL_ERR_INVALID_ADDRESSING_MODE};
const ModeList kFilterList{kFilterNames, std::size(kFilterNames), texelcall_filter_mode_name,
                           texelcall_parse_filter_mode, TEXELCALL_ERR_INVALID_FILTER_MODE};

TEST(SamplerNames, PrintAndParseInAnyCase) {
  for (const auto& [list, other] : {std::pair(kAddressingList, kFilterList), std::pair(kFilterList, kAddressingList)})
    for (size_t i = 0; i < list.count; ++i) {
      const ModeName& m = list.names[i];
      SCOPED_TRACE(m.name);
      EXPECT_STREQ(list.name_of(m.value), m.name);
      for (const std::string& text : {std::string(m.name), lower(m.name), mixed(m.name)}) {
        uint32_t v = 0;
        ASSERT_EQ(list.parse(text.c_str(), &v), TEXELCALL_OK) << text;
        EXPECT_EQ(v, m.value);
        EXPECT_EQ(other.parse(text.c_str(), &v), other.refused);
      }
    }
  // Values next to the modes have no name; prefixes, padding and the empty
  // text are no name; *out stays as it was.
  for (uint32_t v : {CL_ADDRESS_NONE - 1, CL_ADDRESS_MIRRORED_REPEAT + 1, 0, CL_FILTER_NEAREST})
    EXPECT_EQ(texelcall_addressing_mode_name(v), nullptr) << v;
  for (uint32_t v : {CL_FILTER_NEAREST - 1, CL_FILTER_LINEAR + 1, CL_ADDRESS_NONE})
    EXPECT_EQ(texelcall_filter_mode_name(v), nullptr) << v;
  for (const char* bad : {"", "CLAMP_", "CLAMP ", " NONE", "NONEX", "REPEAT\n"}) {
    uint32_t v = 7;
    EXPECT_EQ(texelcall_parse_addressing_mode(bad, &v), TEXELCALL_ERR_INVALID_ADDRESSING_MODE) << bad;
    EXPECT_EQ(v, 7u);
  }
  uint32_t v = 7;
  EXPECT_EQ(texelcall_parse_filter_mode("NEAR", &v), TEXELCALL_ERR_INVALID_FILTER_MODE);
  EXPECT_EQ(v, 7u);
}

// Every 6-bit sampler value: a valid one prints as ADDRESSING,NORMALIZED,FILTER
// from the names, and that text (in any case, the flag as a word or a digit)
// parses back to the value and its fields; the texts of REPEAT and
// MIRRORED_REPEAT unnormalised are refused as the decoder refuses their
// values, so a text never gives a sampler the decoder would refuse.
TEST(SamplerNames, TextsParseToTheValuesTheyName) {
  int valid = 0;
  for (uint32_t value = 0; value < 64; ++value) {
    const uint32_t address = (value >> 1) & 7, filter_bits = value & 0x30;
    if (address > 4 || (filter_bits != 0x10 && filter_bits != 0x20)) continue;
    const uint32_t norm = value & 1;
    const std::string a = kAddressingNames[address].name, f = kFilterNames[filter_bits == 0x20].name;
    texelcall_sampler decoded{};
    const texelcall_status want = texelcall_decode_sampler(value, &decoded);
    for (const std::string& text :
         {a + "," + (norm ? "true" : "false") + "," + f, lower(a) + "," + (norm ? "1" : "0") + "," + mixed(f),
          mixed(a) + "," + (norm ? "TRUE" : "False") + "," + lower(f)}) {
      SCOPED_TRACE(text);
      texelcall_sampler s{0, 9, 0};
      uint32_t v = 0xFFFFFFFF;
      ASSERT_EQ(texelcall_parse_sampler(text.c_str(), &s, &v), want);
      if (want != TEXELCALL_OK) {
        EXPECT_EQ(want, TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED);
        EXPECT_EQ(v, 0xFFFFFFFFu);
        EXPECT_EQ(s.normalized_coords, 9u);
        continue;
      }
      ++valid;
      EXPECT_EQ(v, value);
      EXPECT_EQ(s.addressing_mode, decoded.addressing_mode);
      EXPECT_EQ(s.normalized_coords, decoded.normalized_coords);
      EXPECT_EQ(s.filter_mode, decoded.filter_mode);
      uint32_t only = 0;
      EXPECT_EQ(texelcall_parse_sampler(text.c_str(), nullptr, &only), TEXELCALL_OK);
      EXPECT_EQ(only, value);
    }
  }
  EXPECT_EQ(valid, 3 * 16);  // 20 samplers less the 4 forbidden, three spellings each
}

// The header-only codec the built-ins use answers as the runtime's decoder
// and encoder do, for every value with up to nine bits and every field
// combination near the valid ones.
TEST(SamplerCodec, AgreesWithTheRuntime) {
  for (uint32_t value = 0; value < 512; ++value) {
    texelcall_sampler a{1, 2, 3}, b{1, 2, 3};
    ASSERT_EQ(texelcall_clk_decode(value, &a), texelcall_decode_sampler(value, &b)) << value;
    EXPECT_EQ(a.addressing_mode, b.addressing_mode);
    EXPECT_EQ(a.normalized_coords, b.normalized_coords);
    EXPECT_EQ(a.filter_mode, b.filter_mode);
    EXPECT_EQ(texelcall_clk_is_linear(value), (value & 0x20) != 0);
    EXPECT_EQ(texelcall_clk_clamps_to_edge(value), (value & 0x0E) == 0x02);
  }
  for (uint32_t am = CL_ADDRESS_NONE - 2; am <= CL_ADDRESS_MIRRORED_REPEAT + 2; ++am)
    for (uint32_t n = 0; n < 3; ++n)
      for (uint32_t f = CL_FILTER_NEAREST - 1; f <= CL_FILTER_LINEAR + 1; ++f) {
        const texelcall_sampler s{am, n, f};
        uint32_t x = 0xAB, y = 0xAB;
        ASSERT_EQ(texelcall_clk_encode(s, &x), texelcall_encode_sampler(s, &y));
        EXPECT_EQ(x, y);
      }
}

}  // namespace
