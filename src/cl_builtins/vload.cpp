// vload<n> and vstore<n> of every type and vector width: element by element
// (the address needs only the element's alignment), from __global, __local,
// __constant and __private memory and to the first three.
#include "cl_builtins/half.h"
#include "cl_builtins/stamps.h"

namespace texelcall::cl {

template <class V, class P>
TC_CL_INLINE V vload(size_t offset, P p) {
  V v{};
  __builtin_memcpy(&v, p + offset * width<V>, width<V> * sizeof(elem<V>));
  return v;
}
template <class R, class V, class P>
TC_CL_INLINE R vstore(V v, size_t offset, P p) {
  __builtin_memcpy(p + offset * width<V>, &v, width<V> * sizeof(elem<V>));
}

}  // namespace texelcall::cl

TC_CL_DEFINE(TC_CL_SET_ALL_VECTOR, vload, ::texelcall::cl::vload, LOAD, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_ALL_VECTOR, vstore, ::texelcall::cl::vstore, STORE, TC_CL_R_VOID, CALL)
// half: also the scalar vload and vstore that opencl-c.h declares for it.
TC_CL_DEFINE(TC_CL_SET_HALF, vload, ::texelcall::cl::vload, LOAD, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_HALF, vstore, ::texelcall::cl::vstore, STORE, TC_CL_R_VOID, CALL)
