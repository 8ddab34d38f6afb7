// Exported bit counts, mask expansion, pipe and sampler conversions, stamped
// from the lists of texelcall/builtins.h.
#include "builtins/bitscan.h"
#include "texelcall/builtins.h"

using namespace texelcall;

// TC_BIT_SCAN pastes its op token onto TC_LEADING_, so a list entry's clz or ctz picks the
// template's bool at compile time; a new op needs its own define here.
#define TC_LEADING_clz true
#define TC_LEADING_ctz false
#define TC_BIT_SCAN(op, N, B)                                                          \
  TC_EXPORT tc_v##N##u##B __ocl_helper_##op##_v##N##u##B(tc_v##N##u##B x) {            \
    return bit_scan_member<TC_LEADING_##op>(x);                                                             \
  }
TEXELCALL_BIT_SCANS(TC_BIT_SCAN)

TC_EXPORT void __ocl_expand_mask_4x16(uint16_t m, uint16_t* out0, uint16_t* out1, uint16_t* out2,
                                      uint16_t* out3) {
  // Each bit of m becomes four equal bits, lowest first: m = 0x0012 gives out0 = 0x00F0, out1 =
  // 0x000F and zero in the rest.
  expand_mask(m, out0, out1, out2, out3);
}

TC_EXPORT void* __ocl_wpipe2ptr(void* write_pipe) { return write_pipe; }
TC_EXPORT void* __ocl_rpipe2ptr(void* read_pipe) { return read_pipe; }

TC_EXPORT int32_t __translate_sampler_initializer(int32_t initializer) { return initializer; }
