// vload_half<n>, vloada_half<n>, vstore_half<n>[_rte|_rtz|_rtp|_rtn] and
// vstorea_half<n>[...] of float and double lanes, from and to every address
// space: the conversions of half.h on the n half codes at p + offset * n
// (vloada/vstorea of 3 halves: p + offset * 4, the aligned vector's stride).
#include "cl_builtins/half.h"
#include "cl_builtins/stamps.h"

namespace texelcall::cl::fp16 {

// Counted in elements of p, not bytes. Only an aligned three-lane vector strides further than its
// width: at offset 2 it starts at element 8, the packed form at element 6.
template <class R, bool Aligned>
inline constexpr size_t kStride = Aligned&& width<R> == 3 ? 4 : width<R>;

template <class R, bool Aligned, class P>
TC_CL_INLINE R load_at(size_t offset, P p) {
  ushort h[width<R>];
  float f[width<R>];
  // Copies exactly width codes, so a three-lane aligned load never touches the fourth element of
  // its stride, and no alignment beyond that of p's own type is relied on.
  __builtin_memcpy(h, p + offset * kStride<R, Aligned>, sizeof h);
  decode<width<R>>(h, f);
  R r{};
  for (int i = 0; i < width<R>; ++i) set(r, i, f[i]);
  return r;
}
template <class R, class P>
TC_CL_INLINE R load(size_t offset, P p) {
  return load_at<R, false>(offset, p);
}
template <class R, class P>
TC_CL_INLINE R loada(size_t offset, P p) {
  return load_at<R, true>(offset, p);
}

// Float and double lanes both go through encode_lanes, which rounds once by M; narrowing a double
// to float beforehand would round it twice.
template <Rnd M, bool Aligned, class V, class P>
TC_CL_INLINE void store_at(V v, size_t offset, P p) {
  ushort h[width<V>];
  encode_lanes<M>(v, h);
  __builtin_memcpy(p + offset * kStride<V, Aligned>, h, sizeof h);
}
// R cannot be deduced from the arguments, so callers must name it explicitly, as for load. It is
// stamped as void, which is why the bodies return nothing.
#define TC_CL_HALF_STORE_MODE(suffix, mode, ...)           \
  template <class R, class V, class P>                     \
  TC_CL_INLINE R store##suffix(V v, size_t offset, P p) {  \
    store_at<Rnd::mode, false>(v, offset, p);              \
  }                                                        \
  template <class R, class V, class P>                     \
  TC_CL_INLINE R storea##suffix(V v, size_t offset, P p) { \
    store_at<Rnd::mode, true>(v, offset, p);               \
  }
TC_CL_ROUNDINGS(TC_CL_HALF_STORE_MODE)
#undef TC_CL_HALF_STORE_MODE

}  // namespace texelcall::cl::fp16

namespace tch = ::texelcall::cl::fp16;

// The name is given in two parts because the width goes between them, as in vstore_half4_rte.
TC_CL_DEFINE(TC_CL_SET_SINGLE, (vload_half, ), tch::load, HALF_LOAD, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_SINGLE_VECTOR, (vloada_half, ), tch::loada, HALF_LOAD, TC_CL_R_SAME, CALL)
#define TC_CL_HALF_STORES(suffix, mode, ...)                                                               \
  TC_CL_DEFINE(TC_CL_SET_FLOAT, (vstore_half, suffix), tch::store##suffix, HALF_STORE, TC_CL_R_VOID, CALL) \
  TC_CL_DEFINE(TC_CL_SET_FLOAT_VECTOR, (vstorea_half, suffix), tch::storea##suffix, HALF_STORE, TC_CL_R_VOID, CALL)
TC_CL_ROUNDINGS(TC_CL_HALF_STORES)
