// Fallbacks of the callback contract: the UNDEFINED stubs, trap_function and
// dummyFnc.
#include <stdio.h>

#include "common/simd.h"
#include "texelcall/contract.h"

TC_EXPORT int4 read_sample_UNDEFINED_QUAD_INT(int4, const ImageDescriptor*, const void*) {
  return int4{};
}

TC_EXPORT float4 read_sample_UNDEFINED_QUAD_FLOAT(int4, const ImageDescriptor*, const void*) {
  return float4{};
}

TC_EXPORT int4 trans_coord_float_UNDEFINED(float4, const ImageDescriptor*) { return int4{}; }

TC_EXPORT float4 trans_coord_float_float_UNDEFINED(float4, const ImageDescriptor*, int4*, int4*) {
  return float4{};
}

TC_EXPORT void trap_function(void) {
  puts("***Runtime error: reached an uninitialized image function***");
  // The trap usually ends the process, and a stdout that is a pipe or a file
  // is fully buffered: without the flush the line would be lost with it.
  fflush(stdout);
#if defined(__aarch64__)
  __asm__ volatile("brk #0");
#else
  __asm__ volatile("int3");
#endif
}

TC_EXPORT void dummyFnc(void) {}
