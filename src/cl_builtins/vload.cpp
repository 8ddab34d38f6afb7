// vload<n> and vstore<n> of every type and vector width: element by element
// (the address needs only the element's alignment), from __global, __local,
// __constant and __private memory and to the first three.
#include "cl_builtins/cl_types.h"
#include "common/export.h"

#define TC_V_LOAD_SPACE(space, w, n, T)                                  \
  TC_EXPORT_CXX T##w vload##w(size_t offset, const space T* p) {         \
    T##w v{};                                                            \
    __builtin_memcpy(&v, p + offset * n, n * sizeof(T));                 \
    return v;                                                            \
  }
#define TC_V_STORE_SPACE(space, w, n, T)                                 \
  TC_EXPORT_CXX void vstore##w(T##w v, size_t offset, space T* p) {      \
    __builtin_memcpy(p + offset * n, &v, n * sizeof(T));                 \
  }
#define TC_V_W(w, n, T) TC_CL_LOAD_SPACES(TC_V_LOAD_SPACE, w, n, T) TC_CL_STORE_SPACES(TC_V_STORE_SPACE, w, n, T)
#define TC_V_T(T, ...) TC_CL_VECTOR_WIDTHS(TC_V_W, T)
TC_CL_ALL_TYPES(TC_V_T)
