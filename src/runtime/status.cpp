// Texts, names and OpenCL errors of the status codes, stamped from the
// status lists (the helpers' and the launcher's).
#include "common/export.h"
#include "texelcall/status.h"

namespace {

struct StatusRow {
  const char* name;
  const char* text;
  int32_t cl_error;
};

// Rows land in list order and row_of indexes kStatuses with the status itself, so a status here
// must equal its position in the list: status 2 is the third row.
#define TC_STATUS_ROW(NAME, CL, TEXT) StatusRow{"TEXELCALL_" #NAME, TEXT, CL},
constexpr StatusRow kStatuses[] = {TEXELCALL_STATUSES(TC_STATUS_ROW)};
#undef TC_STATUS_ROW
constexpr unsigned kStatusCount = sizeof kStatuses / sizeof kStatuses[0];

// The launcher's, at -1 - index.
#define TC_LAUNCH_ROW(NAME, VALUE, CL, TEXT) StatusRow{"TEXELCALL_" #NAME, TEXT, CL},
constexpr StatusRow kLaunchStatuses[] = {TEXELCALL_LAUNCH_STATUSES(TC_LAUNCH_ROW)};
#undef TC_LAUNCH_ROW
constexpr unsigned kLaunchCount = sizeof kLaunchStatuses / sizeof kLaunchStatuses[0];
#define TC_LAUNCH_VALUE(NAME, VALUE, CL, TEXT) VALUE,
constexpr int kLaunchValues[] = {TEXELCALL_LAUNCH_STATUSES(TC_LAUNCH_VALUE)};
#undef TC_LAUNCH_VALUE
// Stops at the first value that breaks the pattern: index 2 must hold -3. row_of depends on this,
// because it computes the index and does not search the values.
constexpr bool launch_values_count_down() {
  for (unsigned i = 0; i < kLaunchCount; ++i)
    if (kLaunchValues[i] != -1 - int(i)) return false;
  return true;
}
static_assert(launch_values_count_down(), "the launcher's statuses are -1, -2, ... in list order");

const StatusRow* row_of(int status) {
  if (status < 0) {
    // -1 gives index 0 and -3 gives 2; INT_MIN gives 2147483647, which the bound check turns into
    // null.
    const unsigned i = unsigned(-1 - int64_t(status));
    return i < kLaunchCount ? &kLaunchStatuses[i] : nullptr;
  }
  const unsigned i = static_cast<unsigned>(status);
  return i < kStatusCount ? &kStatuses[i] : nullptr;
}

}  // namespace

TC_EXPORT const char* texelcall_status_string(int status) {
  const StatusRow* r = row_of(status);
  return r ? r->text : "unknown status";
}

// Gives null for an unknown status, unlike texelcall_status_string, so a caller must check before
// using the result as a string.
TC_EXPORT const char* texelcall_status_name(int status) {
  const StatusRow* r = row_of(status);
  return r ? r->name : nullptr;
}

TC_EXPORT int32_t texelcall_status_cl_error(int status) {
  const StatusRow* r = row_of(status);
  return r ? r->cl_error : TEXELCALL_CL_INVALID_VALUE;
}

