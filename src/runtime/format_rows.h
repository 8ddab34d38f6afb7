// The per-format rows of the runtime helpers, stamped from the format list:
// capabilities, readers and writer of each format. Shared by the capability
// queries and the selection.
#ifndef TEXELCALL_SRC_RUNTIME_FORMAT_ROWS_H
#define TEXELCALL_SRC_RUNTIME_FORMAT_ROWS_H

#include <stdint.h>

#include <type_traits>

#include "common/format.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

// Internal linkage, as every definition of the runtime archive that is not
// exported.
namespace {

#define TC_FN(NAME) reinterpret_cast<texelcall_fn>(&NAME)

template <class R>
constexpr int result_type_of() {
  return std::is_same<R, float4>::value ? TEXELCALL_RESULT_FLOAT
         : std::is_same<R, int4>::value ? TEXELCALL_RESULT_INT
                                        : TEXELCALL_RESULT_UINT;
}

struct FormatRow {
  uint32_t order, type;  // OpenCL values
  int result;
  uint32_t bytes, channels, channel_bytes;
  int32_t lane_channel[4];
  uint32_t one_lanes;
  bool filterable, vectorised;
  texelcall_fn nearest[2];    // [0] CLAMP, [1] NO_CLAMP
  texelcall_fn linear[3][2];  // [dimension - 1][NO_CLAMP]; null when not filterable
  texelcall_fn write;
  const char* name;  // "<ORDER>_<TYPE>", as the function names spell the format
};

#define TC_LINEAR_FN(D, K, O, T) TC_FN(read_sample_LINEAR##D##D_##K##_##O##_##T)
#define TC_LINEAR_ROW(O, T)                                              \
  {TC_LINEAR_FN(1, CLAMP, O, T), TC_LINEAR_FN(1, NO_CLAMP, O, T)},       \
      {TC_LINEAR_FN(2, CLAMP, O, T), TC_LINEAR_FN(2, NO_CLAMP, O, T)}, { \
    TC_LINEAR_FN(3, CLAMP, O, T), TC_LINEAR_FN(3, NO_CLAMP, O, T)        \
  }

#define TC_FORMAT_ROW(O, T, RET, LIN, SOA)                                                                        \
  FormatRow{TEXELCALL_CL_##O,                                                                                     \
            TEXELCALL_CL_##T,                                                                                     \
            result_type_of<RET>(),                                                                                \
            uint32_t(texelcall::pixel_bytes(texelcall::Order::O, texelcall::Type::T)),                            \
            uint32_t(texelcall::channel_count(texelcall::Order::O)),                                              \
            uint32_t(texelcall::channel_bytes(texelcall::Type::T)),                                               \
            {texelcall::placement(texelcall::Order::O).src[0], texelcall::placement(texelcall::Order::O).src[1],  \
             texelcall::placement(texelcall::Order::O).src[2], texelcall::placement(texelcall::Order::O).src[3]}, \
            uint32_t(texelcall::one_lanes(texelcall::Order::O)),                                                  \
            LIN != 0,                                                                                             \
            SOA != 0,                                                                                             \
            {TC_FN(read_sample_NEAREST_CLAMP_##O##_##T), TC_FN(read_sample_NEAREST_NO_CLAMP_##O##_##T)},          \
            {TEXELCALL_IF(LIN, TC_LINEAR_ROW(O, T))},                                                             \
            TC_FN(write_sample_##O##_##T),                                                                        \
            #O "_" #T},

const FormatRow kFormats[] = {TEXELCALL_FORMATS(TC_FORMAT_ROW)};
constexpr size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];
#undef TC_FORMAT_ROW
#undef TC_LINEAR_ROW
#undef TC_LINEAR_FN

// The row of a format in *row, or why there is none:
// TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR for a value that is no OpenCL
// channel order or type at all, TEXELCALL_ERR_UNSUPPORTED_FORMAT for a real
// format the library does not serve.
inline texelcall_status find_format(uint32_t order, uint32_t type, const FormatRow** row) {
  for (const FormatRow& f : kFormats)
    if (f.order == order && f.type == type) {
      *row = &f;
      return TEXELCALL_OK;
    }
  if (order - TEXELCALL_CL_CHANNEL_ORDER_FIRST > TEXELCALL_CL_CHANNEL_ORDER_LAST - TEXELCALL_CL_CHANNEL_ORDER_FIRST ||
      type - TEXELCALL_CL_CHANNEL_TYPE_FIRST > TEXELCALL_CL_CHANNEL_TYPE_LAST - TEXELCALL_CL_CHANNEL_TYPE_FIRST)
    return TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR;
  return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
}

}  // namespace

#endif
