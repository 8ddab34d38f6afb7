// read_imageh and write_imageh (cl_khr_fp16) of every image type, access
// qualifier and coordinate type opencl-c.h declares them for: read_imageh is
// read_imagef's colour rounded to half, to nearest even, once (a NaN stays a
// NaN); write_imageh is write_imagef of the half colour's exact float values.
// The float built-ins are the image built-ins' own (texelcall/cl_images.h);
// this file only converts, with the half conversion of every half built-in
// (half.h), and is compiled here because only clang passes and mangles half
// as OpenCL C does.
#define TEXELCALL_NO_SHORT_NAMES
#include "texelcall/cl_images.h"
// (the short vector names are cl_types.h's)
#include "cl_builtins/half.h"

namespace texelcall::cl::fp16 {

// The image built-ins' four-lane float colour, as a half4 and back.
TC_CL_INLINE half4 colour_of(texelcall_float4 c) { return narrow<half4>(__builtin_bit_cast(float4, c)); }
TC_CL_INLINE texelcall_float4 colour_of(half4 c) { return __builtin_bit_cast(texelcall_float4, widen(c)); }

}  // namespace texelcall::cl::fp16

#define TC_CL_HALF_SAMPLED(T, MEM, D, A, I, F, DEPTH)                                 \
  TC_EXPORT_CXX half4 read_imageh(ocl_##T##_ro image, ocl_sampler sampler, F coord) { \
    return ::texelcall::cl::fp16::colour_of(read_imagef(image, sampler, coord));      \
  }                                                                                   \
  TC_EXPORT_CXX half4 read_imageh(ocl_##T##_ro image, ocl_sampler sampler, I coord) { \
    return ::texelcall::cl::fp16::colour_of(read_imagef(image, sampler, coord));      \
  }
#define TC_CL_HALF_PIXEL(T, MEM, D, A, I, F, DEPTH)                            \
  TC_EXPORT_CXX half4 read_imageh(ocl_##T##_ro image, I coord) {               \
    return ::texelcall::cl::fp16::colour_of(read_imagef(image, coord));        \
  }                                                                            \
  TC_EXPORT_CXX half4 read_imageh(ocl_##T##_rw image, I coord) {               \
    return ::texelcall::cl::fp16::colour_of(read_imagef(image, coord));        \
  }                                                                            \
  TC_EXPORT_CXX void write_imageh(ocl_##T##_wo image, I coord, half4 colour) { \
    write_imagef(image, coord, ::texelcall::cl::fp16::colour_of(colour));      \
  }                                                                            \
  TC_EXPORT_CXX void write_imageh(ocl_##T##_rw image, I coord, half4 colour) { \
    write_imagef(image, coord, ::texelcall::cl::fp16::colour_of(colour));      \
  }
TEXELCALL_CL_SAMPLED_COLOUR_TYPES(TC_CL_HALF_SAMPLED)
TEXELCALL_CL_COLOUR_TYPES(TC_CL_HALF_PIXEL)
