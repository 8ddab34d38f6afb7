// The exported constant objects: exact bits, object sizes and alignments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "texelcall/texelcall.h"

namespace {

// Checks the library's exported constants in two ways. A table pairs each object's address, size
// and alignment with the bytes it must hold, and one loop compares them in memory. A second test
// reads some of the same objects through their declared types, which fixes what raw bytes leave
// open, such as whether a lane is signed. The expected bytes are built low byte first, so the
// comparison assumes a little-endian host.
struct Object {
  const char* name;
  const void* address;
  size_t size;
  size_t align;
  std::vector<uint8_t> bytes;  // expected contents, little-endian
};

// The bytes of `lanes` copies of a little-endian value of `width` bytes.
std::vector<uint8_t> lanes(std::initializer_list<uint64_t> values, int width) {
  std::vector<uint8_t> out;
  // Each value gives its low `width` bytes, lowest first, and higher bits are dropped: 0x7FFF at
  // width 2 becomes FF 7F. The result's length, count times width, is also the size the object
  // must have.
  for (uint64_t v : values)
    for (int b = 0; b < width; ++b) out.push_back(uint8_t(v >> (8 * b)));
  return out;
}
std::vector<uint8_t> splat4(uint32_t bits) { return lanes({bits, bits, bits, bits}, 4); }
std::vector<uint8_t> splat8x16(uint16_t bits) { return lanes({bits, bits, bits, bits, bits, bits, bits, bits}, 2); }

// Takes the object itself, not a pointer to it, so that sizeof and decltype see its declared type.
#define TC_OBJECT(name, ...) Object{#name, &name, sizeof(name), alignof(decltype(name)), __VA_ARGS__}

TEST(Constants, BitsSizesAndAlignments) {
  // The bits of 1.0f; the integer border colours hold a plain 1 in the same lane.
  const uint32_t one = 0x3F800000;
  const Object objects[] = {
      TC_OBJECT(BorderColorNoAlphaFloat, splat4(0)),
      TC_OBJECT(BorderColorNoAlphaInt, splat4(0)),
      TC_OBJECT(BorderColorNoAlphaUint, splat4(0)),
      TC_OBJECT(BorderColorAlphaFloat, lanes({0, 0, 0, one}, 4)),
      TC_OBJECT(BorderColorAlphaInt, lanes({0, 0, 0, 1}, 4)),
      TC_OBJECT(BorderColorAlphaUint, lanes({0, 0, 0, 1}, 4)),
      TC_OBJECT(BorderColorDepthFloat, splat4(0)),
      TC_OBJECT(halfhalfhalfzero, lanes({0x3F000000, 0x3F000000, 0x3F000000, 0}, 4)),
      TC_OBJECT(f4half, splat4(0x3F000000)),
      TC_OBJECT(f4two, splat4(0x40000000)),
      TC_OBJECT(oneOneOneZero, lanes({1, 1, 1, 0}, 4)),
      TC_OBJECT(int4AllZeros, splat4(0)),
      TC_OBJECT(int4MinusOnes, splat4(0xFFFFFFFF)),
      TC_OBJECT(float4AllZeros, splat4(0)),
      TC_OBJECT(f4Unorm8Dim, splat4(0x3B808081)),
      TC_OBJECT(f4Unorm16Dim, splat4(0x37800080)),
      TC_OBJECT(f4unorm8mul, splat4(0x437F0000)),
      TC_OBJECT(f4unorm8lim, splat4(0)),
      TC_OBJECT(f4unorm16mul, splat4(0x477FFF00)),
      TC_OBJECT(f4unorm16lim, splat4(0)),
      TC_OBJECT(i4int16Min, splat4(0xFFFF8000)),
      TC_OBJECT(i4int16Max, splat4(0x00007FFF)),
      TC_OBJECT(i4uint16Max, splat4(0x0000FFFF)),
      TC_OBJECT(f4SignMask, splat4(0x80000000)),
      TC_OBJECT(mth_signMask, splat4(0x7FFFFFFF)),
      TC_OBJECT(Fvec4Float32ExponentMask, splat4(0x7F800000)),
      TC_OBJECT(Fvec4Float32NanMask, splat4(0x7FC00000)),
      TC_OBJECT(f4minNorm, splat4(0x00800000)),
      TC_OBJECT(Fvec8Float16ExponentMask, splat8x16(0x7C00)),
      TC_OBJECT(Fvec8Float16MantissaMask, splat8x16(0x03FF)),
      TC_OBJECT(Fvec8Float16SignMask, splat8x16(0x8000)),
      TC_OBJECT(Fvec4Float16NaNExpMask, splat4(0x00007C00)),
      TC_OBJECT(FVec4Float16Implicit1Mask, splat4(0x00000400)),
      TC_OBJECT(Fvec4Float16ExpMin, splat4(0x00000400)),
      TC_OBJECT(Fvec4Float16ExpBiasDifference, splat4(0x0001C000)),
      TC_OBJECT(Fvec4Float16BiasDiffDenorm, splat4(0x33000000)),
      TC_OBJECT(float_const_signMask, lanes({0x7FFFFFFF}, 4)),
      TC_OBJECT(as_float_min_char, lanes({0xC3000000}, 4)),
      TC_OBJECT(as_float_max_char, lanes({0x42FE0000}, 4)),
      TC_OBJECT(generic_min_short, lanes({0x8000}, 2)),
      TC_OBJECT(generic_max_short, lanes({0x7FFF}, 2)),
      TC_OBJECT(generic_max_ushort, lanes({0xFFFF}, 2)),
      TC_OBJECT(generic_max_uchar, lanes({0xFF}, 1)),
  };
  // Adding or removing a row means changing this count too.
  EXPECT_EQ(std::size(objects), 43u);
  for (const Object& o : objects) {
    // Fatal, because the memcmp below reads o.size bytes from both sides and would run past a
    // shorter vector.
    ASSERT_EQ(o.size, o.bytes.size()) << o.name;
    // Scalars align to their own size (1, 2 or 4 bytes), the 16-byte vectors to 16.
    EXPECT_EQ(o.align, o.size < 16 ? o.size : 16u) << o.name;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o.address) % o.align, 0u) << o.name;
    // Comparing bytes tells 0.0 from -0.0 and works for NaN patterns such as 0x7FC00000, which
    // never compare equal as floats.
    EXPECT_EQ(std::memcmp(o.address, o.bytes.data(), o.size), 0) << o.name;
  }
}

// The value relations the users of these objects rely on.
TEST(Constants, ValueRelations) {
  EXPECT_EQ(f4Unorm8Dim[0], 1.0f / 255.0f);
  EXPECT_EQ(f4Unorm16Dim[0], 1.0f / 65535.0f);
  EXPECT_EQ(i4uint16Max[0], 65535);  // a signed lane, not -1
  EXPECT_EQ(as_float_min_char, -128.0f);
  EXPECT_EQ(generic_min_short, -32768);
  // 0x33000000 has exponent field 102, and 102 - 127 = -25.
  EXPECT_EQ(Fvec4Float16BiasDiffDenorm[0], 0x1p-25f);
  EXPECT_EQ(f4minNorm[0], 1.1754943508222875e-38f);
  // The bias difference sits at bit 10, where a half's exponent starts: 0x1C000 >> 10 = 112.
  EXPECT_EQ(Fvec4Float16ExpBiasDifference[0] >> 10, 127u - 15u);
}

}  // namespace
