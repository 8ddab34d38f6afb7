// Atomic functions: OpenCL C 1.1 atomic_<op> and OpenCL C 1.0 atom_<op> on
// volatile __global and __local pointers, and the OpenCL C 2.0 atomics on
// atomic_<type> objects in the generic address space, with their _explicit
// forms.
//
// Each is one lock-free instruction (or compare-exchange loop, for min and
// max) of the compiler's __atomic built-ins on the object's integer bits:
// float and double objects are exchanged, loaded, stored and compared as
// their bits, so compare_exchange compares bit patterns (-0.0 is not +0.0, a
// NaN equals a NaN of the same bits), as C11 does. The 2.0 forms take the
// memory order they are given (a kernel's constant order folds once the
// bitcode module is inlined); the 1.x forms, which OpenCL C calls relaxed, are
// sequentially consistent, which costs nothing on x86 (every read-modify-write
// is a locked instruction) and keeps the compiler from moving other accesses
// across them. Every memory scope is the whole device: there is no narrower
// one on this processor. atomic_init stores with a relaxed atomic store.
#include "cl_builtins/stamps.h"

// OpenCL C's memory orders and scopes, under their OpenCL C names (the
// names are part of the mangled ones) and values.
enum memory_order {
  memory_order_relaxed = __ATOMIC_RELAXED,
  memory_order_acquire = __ATOMIC_ACQUIRE,
  memory_order_release = __ATOMIC_RELEASE,
  memory_order_acq_rel = __ATOMIC_ACQ_REL,
  memory_order_seq_cst = __ATOMIC_SEQ_CST
};
enum memory_scope {
  memory_scope_work_item = __OPENCL_MEMORY_SCOPE_WORK_ITEM,
  memory_scope_work_group = __OPENCL_MEMORY_SCOPE_WORK_GROUP,
  memory_scope_device = __OPENCL_MEMORY_SCOPE_DEVICE,
  memory_scope_all_svm_devices = __OPENCL_MEMORY_SCOPE_ALL_SVM_DEVICES,
  memory_scope_sub_group = __OPENCL_MEMORY_SCOPE_SUB_GROUP
};

namespace texelcall::cl::atomics {

constexpr memory_order kSeq = memory_order_seq_cst;

// The integer an atomic object of type V is operated on as, and the object
// as that integer (every address space is the same memory on this target).
template <class V>
using word = std::conditional_t<std::is_floating_point_v<V>, uint_of<V>, V>;
template <class V, class P>
TC_CL_INLINE volatile word<V>* word_ptr(P p) {
  return (volatile word<V>*)p;
}

// Read-modify-write operations of the integer types: the old value. R is
// the object's type (a ptrdiff_t operand of atomic_uintptr_t wraps to it).
#define TC_CL_ATOMIC_FETCH(op)                                        \
  template <class R, class P, class V>                                \
  TC_CL_INLINE R fetch_##op(P p, V v, memory_order o = kSeq) {        \
    return __atomic_fetch_##op(word_ptr<R>(p), static_cast<R>(v), o); \
  }
TC_CL_ATOMIC_FETCH(add)
TC_CL_ATOMIC_FETCH(sub)
TC_CL_ATOMIC_FETCH(and)
TC_CL_ATOMIC_FETCH(or)
TC_CL_ATOMIC_FETCH(xor)
TC_CL_ATOMIC_FETCH(min)
TC_CL_ATOMIC_FETCH(max)
#undef TC_CL_ATOMIC_FETCH

template <class R, class P>
TC_CL_INLINE R inc(P p) {
  return fetch_add<R>(p, R(1));
}
template <class R, class P>
TC_CL_INLINE R dec(P p) {
  return fetch_sub<R>(p, R(1));
}

template <class R, class P, class V>
TC_CL_INLINE R exchange(P p, V v, memory_order o = kSeq) {
  return bits<R>(__atomic_exchange_n(word_ptr<V>(p), bits<word<V>>(v), o));
}

template <class R, class P>
TC_CL_INLINE R load(P p, memory_order o = kSeq) {
  return bits<R>(__atomic_load_n(word_ptr<R>(p), o));
}
template <class R, class P, class V>
TC_CL_INLINE R store(P p, V v, memory_order o = kSeq) {
  __atomic_store_n(word_ptr<V>(p), bits<word<V>>(v), o);
}
template <class R, class P, class V>
TC_CL_INLINE R init(P p, V v) {
  store<R>(p, v, memory_order_relaxed);
}

// atomic_cmpxchg: the old value, v stored where it equalled cmp.
template <class R, class P, class V>
TC_CL_INLINE R cmpxchg(P p, V cmp, V v) {
  word<V> old = bits<word<V>>(cmp);
  __atomic_compare_exchange_n(word_ptr<V>(p), &old, bits<word<V>>(v), false, kSeq, kSeq);
  return bits<R>(old);
}
// compare_exchange: whether *p held *e (then v is stored); where not, *e
// receives the value *p held. The weak form never fails spuriously here.
template <bool Weak>
struct compare_exchange {
  template <class R, class P, class E, class V>
  static TC_CL_INLINE R call(P p, E e, V v, memory_order o = kSeq, memory_order f = kSeq) {
    word<V> expected = bits<word<V>>(*e);
    bool ok = __atomic_compare_exchange_n(word_ptr<V>(p), &expected, bits<word<V>>(v), Weak, o, f);
    if (!ok) *e = bits<V>(expected);
    return ok;
  }
};
template <class R, class... A>
TC_CL_INLINE R compare_exchange_strong(A... a) {
  return compare_exchange<false>::call<R>(a...);
}
template <class R, class... A>
TC_CL_INLINE R compare_exchange_weak(A... a) {
  return compare_exchange<true>::call<R>(a...);
}

// atomic_flag: an atomic_int, set when non-zero.
template <class R, class P>
TC_CL_INLINE R flag_test_and_set(P p, memory_order o = kSeq) {
  return __atomic_exchange_n(word_ptr<int>(p), 1, o) != 0;
}
template <class R, class P>
TC_CL_INLINE R flag_clear(P p, memory_order o = kSeq) {
  __atomic_store_n(word_ptr<int>(p), 0, o);
}

}  // namespace texelcall::cl::atomics

namespace tca = ::texelcall::cl::atomics;

// OpenCL C 1.1 atomic_<op> (int, uint) and 1.0 atom_<op> (also long, ulong).
#define TC_CL_ATOM_FORMS(op, impl, shape, set32, set)               \
  TC_CL_DEFINE(set32, atomic_##op, impl, shape, TC_CL_R_SAME, CALL) \
  TC_CL_DEFINE(set, atom_##op, impl, shape, TC_CL_R_SAME, CALL)
#define TC_CL_ATOM_BINARY(op, ...) \
  TC_CL_ATOM_FORMS(op, tca::fetch_##op, ATOM_PV, TC_CL_SET_ATOMIC_INT32, TC_CL_SET_ATOMIC_INT)
#define TC_CL_ATOM_UNARY(op, ...) TC_CL_ATOM_FORMS(op, tca::op, ATOM_P, TC_CL_SET_ATOMIC_INT32, TC_CL_SET_ATOMIC_INT)
TC_CL_ATOMIC_BINARY(TC_CL_ATOM_BINARY)
TC_CL_ATOMIC_UNARY(TC_CL_ATOM_UNARY)
TC_CL_ATOM_FORMS(xchg, tca::exchange, ATOM_PV, TC_CL_SET_ATOMIC_XCHG, TC_CL_SET_ATOMIC_INT)
TC_CL_ATOM_FORMS(cmpxchg, tca::cmpxchg, ATOM_PVV, TC_CL_SET_ATOMIC_INT32, TC_CL_SET_ATOMIC_INT)

// OpenCL C 2.0: atomic_<name>, atomic_<name>_explicit with a memory order
// (shape ...O) and with an order and a scope (shape ...OS).
#define TC_CL_C11_FORMS(set, name, shape, result)                                \
  TC_CL_DEFINE(set, atomic_##name, tca::name, shape, result, CALL)               \
  TC_CL_DEFINE(set, atomic_##name##_explicit, tca::name, shape##O, result, CALL) \
  TC_CL_DEFINE(set, atomic_##name##_explicit, tca::name, shape##OS, result, CALL)
#define TC_CL_C11_FETCH_FORMS(op, ...) TC_CL_C11_FORMS(TC_CL_SET_C11_INT, fetch_##op, C11_PV, TC_CL_R_SAME)
#define TC_CL_C11_COMPARE_EXCHANGE_FORMS(kind, ...) \
  TC_CL_C11_FORMS(TC_CL_SET_C11, compare_exchange_##kind, C11_PEV, TC_CL_R_BOOL)
TC_CL_DEFINE(TC_CL_SET_C11, atomic_init, tca::init, C11_PV, TC_CL_R_VOID, CALL)
TC_CL_C11_FORMS(TC_CL_SET_C11, load, C11_P, TC_CL_R_SAME)
TC_CL_C11_FORMS(TC_CL_SET_C11, store, C11_PV, TC_CL_R_VOID)
TC_CL_C11_FORMS(TC_CL_SET_C11, exchange, C11_PV, TC_CL_R_SAME)
TC_CL_C11_COMPARE_EXCHANGE(TC_CL_C11_COMPARE_EXCHANGE_FORMS)
TC_CL_C11_FETCH(TC_CL_C11_FETCH_FORMS)
TC_CL_C11_FORMS(TC_CL_SET_C11_UINTPTR, fetch_add, C11_PD, TC_CL_R_SAME)
TC_CL_C11_FORMS(TC_CL_SET_C11_UINTPTR, fetch_sub, C11_PD, TC_CL_R_SAME)
TC_CL_C11_FORMS(TC_CL_SET_C11_FLAG, flag_test_and_set, C11_P, TC_CL_R_BOOL)
TC_CL_C11_FORMS(TC_CL_SET_C11_FLAG, flag_clear, C11_P, TC_CL_R_VOID)
