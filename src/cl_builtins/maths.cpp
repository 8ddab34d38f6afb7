// Every maths function of the lists in every overload.
#include "cl_builtins/maths.h"

namespace tc = ::texelcall::cl;

#define TC_M(name, set, shape, how) TC_CL_DEFINE(set, name, tc::fn::name, shape, TC_CL_R_SAME, how)
TC_CL_MATH_UNARY(TC_M, TC_CL_SET_FLOAT, V, LANES)
TC_CL_MATH_BINARY(TC_M, TC_CL_SET_FLOAT, VV, LANES)
TC_CL_MATH_BINARY_SCALAR(TC_M, TC_CL_SET_FLOAT_VECTOR, VS, LANES)
TC_CL_MATH_TERNARY(TC_M, TC_CL_SET_FLOAT, VVV, LANES)
TC_CL_MATH_INT_ARG(TC_M, TC_CL_SET_FLOAT, VI, LANES)
TC_M(ldexp, TC_CL_SET_FLOAT_VECTOR, VI1, LANES)
TC_CL_MATH_POINTER(TC_M, TC_CL_SET_FLOAT, VP, STORED)
TC_M(frexp, TC_CL_SET_FLOAT, VPI, STORED)

// native_<name> and half_<name> of float: the same functions.
#define TC_N(name, prefix, shape) TC_CL_DEFINE(TC_CL_SET_SINGLE, prefix##name, tc::fn::name, shape, TC_CL_R_SAME, LANES)
#define TC_N_PREFIX(prefix, ...) TC_CL_NATIVE_UNARY(TC_N, prefix, V) TC_CL_NATIVE_BINARY(TC_N, prefix, VV)
TC_CL_NATIVE_PREFIXES(TC_N_PREFIX)
