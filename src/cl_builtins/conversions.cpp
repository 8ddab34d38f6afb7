// Every conversion: for each destination and source type, width, saturation
// form (integer destinations) and rounding mode, one overload.
#include "cl_builtins/conversions.h"
#include "common/export.h"

#define TC_CONV_ONE(rsuffix, mode, ssuffix, sat, wsuffix, n, S, D)                          \
  TC_EXPORT_CXX D##wsuffix convert_##D##wsuffix##ssuffix##rsuffix(S##wsuffix x) {           \
    return ::texelcall::cl::convert<D##wsuffix, sat, ::texelcall::cl::Rnd::mode>(x);         \
  }
#define TC_CONV_SAT(ssuffix, sat, ...) TC_CL_ROUNDINGS(TC_CONV_ONE, ssuffix, sat, __VA_ARGS__)
#define TC_CONV_TO_INT(wsuffix, n, S, D) TC_CL_SATURATIONS(TC_CONV_SAT, wsuffix, n, S, D)
#define TC_CONV_TO_FLOAT(wsuffix, n, S, D) TC_CONV_SAT(, false, wsuffix, n, S, D)
#define TC_CONV_FROM(S, D, kind) TC_CL_WIDTHS(TC_CONV_TO_##kind, S, D)
#define TC_CONV_TO(D, kind) TC_CL_DEFER(TC_CL_ALL_TYPES_I)()(TC_CONV_FROM, D, kind)

TC_CL_EXPAND(TC_CL_INTEGER_TYPES(TC_CONV_TO, INT) TC_CL_FLOAT_TYPES(TC_CONV_TO, FLOAT))
