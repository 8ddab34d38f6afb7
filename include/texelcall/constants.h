// Read-only data objects exported under plain names for the components that
// link against them: border colours, small constant vectors, normalisation
// factors, integer limits and the bit masks of the single- and half-precision
// formats. The library's own functions keep the constants they need privately;
// the sRGB table is declared with the decoders.
//
// Vector objects are 16-byte aligned (the alignment of their types) and hold
// the same value in every lane unless noted; lanes are x, y, z, w.
#ifndef TEXELCALL_CONSTANTS_H
#define TEXELCALL_CONSTANTS_H

#include <stdint.h>

#include "texelcall/types.h"

// Every object as X(TYPE, NAME), with its value in the comment.
#define TEXELCALL_CONSTANT_OBJECTS(X) \
  /* Border colours and small vectors. */ \
  X(texelcall_float4, BorderColorNoAlphaFloat)      /* (0, 0, 0, 0) */ \
  X(texelcall_int4, BorderColorNoAlphaInt)          /* (0, 0, 0, 0) */ \
  X(texelcall_uint4, BorderColorNoAlphaUint)        /* (0, 0, 0, 0) */ \
  X(texelcall_float4, BorderColorAlphaFloat)        /* (0, 0, 0, 1.0) */ \
  X(texelcall_int4, BorderColorAlphaInt)            /* (0, 0, 0, 1) */ \
  X(texelcall_uint4, BorderColorAlphaUint)          /* (0, 0, 0, 1) */ \
  X(texelcall_float4, BorderColorDepthFloat)        /* (0, 0, 0, 0) */ \
  X(texelcall_float4, halfhalfhalfzero)             /* (0.5, 0.5, 0.5, 0) */ \
  X(texelcall_float4, f4half)                       /* 0.5 */ \
  X(texelcall_float4, f4two)                        /* 2.0 */ \
  X(texelcall_int4, oneOneOneZero)                  /* (1, 1, 1, 0) */ \
  X(texelcall_int4, int4AllZeros)                   /* 0 */ \
  X(texelcall_int4, int4MinusOnes)                  /* -1 (all bits set) */ \
  X(texelcall_float4, float4AllZeros)               /* 0.0 */ \
  /* Normalisation factors and integer limits. */ \
  X(texelcall_float4, f4Unorm8Dim)                  /* nearest single to 1/255, bits 0x3B808081 */ \
  X(texelcall_float4, f4Unorm16Dim)                 /* nearest single to 1/65535, bits 0x37800080 */ \
  X(texelcall_float4, f4unorm8mul)                  /* 255.0 */ \
  X(texelcall_float4, f4unorm8lim)                  /* 0.0 (the lower bound, not 255.0) */ \
  X(texelcall_float4, f4unorm16mul)                 /* 65535.0 */ \
  X(texelcall_float4, f4unorm16lim)                 /* 0.0 (the lower bound, not 65535.0) */ \
  X(texelcall_int4, i4int16Min)                     /* -32768 */ \
  X(texelcall_int4, i4int16Max)                     /* 32767 */ \
  X(texelcall_int4, i4uint16Max)                    /* 65535 (in signed lanes, not -1) */ \
  /* Bit masks: every lane holds the bits in the comment. */ \
  X(texelcall_float4, f4SignMask)                   /* 0x80000000 (-0.0) */ \
  X(texelcall_uint4, mth_signMask)                  /* 0x7FFFFFFF */ \
  X(texelcall_uint4, Fvec4Float32ExponentMask)      /* 0x7F800000 */ \
  X(texelcall_uint4, Fvec4Float32NanMask)           /* 0x7FC00000 */ \
  X(texelcall_float4, f4minNorm)                    /* 0x00800000 (smallest normal single) */ \
  X(texelcall_ushort8, Fvec8Float16ExponentMask)    /* 0x7C00 */ \
  X(texelcall_ushort8, Fvec8Float16MantissaMask)    /* 0x03FF */ \
  X(texelcall_ushort8, Fvec8Float16SignMask)        /* 0x8000 */ \
  X(texelcall_uint4, Fvec4Float16NaNExpMask)        /* 0x00007C00 */ \
  X(texelcall_uint4, FVec4Float16Implicit1Mask)     /* 0x00000400 */ \
  X(texelcall_uint4, Fvec4Float16ExpMin)            /* 0x00000400 */ \
  X(texelcall_uint4, Fvec4Float16ExpBiasDifference) /* 0x0001C000 (112 << 10) */ \
  X(texelcall_float4, Fvec4Float16BiasDiffDenorm)   /* 0x33000000 (2^-25) */ \
  /* Scalars. */ \
  X(uint32_t, float_const_signMask)       /* 0x7FFFFFFF */ \
  X(float, as_float_min_char)             /* -128.0 */ \
  X(float, as_float_max_char)             /* 127.0 */ \
  X(int16_t, generic_min_short)           /* -32768 */ \
  X(int16_t, generic_max_short)           /* 32767 */ \
  X(uint16_t, generic_max_ushort)         /* 65535 */ \
  X(uint8_t, generic_max_uchar)           /* 255 */

TEXELCALL_BEGIN_C

#define TEXELCALL_DECLARE_CONSTANT(TYPE, NAME) extern const TYPE NAME;
TEXELCALL_CONSTANT_OBJECTS(TEXELCALL_DECLARE_CONSTANT)
#undef TEXELCALL_DECLARE_CONSTANT

TEXELCALL_END_C

#endif
