// The exported constant objects. Constant data only, initialised at build
// time; the float values are written as hexadecimal literals so that each has
// exactly the bits in its comment in texelcall/constants.h.
#include "common/export.h"
#include "texelcall/constants.h"

// Supplies border colours, arithmetic operands, normalised-integer scales and bounds, and bit
// patterns for taking floats apart. Many vectors repeat one value across their lanes, while a few
// treat lane w differently. Several names hold equal values but are separate objects, so editing
// one leaves its twins unchanged.
TC_EXPORT const float4 BorderColorNoAlphaFloat = {0.0f, 0.0f, 0.0f, 0.0f};
TC_EXPORT const int4 BorderColorNoAlphaInt = {0, 0, 0, 0};
TC_EXPORT const uint4 BorderColorNoAlphaUint = {0, 0, 0, 0};
TC_EXPORT const float4 BorderColorAlphaFloat = {0.0f, 0.0f, 0.0f, 1.0f};
TC_EXPORT const int4 BorderColorAlphaInt = {0, 0, 0, 1};
TC_EXPORT const uint4 BorderColorAlphaUint = {0, 0, 0, 1};
TC_EXPORT const float4 BorderColorDepthFloat = {0.0f, 0.0f, 0.0f, 0.0f};
// Lane w is zero so that subtracting this vector shifts x, y and z by 0.5 and leaves w as it was.
TC_EXPORT const float4 halfhalfhalfzero = {0.5f, 0.5f, 0.5f, 0.0f};
TC_EXPORT const float4 f4half = {0.5f, 0.5f, 0.5f, 0.5f};
TC_EXPORT const float4 f4two = {2.0f, 2.0f, 2.0f, 2.0f};
TC_EXPORT const int4 oneOneOneZero = {1, 1, 1, 0};
TC_EXPORT const int4 int4AllZeros = {0, 0, 0, 0};
TC_EXPORT const int4 int4MinusOnes = {-1, -1, -1, -1};
TC_EXPORT const float4 float4AllZeros = {0.0f, 0.0f, 0.0f, 0.0f};

// The floats nearest to 1/255 and 1/65535. The full code still decodes to exactly 1.0 under
// round-to-nearest: 65535 * 0x1.0001p-16 is 1 - 2^-32, which rounds to 1.0.
TC_EXPORT const float4 f4Unorm8Dim = {0x1.010102p-8f, 0x1.010102p-8f, 0x1.010102p-8f, 0x1.010102p-8f};
TC_EXPORT const float4 f4Unorm16Dim = {0x1.0001p-16f, 0x1.0001p-16f, 0x1.0001p-16f, 0x1.0001p-16f};
TC_EXPORT const float4 f4unorm8mul = {255.0f, 255.0f, 255.0f, 255.0f};
TC_EXPORT const float4 f4unorm8lim = {0.0f, 0.0f, 0.0f, 0.0f};
TC_EXPORT const float4 f4unorm16mul = {65535.0f, 65535.0f, 65535.0f, 65535.0f};
TC_EXPORT const float4 f4unorm16lim = {0.0f, 0.0f, 0.0f, 0.0f};
TC_EXPORT const int4 i4int16Min = {-32768, -32768, -32768, -32768};
TC_EXPORT const int4 i4int16Max = {32767, 32767, 32767, 32767};
TC_EXPORT const int4 i4uint16Max = {65535, 65535, 65535, 65535};

// Only bit 31 is set here, so an AND isolates the sign. mth_signMask is the complement, and an AND
// with it drops the sign.
TC_EXPORT const float4 f4SignMask = {-0.0f, -0.0f, -0.0f, -0.0f};
TC_EXPORT const uint4 mth_signMask = {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu};
TC_EXPORT const uint4 Fvec4Float32ExponentMask = {0x7F800000u, 0x7F800000u, 0x7F800000u, 0x7F800000u};
TC_EXPORT const uint4 Fvec4Float32NanMask = {0x7FC00000u, 0x7FC00000u, 0x7FC00000u, 0x7FC00000u};
TC_EXPORT const float4 f4minNorm = {0x1p-126f, 0x1p-126f, 0x1p-126f, 0x1p-126f};
TC_EXPORT const ushort8 Fvec8Float16ExponentMask = {0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00};
TC_EXPORT const ushort8 Fvec8Float16MantissaMask = {0x03FF, 0x03FF, 0x03FF, 0x03FF, 0x03FF, 0x03FF, 0x03FF, 0x03FF};
TC_EXPORT const ushort8 Fvec8Float16SignMask = {0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000};
TC_EXPORT const uint4 Fvec4Float16NaNExpMask = {0x7C00u, 0x7C00u, 0x7C00u, 0x7C00u};
// Bit 10 sits just above the ten fraction bits of a half. The same value is also the smallest
// normal half code, 2^-14.
TC_EXPORT const uint4 FVec4Float16Implicit1Mask = {0x400u, 0x400u, 0x400u, 0x400u};
TC_EXPORT const uint4 Fvec4Float16ExpMin = {0x400u, 0x400u, 0x400u, 0x400u};
// The bias difference 127 - 15 = 112, placed at the half's exponent field, so it is added before
// the shift to float position: 0x3C00 + 0x1C000 = 0x1FC00, and shifted left by 13 that is
// 0x3F800000, or 1.0.
TC_EXPORT const uint4 Fvec4Float16ExpBiasDifference = {112u << 10, 112u << 10, 112u << 10, 112u << 10};
TC_EXPORT const float4 Fvec4Float16BiasDiffDenorm = {0x1p-25f, 0x1p-25f, 0x1p-25f, 0x1p-25f};

TC_EXPORT const uint32_t float_const_signMask = 0x7FFFFFFFu;
TC_EXPORT const float as_float_min_char = -128.0f;
TC_EXPORT const float as_float_max_char = 127.0f;
TC_EXPORT const int16_t generic_min_short = -32768;
TC_EXPORT const int16_t generic_max_short = 32767;
TC_EXPORT const uint16_t generic_max_ushort = 65535;
TC_EXPORT const uint8_t generic_max_uchar = 255;
