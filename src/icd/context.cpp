// Contexts: the one device, properties as given, the notify callback and
// destructor callbacks.
#include "icd/entries.h"

namespace tc_icd {
namespace {

using Notify = void(CL_CALLBACK*)(const char*, const void*, size_t, void*);

cl_context make_context(const cl_context_properties* properties, Notify notify, void* user_data, cl_int* errcode_ret) {
  // A user_data pointer with no callback to receive it is refused; a callback with null user_data,
  // or neither of the two, is accepted.
  if (!notify && user_data) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  std::vector<cl_context_properties> props;
  // A foreign platform is remembered here instead of being rejected by the lambda, since returning
  // false stands for a bad property and the caller must see CL_INVALID_PLATFORM instead.
  cl_int platform_error = CL_SUCCESS;
  cl_int st =
      copy_properties(properties, props, CL_INVALID_PROPERTY, [&](cl_context_properties key, cl_context_properties v) {
        if (key == CL_CONTEXT_PLATFORM) {
          if (reinterpret_cast<cl_platform_id>(v) != platform()) platform_error = CL_INVALID_PLATFORM;
          return true;
        }
        if (key == CL_CONTEXT_INTEROP_USER_SYNC) return v == CL_TRUE || v == CL_FALSE;
        return false;
      });
  // An error from the property list itself wins; the platform mismatch is reported only when the
  // list was otherwise accepted.
  if (st == CL_SUCCESS) st = platform_error;
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  // Nothing is allocated until all checks have passed, so the early returns above have nothing to
  // free.
  auto* c = new _cl_context;
  c->properties = std::move(props);
  c->notify = notify;
  c->notify_data = user_data;
  set_error(errcode_ret, CL_SUCCESS);
  return c;
}

}  // namespace

cl_context clCreateContext(const cl_context_properties* properties, cl_uint num_devices, const cl_device_id* devices,
                           Notify notify, void* user_data, cl_int* errcode_ret) {
  if (!devices || num_devices == 0) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  // The handles are only checked, not passed on: a list naming the one device three times is
  // accepted, and CL_CONTEXT_NUM_DEVICES still answers 1.
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!valid(devices[i], Kind::device)) return set_error(errcode_ret, CL_INVALID_DEVICE), nullptr;
  return make_context(properties, notify, user_data, errcode_ret);
}

cl_context clCreateContextFromType(const cl_context_properties* properties, cl_device_type type, Notify notify,
                                   void* user_data, cl_int* errcode_ret) {
  // With zero entries and no output array this asks only whether the type matches the device. The
  // status decides; the count is not used afterwards.
  cl_uint n = 0;
  cl_int st = tc_icd::clGetDeviceIDs(platform(), type, 0, nullptr, &n);
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  return make_context(properties, notify, user_data, errcode_ret);
}

// Does nothing for a null context or one created without a callback. The text pointer belongs to
// the caller's string, so the callback must copy what it wants to keep.
void report(cl_context c, const std::string& line) {
  if (c && c->notify) c->notify(line.c_str(), nullptr, 0, c->notify_data);
}

cl_int clRetainContext(cl_context c) { return retain_handle(c, Kind::context, CL_INVALID_CONTEXT); }

cl_int clReleaseContext(cl_context c) { return release_handle(c, Kind::context, CL_INVALID_CONTEXT); }

// The destructor callbacks run before the delete because they are handed the context, and the list
// and mutex they are kept with are part of it.
void destroy_context(cl_context c) {
  call_destructors(c, c->mutex, c->destructors);
  delete c;
}

cl_int clGetContextInfo(cl_context c, cl_context_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(c, Kind::context)) return CL_INVALID_CONTEXT;
  switch (param) {
    case CL_CONTEXT_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, c->api_refs.load());
    case CL_CONTEXT_NUM_DEVICES: return answer_value<cl_uint>(size, value, size_ret, 1);
    case CL_CONTEXT_DEVICES: return answer_value<cl_device_id>(size, value, size_ret, device());
    case CL_CONTEXT_PROPERTIES: return answer_array(size, value, size_ret, c->properties);
  }
  return CL_INVALID_VALUE;
}

cl_int clSetContextDestructorCallback(cl_context c, void(CL_CALLBACK* fn)(cl_context, void*), void* user_data) {
  if (!valid(c, Kind::context)) return CL_INVALID_CONTEXT;
  if (!fn) return CL_INVALID_VALUE;
  // Held so that threads registering callbacks on the same context do not modify the vector at the
  // same time.
  std::lock_guard<std::mutex> lock(c->mutex);
  c->destructors.push_back(destructor_callback(fn, user_data));
  return CL_SUCCESS;
}

// The kind tag selects the concrete type, so a new Kind needs a case here or its objects are never
// freed.
void destroy(Object* o) {
  switch (o->kind) {
    case Kind::context: return destroy_context(static_cast<cl_context>(o));
    case Kind::queue: return destroy_queue(static_cast<cl_command_queue>(o));
    case Kind::event: return destroy_event(static_cast<cl_event>(o));
    case Kind::mem: return destroy_mem(static_cast<cl_mem>(o));
    case Kind::sampler: return destroy_sampler(static_cast<cl_sampler>(o));
    case Kind::program: return destroy_program(reinterpret_cast<cl_program>(o));
    case Kind::kernel: return destroy_kernel(reinterpret_cast<cl_kernel>(o));
    case Kind::platform:
    case Kind::device: return;  // static
  }
}

}  // namespace tc_icd
