// Texts, names and OpenCL errors of the status codes, stamped from the one
// status list.
#include "common/export.h"
#include "texelcall/status.h"

namespace {

struct StatusRow {
  const char* name;
  const char* text;
  int32_t cl_error;
};

#define TC_STATUS_ROW(NAME, CL, TEXT) StatusRow{"TEXELCALL_" #NAME, TEXT, CL},
constexpr StatusRow kStatuses[] = {TEXELCALL_STATUSES(TC_STATUS_ROW)};
#undef TC_STATUS_ROW
constexpr unsigned kStatusCount = sizeof kStatuses / sizeof kStatuses[0];

const StatusRow* row_of(int status) {
  const unsigned i = static_cast<unsigned>(status);
  return i < kStatusCount ? &kStatuses[i] : nullptr;
}

}  // namespace

TC_EXPORT const char* texelcall_status_string(int status) {
  const StatusRow* r = row_of(status);
  return r ? r->text : "unknown status";
}

TC_EXPORT const char* texelcall_status_name(int status) {
  const StatusRow* r = row_of(status);
  return r ? r->name : nullptr;
}

TC_EXPORT int32_t texelcall_status_cl_error(int status) {
  const StatusRow* r = row_of(status);
  return r ? r->cl_error : TEXELCALL_CL_INVALID_VALUE;
}

