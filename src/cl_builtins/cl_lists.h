// The lists the OpenCL C built-ins are stamped from: element types, widths,
// address spaces, rounding modes. Plain preprocessor lists, included by the
// library's sources and by the OpenCL C test kernels (the link test calls
// every function of these lists in every overload).
#ifndef TEXELCALL_CL_LISTS_H
#define TEXELCALL_CL_LISTS_H

#define TC_CL_CAT(a, b) TC_CL_CAT_I(a, b)
#define TC_CL_CAT_I(a, b) a##b

// ---- Lists ---------------------------------------------------------------
// Element types: X(type, ...).
#define TC_CL_SIGNED_TYPES(X, ...) X(char, __VA_ARGS__) X(short, __VA_ARGS__) X(int, __VA_ARGS__) X(long, __VA_ARGS__)
#define TC_CL_UNSIGNED_TYPES(X, ...) \
  X(uchar, __VA_ARGS__) X(ushort, __VA_ARGS__) X(uint, __VA_ARGS__) X(ulong, __VA_ARGS__)
#define TC_CL_INTEGER_TYPES(X, ...) TC_CL_SIGNED_TYPES(X, __VA_ARGS__) TC_CL_UNSIGNED_TYPES(X, __VA_ARGS__)
#define TC_CL_FLOAT_TYPES(X, ...) X(float, __VA_ARGS__) X(double, __VA_ARGS__)
#define TC_CL_ALL_TYPES(X, ...) TC_CL_INTEGER_TYPES(X, __VA_ARGS__) TC_CL_FLOAT_TYPES(X, __VA_ARGS__)
// Widths: X(suffix, count, ...); the scalar has the empty suffix.
#define TC_CL_VECTOR_WIDTHS(X, ...) \
  X(2, 2, __VA_ARGS__) X(3, 3, __VA_ARGS__) X(4, 4, __VA_ARGS__) X(8, 8, __VA_ARGS__) X(16, 16, __VA_ARGS__)
#define TC_CL_WIDTHS(X, ...) X(, 1, __VA_ARGS__) TC_CL_VECTOR_WIDTHS(X, __VA_ARGS__)
// The widths of the geometric functions.
#define TC_CL_GEOMETRIC_WIDTHS(X, ...) X(, 1, __VA_ARGS__) X(2, 2, __VA_ARGS__) X(3, 3, __VA_ARGS__) X(4, 4, __VA_ARGS__)
// Address spaces of pointer parameters: X(qualifier, ...). OpenCL C 1.2
// declares the pointer forms for __global, __local and __private memory,
// OpenCL C 2.0 for the generic address space (which OpenCL C 1.2 code cannot
// spell: the list leaves it out there); loads also read __constant memory.
#define TC_CL_STORE_SPACES(X, ...) \
  X(TC_CL_GLOBAL, __VA_ARGS__) X(TC_CL_LOCAL, __VA_ARGS__) \
  X(TC_CL_PRIVATE, __VA_ARGS__) TC_CL_IF_GENERIC(X, __VA_ARGS__)
#define TC_CL_LOAD_SPACES(X, ...) TC_CL_STORE_SPACES(X, __VA_ARGS__) X(TC_CL_CONSTANT, __VA_ARGS__)

#if !defined(__OPENCL_C_VERSION__) || __OPENCL_C_VERSION__ >= 200
#define TC_CL_IF_GENERIC(X, ...) X(TC_CL_GENERIC, __VA_ARGS__)
#else
#define TC_CL_IF_GENERIC(X, ...)
#endif
#ifdef __OPENCL_C_VERSION__
#define TC_CL_GENERIC __generic
#define TC_CL_GLOBAL __global
#define TC_CL_LOCAL __local
#define TC_CL_PRIVATE __private
#define TC_CL_CONSTANT __constant
#else
#define TC_CL_GENERIC __attribute__((opencl_generic))
#define TC_CL_GLOBAL __attribute__((opencl_global))
#define TC_CL_LOCAL __attribute__((opencl_local))
#define TC_CL_PRIVATE __attribute__((opencl_private))
#define TC_CL_CONSTANT __attribute__((opencl_constant))
#endif

// Conversions: X(suffix, mode, ...) for the rounding modes (the first is the
// default one), X(suffix, saturated, ...) for the saturation forms, which
// only integer destinations have.
#define TC_CL_ROUNDINGS(X, ...) \
  X(, Def, __VA_ARGS__) X(_rte, Rte, __VA_ARGS__) X(_rtz, Rtz, __VA_ARGS__) X(_rtp, Rtp, __VA_ARGS__) \
  X(_rtn, Rtn, __VA_ARGS__)
#define TC_CL_SATURATIONS(X, ...) X(, false, __VA_ARGS__) X(_sat, true, __VA_ARGS__)

// Maths functions by signature: X(name, ...) for gentype f(gentype) and so
// on; gentype is float or double of every width.
#define TC_CL_MATH_UNARY(X, ...)                                                                \
  X(floor, __VA_ARGS__) X(ceil, __VA_ARGS__) X(round, __VA_ARGS__) X(rint, __VA_ARGS__)         \
  X(trunc, __VA_ARGS__) X(fabs, __VA_ARGS__) X(sqrt, __VA_ARGS__) X(rsqrt, __VA_ARGS__)         \
  X(sin, __VA_ARGS__) X(cos, __VA_ARGS__) X(tan, __VA_ARGS__) X(asin, __VA_ARGS__)              \
  X(acos, __VA_ARGS__) X(atan, __VA_ARGS__) X(exp, __VA_ARGS__) X(exp2, __VA_ARGS__)            \
  X(exp10, __VA_ARGS__) X(log, __VA_ARGS__) X(log2, __VA_ARGS__) X(log10, __VA_ARGS__)          \
  X(cbrt, __VA_ARGS__) X(sinh, __VA_ARGS__) X(cosh, __VA_ARGS__) X(tanh, __VA_ARGS__)
#define TC_CL_MATH_BINARY(X, ...)                                                               \
  X(fmin, __VA_ARGS__) X(fmax, __VA_ARGS__) X(fmod, __VA_ARGS__) X(copysign, __VA_ARGS__)       \
  X(fdim, __VA_ARGS__) X(atan2, __VA_ARGS__) X(pow, __VA_ARGS__) X(powr, __VA_ARGS__)           \
  X(hypot, __VA_ARGS__)
// gentype f(gentype, scalar) besides f(gentype, gentype), vectors only.
#define TC_CL_MATH_BINARY_SCALAR(X, ...) X(fmin, __VA_ARGS__) X(fmax, __VA_ARGS__)
#define TC_CL_MATH_TERNARY(X, ...) X(fma, __VA_ARGS__) X(mad, __VA_ARGS__)
// gentype f(gentype, intn); ldexp also takes one int for a vector.
#define TC_CL_MATH_INT_ARG(X, ...) X(pown, __VA_ARGS__) X(ldexp, __VA_ARGS__)
// gentype f(gentype, ptr gentype *) for every address space.
#define TC_CL_MATH_POINTER(X, ...) X(sincos, __VA_ARGS__) X(fract, __VA_ARGS__) X(modf, __VA_ARGS__)
// native_<name> and half_<name>, float only.
#define TC_CL_NATIVE_UNARY(X, ...)                                                              \
  X(cos, __VA_ARGS__) X(exp, __VA_ARGS__) X(exp2, __VA_ARGS__) X(exp10, __VA_ARGS__)            \
  X(log, __VA_ARGS__) X(log2, __VA_ARGS__) X(log10, __VA_ARGS__) X(recip, __VA_ARGS__)          \
  X(rsqrt, __VA_ARGS__) X(sin, __VA_ARGS__) X(sqrt, __VA_ARGS__) X(tan, __VA_ARGS__)
#define TC_CL_NATIVE_BINARY(X, ...) X(divide, __VA_ARGS__) X(powr, __VA_ARGS__)
#define TC_CL_NATIVE_PREFIXES(X, ...) X(native_, __VA_ARGS__) X(half_, __VA_ARGS__)

// Common functions of float and double: X(name, ...) by signature.
// gentype f(gentype) / f(gentype, gentype) / f(gentype, gentype, gentype);
// the _SCALAR lists also have vector forms whose last (or first) arguments
// are scalars.
#define TC_CL_COMMON_UNARY(X, ...) X(sign, __VA_ARGS__) X(degrees, __VA_ARGS__) X(radians, __VA_ARGS__)
#define TC_CL_COMMON_BINARY(X, ...) X(min, __VA_ARGS__) X(max, __VA_ARGS__) X(step, __VA_ARGS__)
#define TC_CL_COMMON_TERNARY(X, ...) X(clamp, __VA_ARGS__) X(mix, __VA_ARGS__) X(smoothstep, __VA_ARGS__)
// f(gentype, scalar): min, max; f(gentype, gentype, scalar): mix;
// f(gentype, scalar, scalar): clamp; f(scalar, gentype): step;
// f(scalar, scalar, gentype): smoothstep.
#define TC_CL_COMMON_VS(X, ...) X(min, __VA_ARGS__) X(max, __VA_ARGS__)
#define TC_CL_COMMON_VVS(X, ...) X(mix, __VA_ARGS__)
#define TC_CL_COMMON_VSS(X, ...) X(clamp, __VA_ARGS__)
#define TC_CL_COMMON_SV(X, ...) X(step, __VA_ARGS__)
#define TC_CL_COMMON_SSV(X, ...) X(smoothstep, __VA_ARGS__)

// Integer functions of every integer type: ugentype f(gentype) (abs),
// ugentype f(gentype, gentype) (abs_diff), gentype f(gentype...) by arity.
#define TC_CL_INTEGER_UNARY(X, ...) X(popcount, __VA_ARGS__) X(clz, __VA_ARGS__)
#define TC_CL_INTEGER_BINARY(X, ...)                                                          \
  X(add_sat, __VA_ARGS__) X(sub_sat, __VA_ARGS__) X(hadd, __VA_ARGS__) X(rhadd, __VA_ARGS__)    \
  X(mul_hi, __VA_ARGS__) X(rotate, __VA_ARGS__) X(min, __VA_ARGS__) X(max, __VA_ARGS__)
#define TC_CL_INTEGER_TERNARY(X, ...) X(mad_hi, __VA_ARGS__) X(clamp, __VA_ARGS__)
// f(gentype, scalar) and f(gentype, scalar, scalar) vector forms.
#define TC_CL_INTEGER_VS(X, ...) X(min, __VA_ARGS__) X(max, __VA_ARGS__)
#define TC_CL_INTEGER_VSS(X, ...) X(clamp, __VA_ARGS__)
// int and uint only.
#define TC_CL_INT24_TYPES(X, ...) X(int, __VA_ARGS__) X(uint, __VA_ARGS__)
// upsample: X(hi type, lo type, result type, ...).
#define TC_CL_UPSAMPLE_TYPES(X, ...)                                                          \
  X(char, uchar, short, __VA_ARGS__) X(uchar, uchar, ushort, __VA_ARGS__)                       \
  X(short, ushort, int, __VA_ARGS__) X(ushort, ushort, uint, __VA_ARGS__)                       \
  X(int, uint, long, __VA_ARGS__) X(uint, uint, ulong, __VA_ARGS__)

// Geometric functions: dot, length, distance, normalize at these widths
// (fast_ forms float only), cross at 3 and 4.
#define TC_CL_CROSS_WIDTHS(X, ...) X(3, 3, __VA_ARGS__) X(4, 4, __VA_ARGS__)

// Relational functions of float and double: intn f(gentype[, gentype]) (int
// for scalars, longn for double vectors).
#define TC_CL_RELATIONAL_UNARY(X, ...) \
  X(isfinite, __VA_ARGS__) X(isinf, __VA_ARGS__) X(isnan, __VA_ARGS__) X(isnormal, __VA_ARGS__) X(signbit, __VA_ARGS__)
#define TC_CL_RELATIONAL_BINARY(X, ...)                                                       \
  X(isequal, __VA_ARGS__) X(isnotequal, __VA_ARGS__) X(isgreater, __VA_ARGS__)                  \
  X(isgreaterequal, __VA_ARGS__) X(isless, __VA_ARGS__) X(islessequal, __VA_ARGS__)             \
  X(islessgreater, __VA_ARGS__) X(isordered, __VA_ARGS__) X(isunordered, __VA_ARGS__)
// int any(igentype), int all(igentype) for the signed integer types;
// select(gentype, gentype, igentype or ugentype) and bitselect(gentype x 3)
// for every type.
#define TC_CL_ANY_ALL(X, ...) X(any, __VA_ARGS__) X(all, __VA_ARGS__)

// half (cl_khr_fp16), a type of its own beside the lists above.
#define TC_CL_HALF_TYPES(X, ...) X(half, __VA_ARGS__)

// Atomic functions. OpenCL C 1.1 atomic_<op> of int and uint and OpenCL C
// 1.0 atom_<op> (the 32- and 64-bit base and extended atomics extensions)
// also of long and ulong, on volatile pointers to __global and __local
// memory; atomic_xchg also of float.
#define TC_CL_ATOMIC_SPACES(X, ...) X(TC_CL_GLOBAL, __VA_ARGS__) X(TC_CL_LOCAL, __VA_ARGS__)
#define TC_CL_ATOMIC_INT32_TYPES(X, ...) X(int, __VA_ARGS__) X(uint, __VA_ARGS__)
#define TC_CL_ATOMIC_INT_TYPES(X, ...) \
  TC_CL_ATOMIC_INT32_TYPES(X, __VA_ARGS__) X(long, __VA_ARGS__) X(ulong, __VA_ARGS__)
#define TC_CL_ATOMIC_XCHG_TYPES(X, ...) TC_CL_ATOMIC_INT32_TYPES(X, __VA_ARGS__) X(float, __VA_ARGS__)
// Each returns the old value: f(p, v) for X(op, ...), f(p) for inc and dec,
// besides xchg(p, v) and cmpxchg(p, cmp, v).
#define TC_CL_ATOMIC_BINARY(X, ...)                                                                  \
  X(add, __VA_ARGS__)                                                                                \
  X(sub, __VA_ARGS__) X(min, __VA_ARGS__) X(max, __VA_ARGS__) X(and, __VA_ARGS__) X(or, __VA_ARGS__) \
      X(xor, __VA_ARGS__)
#define TC_CL_ATOMIC_UNARY(X, ...) X(inc, __VA_ARGS__) X(dec, __VA_ARGS__)
// OpenCL C 2.0 atomics on atomic_<type> in the generic address space:
// init, load, store, exchange and compare_exchange of every type,
// atomic_fetch_<op> of the integer types (add and sub also of atomic_uintptr_t
// with a ptrdiff_t operand); each but init also _explicit with a memory order
// and with an order and a scope.
#define TC_CL_C11_INT_TYPES(X, ...) X(int, __VA_ARGS__) X(uint, __VA_ARGS__) X(long, __VA_ARGS__) X(ulong, __VA_ARGS__)
#define TC_CL_C11_TYPES(X, ...) TC_CL_C11_INT_TYPES(X, __VA_ARGS__) X(float, __VA_ARGS__) X(double, __VA_ARGS__)
#define TC_CL_C11_FETCH(X, ...)                                                                      \
  X(add, __VA_ARGS__)                                                                                \
  X(sub, __VA_ARGS__) X(or, __VA_ARGS__) X(xor, __VA_ARGS__) X(and, __VA_ARGS__) X(min, __VA_ARGS__) \
      X(max, __VA_ARGS__)
#define TC_CL_C11_COMPARE_EXCHANGE(X, ...) X(strong, __VA_ARGS__) X(weak, __VA_ARGS__)

// A list nested in an expansion of itself: TC_CL_DEFER(TC_CL_ALL_TYPES_I)()(X, ...)
// inside TC_CL_EXPAND(TC_CL_ALL_TYPES(Y)) expands after the outer list.
#define TC_CL_EMPTY()
#define TC_CL_DEFER(m) m TC_CL_EMPTY()
#define TC_CL_EXPAND(...) __VA_ARGS__
#define TC_CL_ALL_TYPES_I() TC_CL_ALL_TYPES

#endif
