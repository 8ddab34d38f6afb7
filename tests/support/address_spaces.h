// A kernel that asks the address-space queries of generic pointers
// (to_global, to_local, to_private, get_fence) about pointers into every
// space: its buffers, its kernel-scope __local variables and its __local
// parameter, private scalars, arrays and a struct's member, one pointer whose
// space depends on the work-item, and one query in a function of its own;
// with WAIT defined it asks again across a barrier, which moves its private
// memory to a work-group function's storage. OpenCL C 2.0 and 3.0.
//
// Kernel spaces(global uint* out, global const int* in, local float* t)
// with work-groups of at most 64 and `t` of 64 floats; each work-item writes
// kSpacesWords words at out + global id * kSpacesWords: the answers of one
// round, the same after the barrier, then what the private and __local
// memory hold after it: want_spaces tells each.
#ifndef TEXELCALL_TESTS_SUPPORT_ADDRESS_SPACES_H
#define TEXELCALL_TESTS_SUPPORT_ADDRESS_SPACES_H

#include <cstddef>
#include <cstdint>

namespace tc_test {

constexpr unsigned kSpacesRound = 10, kSpacesWords = 2 * kSpacesRound + 2;

// WORDS and ROUND_WORDS: kSpacesWords and kSpacesRound.
const char kSpacesSource[] = R"(
#define WORDS 22
#define ROUND_WORDS 10
// The queries of p as one number: 1, 2 and 4 when to_global, to_local and
// to_private keep p (64 when one gives another non-NULL pointer), plus
// get_fence's flags times 8.
#define SPACES(p)                                                          \
  ((to_global(p) ? (to_global(p) == (p) ? 1u : 64u) : 0u) |                \
   (to_local(p) ? (to_local(p) == (p) ? 2u : 64u) : 0u) |                  \
   (to_private(p) ? (to_private(p) == (p) ? 4u : 64u) : 0u) | get_fence(p) << 3)

typedef struct { float f; char c[3]; } pair;

__attribute__((noinline)) uint spaces_of(generic const void* p) { return SPACES(p); }

kernel void spaces(global uint* out, global const int* in, local float* t) {
  local int l[64];
  local pair lpair;
  const size_t lid = get_local_id(0), gid = get_global_id(0);
  int x = in[gid];
  int a[8];
  for (int i = 0; i < 8; ++i) a[i] = in[gid] + i;
  pair s = {1.5f, {1, 2, 3}};
  l[lid] = x;
  t[lid] = (float)x;
  generic const int* pin = in + gid;
  generic uint* pout = out + gid * WORDS;
  generic int* pl = l + lid;
  generic float* pt = t + lid;
  generic char* plpair = &lpair.c[gid % 3];
  generic int* px = &x;
  generic int* pa = a + gid % 8;
  generic char* ps = &s.c[gid % 3];
  generic int* pick = (gid & 1) ? (generic int*)(a + 1) : (generic int*)(l + lid);
  global uint* o = out + gid * WORDS;
#define ROUND(at)               \
  o[at] = SPACES(pin);          \
  o[at + 1] = SPACES(pout);     \
  o[at + 2] = SPACES(pl);       \
  o[at + 3] = SPACES(pt);       \
  o[at + 4] = SPACES(plpair);   \
  o[at + 5] = SPACES(px);       \
  o[at + 6] = SPACES(pa);       \
  o[at + 7] = SPACES(ps);       \
  o[at + 8] = SPACES(pick);     \
  o[at + 9] = spaces_of(pa);
  ROUND(0)
#ifdef WAIT
  barrier(CLK_LOCAL_MEM_FENCE);
#endif
  ROUND(ROUND_WORDS)
  o[2 * ROUND_WORDS] = *pa + *px + ps[0] + *pl;
  o[2 * ROUND_WORDS + 1] = *pick + (int)*pt;
}
)";

// What word w (< kSpacesWords) of work-item `gid` answers, given in[gid].
inline uint32_t want_spaces(unsigned w, size_t gid, int32_t in) {
  constexpr uint32_t global = 1 | 2 << 3, local = 2 | 1 << 3, private_ = 4 | 2 << 3;
  if (w == 2 * kSpacesRound) return uint32_t(in + int32_t(gid % 8) + in + int32_t(gid % 3 + 1) + in);
  if (w == 2 * kSpacesRound + 1) return uint32_t((gid & 1 ? in + 1 : in) + in);
  switch (w % kSpacesRound) {
    case 0:
    case 1: return global;
    case 2:
    case 3:
    case 4: return local;
    case 8: return gid & 1 ? private_ : local;
    default: return private_;
  }
}

}  // namespace tc_test

#endif
