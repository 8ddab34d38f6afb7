// Calls every built-in of the lists in every overload, stamped from the
// library's own lists: linking this file against the archive leaves no name
// unresolved only if the archive defines each overload under the name clang
// gives its declaration here.
#include "cl_builtins/cl_lists.h"

#define IN(T) (*(const __global T *)in)
#define OUT(T) (*(__global T *)out)

// Conversions.
#define CONV_ONE(rsuffix, mode, ssuffix, sat, wsuffix, n, S, D) \
  OUT(D##wsuffix) = convert_##D##wsuffix##ssuffix##rsuffix(IN(S##wsuffix));
#define CONV_SAT(ssuffix, sat, ...) TC_CL_ROUNDINGS(CONV_ONE, ssuffix, sat, __VA_ARGS__)
#define CONV_TO_INT(wsuffix, n, S, D) TC_CL_SATURATIONS(CONV_SAT, wsuffix, n, S, D)
#define CONV_TO_FLOAT(wsuffix, n, S, D) CONV_SAT(, false, wsuffix, n, S, D)
#define CONV_FROM(S, D, kind) TC_CL_WIDTHS(CONV_TO_##kind, S, D)
#define CONV_TO(D, kind) TC_CL_DEFER(TC_CL_ALL_TYPES_I)()(CONV_FROM, D, kind)

void link_conversions(const __global uchar *in, __global uchar *out) {
  TC_CL_EXPAND(TC_CL_INTEGER_TYPES(CONV_TO, INT) TC_CL_FLOAT_TYPES(CONV_TO, FLOAT))
}
