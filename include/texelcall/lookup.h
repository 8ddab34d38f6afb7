// Name lookup: every exported function and object of the library by its
// exported name, with its kind and family (texelcall_lookup,
// texelcall_symbol_*). Part of the runtime helpers (texelcall_runtime).
#ifndef TEXELCALL_LOOKUP_H
#define TEXELCALL_LOOKUP_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/status.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

enum texelcall_kind { TEXELCALL_KIND_FUNCTION = 1, TEXELCALL_KIND_OBJECT = 2 };

enum texelcall_family {
  TEXELCALL_FAMILY_CONTRACT = 1,  // trap_function, dummyFnc, the UNDEFINED stubs
  TEXELCALL_FAMILY_CONSTANT,      // the exported constant objects
  TEXELCALL_FAMILY_TRANSLATOR,    // trans_coord_float_*, ProjectNearest, Unnormalize, ...
  TEXELCALL_FAMILY_DECODER,       // load_pixel_*, load_value_*, luminance_post_process, the sRGB table
  TEXELCALL_FAMILY_ENCODER,       // write_sample_*, cvt_to_norm
  TEXELCALL_FAMILY_NEAREST,       // read_sample_NEAREST_*, isOutOfBoundsInt, extract_pixel_pointer_quad
  TEXELCALL_FAMILY_LINEAR,        // read_sample_LINEAR*, SampleImage*
  TEXELCALL_FAMILY_VECTORISED,    // soa4_/soa8_/soa16_*
  TEXELCALL_FAMILY_BUILTIN,       // __ocl_*, __translate_sampler_initializer
};

typedef struct texelcall_symbol {
  const char* name;       // the exported (linker) name; mangled for C++ overloads
  const char* signature;  // the demangled signature of a C++ overload, else NULL
  const void* address;    // the function's or object's address
  int kind;               // texelcall_kind
  int family;             // texelcall_family
} texelcall_symbol;

// The address of the exported function or object `name`, or NULL when the
// library exports no such name. The vectorised building blocks are C++
// overloads and are found under their mangled names.
const void* texelcall_lookup(const char* name);

// Fills *out for `name` and returns 1, or returns 0 for an unknown name, a
// NULL name or a NULL out.
int texelcall_lookup_symbol(const char* name, texelcall_symbol* out);
// The same with a status: TEXELCALL_ERR_NULL_ARGUMENT (name or out NULL),
// TEXELCALL_ERR_UNKNOWN_NAME.
texelcall_status texelcall_try_lookup_symbol(const char* name, texelcall_symbol* out);

// The table in strcmp order of the names: count, and entry i (returns 0 when
// i is out of range or out is NULL).
size_t texelcall_symbol_count(void);
int texelcall_symbol_at(size_t index, texelcall_symbol* out);
// TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INDEX_OUT_OF_RANGE.
texelcall_status texelcall_try_symbol_at(size_t index, texelcall_symbol* out);

// "contract", "constant", "translator", ... ; NULL for an unknown family.
const char* texelcall_family_name(int family);

TEXELCALL_END_C

#endif
