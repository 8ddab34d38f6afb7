// Fallbacks of the callback contract.
#ifndef TEXELCALL_CONTRACT_H
#define TEXELCALL_CONTRACT_H

#include "texelcall/descriptor.h"
#include "texelcall/types.h"

// The fallbacks, by name: X(NAME).
#define TEXELCALL_CONTRACT_FUNCTIONS(X) \
  X(read_sample_UNDEFINED_QUAD_INT)     \
  X(read_sample_UNDEFINED_QUAD_FLOAT)   \
  X(trans_coord_float_UNDEFINED)        \
  X(trans_coord_float_float_UNDEFINED)  \
  X(trap_function)                      \
  X(dummyFnc)

TEXELCALL_BEGIN_C

// Stubs for configurations without a function of their own: they read none
// of their arguments and no memory and return all-zero lanes.
texelcall_int4 read_sample_UNDEFINED_QUAD_INT(texelcall_int4 coord, const ImageDescriptor* image, const void* data);
texelcall_float4 read_sample_UNDEFINED_QUAD_FLOAT(texelcall_int4 coord, const ImageDescriptor* image, const void* data);
texelcall_int4 trans_coord_float_UNDEFINED(texelcall_float4 coord, const ImageDescriptor* image);
// Returns (0, 0, 0, 0) and writes neither output.
texelcall_float4 trans_coord_float_float_UNDEFINED(texelcall_float4 coord, const ImageDescriptor* image, texelcall_int4* c0, texelcall_int4* c1);

// For every callback slot that was never given a real function: writes
// "***Runtime error: reached an uninitialized image function***" and a
// newline to standard output, then executes a breakpoint trap.
void trap_function(void);

// Does nothing.
void dummyFnc(void);

TEXELCALL_END_C

#endif
