// The objects of the OpenCL platform: every handle the ICD gives out points
// to one of these, and each begins with the loader's dispatch pointer.
//
// Lifetime: `api_refs` is the count the application sees (clRetain*,
// clRelease*, the *_REFERENCE_COUNT queries); `all_refs` adds the references
// the platform itself holds (a queue's context, a command's memory objects,
// an image's buffer). An object is destroyed when `all_refs` reaches zero.
// Each kind's fields beyond the base are touched only under that object's
// own mutex, except those fixed at creation.
#ifndef TEXELCALL_ICD_OBJECTS_H
#define TEXELCALL_ICD_OBJECTS_H

#define CL_TARGET_OPENCL_VERSION 300
// The platform serves the deprecated entries too.
#define CL_USE_DEPRECATED_OPENCL_1_0_APIS
#define CL_USE_DEPRECATED_OPENCL_1_1_APIS
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS
#define CL_USE_DEPRECATED_OPENCL_2_0_APIS
#include <CL/cl_icd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "texelcall/runtime.h"

namespace tc_icd {

extern cl_icd_dispatch dispatch_table;

enum class Kind : uint32_t {
  platform = 0x7c1c0001,
  device,
  context,
  queue,
  mem,
  sampler,
  event,
  program,
  kernel,
};

struct Object {
  cl_icd_dispatch* dispatch = &dispatch_table;
  Kind kind;
  std::atomic<cl_uint> api_refs{1};
  std::atomic<cl_uint> all_refs{1};
  // constexpr: the platform and device objects are constant-initialised, so
  // a thread that finds them while another loads the library reads no
  // half-built object.
  constexpr explicit Object(Kind k) : kind(k) {}
};

// Destroys an object whose references are all gone (per kind).
void destroy(Object* object);

inline void retain_internal(Object* o) { o->all_refs.fetch_add(1, std::memory_order_relaxed); }
inline void release_internal(Object* o) {
  if (o->all_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(o);
}
// clRetain* / clRelease*: the handle must be valid (checked by the caller).
inline void retain_api(Object* o) {
  o->api_refs.fetch_add(1, std::memory_order_relaxed);
  retain_internal(o);
}
inline void release_api(Object* o) {
  o->api_refs.fetch_sub(1, std::memory_order_acq_rel);
  release_internal(o);
}

// Whether `handle` is a live object of the kind: a handle that is NULL,
// another kind's, or released by the application to zero is refused. A
// dangling handle (freed memory) cannot be told apart, as in any OpenCL.
template <class T>
inline T valid(T handle, Kind kind) {
  auto* o = reinterpret_cast<Object*>(handle);
  if (!o || o->dispatch != &dispatch_table || o->kind != kind || o->api_refs.load(std::memory_order_acquire) == 0)
    return nullptr;
  return handle;
}

// clRetain* / clRelease* of a handle of the kind, or `invalid`.
template <class T>
inline cl_int retain_handle(T handle, Kind kind, cl_int invalid) {
  if (!valid(handle, kind)) return invalid;
  retain_api(handle);
  return CL_SUCCESS;
}
template <class T>
inline cl_int release_handle(T handle, Kind kind, cl_int invalid) {
  if (!valid(handle, kind)) return invalid;
  release_api(handle);
  return CL_SUCCESS;
}

// ---- Answers of the clGet*Info queries ----------------------------------

inline cl_int answer(size_t size, void* value, size_t* size_ret, const void* src, size_t n) {
  if (value && size < n) return CL_INVALID_VALUE;
  if (value && n) std::memcpy(value, src, n);
  if (size_ret) *size_ret = n;
  return CL_SUCCESS;
}
template <class T>
inline cl_int answer_value(size_t size, void* value, size_t* size_ret, const T& v) {
  return answer(size, value, size_ret, &v, sizeof v);
}
inline cl_int answer_string(size_t size, void* value, size_t* size_ret, const char* s) {
  return answer(size, value, size_ret, s, std::strlen(s) + 1);
}
template <class T>
inline cl_int answer_array(size_t size, void* value, size_t* size_ret, const std::vector<T>& v) {
  return answer(size, value, size_ret, v.data(), v.size() * sizeof(T));
}

inline void set_error(cl_int* errcode_ret, cl_int e) {
  if (errcode_ret) *errcode_ret = e;
}

// A zero-terminated property list (key, value, ..., 0) copied as given, or
// empty for NULL; `ok` decides for each key whether it is known and its value
// valid. Returns CL_SUCCESS, `invalid` for an unknown key, an invalid value or
// a key given twice.
template <class P, class F>
inline cl_int copy_properties(const P* list, std::vector<P>& out, cl_int invalid, F ok) {
  out.clear();
  if (!list) return CL_SUCCESS;
  std::vector<P> seen;
  for (size_t i = 0; list[i] != 0; i += 2) {
    for (P k : seen)
      if (k == list[i]) return invalid;
    if (!ok(list[i], list[i + 1])) return invalid;
    seen.push_back(list[i]);
    out.push_back(list[i]);
    out.push_back(list[i + 1]);
  }
  out.push_back(0);
  return CL_SUCCESS;
}

// ---- Kinds ----------------------------------------------------------------

struct Callback {
  void(CL_CALLBACK* fn)(void*, void*);  // called as fn(object, user_data)
  void* user_data;
};

// A destructor callback of an object of type T (a context or a memory
// object), kept as a Callback.
template <class T>
inline Callback destructor_callback(void(CL_CALLBACK* fn)(T, void*), void* user_data) {
  return {reinterpret_cast<void(CL_CALLBACK*)(void*, void*)>(fn), user_data};
}

// Calls an object's destructor callbacks, the last registered first, with
// no lock held while they run.
template <class T>
inline void call_destructors(T object, std::mutex& mutex, std::vector<Callback>& callbacks) {
  std::vector<Callback> due;
  {
    std::lock_guard<std::mutex> lock(mutex);
    due.swap(callbacks);
  }
  for (auto it = due.rbegin(); it != due.rend(); ++it)
    reinterpret_cast<void(CL_CALLBACK*)(T, void*)>(it->fn)(object, it->user_data);
}

}  // namespace tc_icd

struct _cl_platform_id : tc_icd::Object {
  constexpr _cl_platform_id() : Object(tc_icd::Kind::platform) {}
};

struct _cl_device_id : tc_icd::Object {
  constexpr _cl_device_id() : Object(tc_icd::Kind::device) {}
};

struct _cl_context : tc_icd::Object {
  _cl_context() : Object(tc_icd::Kind::context) {}
  std::vector<cl_context_properties> properties;
  void(CL_CALLBACK* notify)(const char*, const void*, size_t, void*) = nullptr;
  void* notify_data = nullptr;
  std::mutex mutex;
  std::vector<tc_icd::Callback> destructors;  // called last registered first
};

struct _cl_mem : tc_icd::Object {
  _cl_mem() : Object(tc_icd::Kind::mem) {}
  cl_context context = nullptr;
  cl_mem_object_type type = CL_MEM_OBJECT_BUFFER;
  cl_mem_flags flags = 0;
  size_t size = 0;                // bytes
  void* host_ptr = nullptr;       // what CL_MEM_HOST_PTR answers
  unsigned char* data = nullptr;  // the storage (host_ptr with USE_HOST_PTR)
  bool owns_data = false;
  cl_mem parent = nullptr;  // a sub-buffer's buffer, an image's buffer
  size_t offset = 0;        // a sub-buffer's origin
  std::vector<cl_mem_properties> properties;
  std::mutex mutex;
  std::vector<tc_icd::Callback> destructors;
  std::vector<void*> maps;  // mapped pointers, one entry per map not yet unmapped
  // Images (type other than CL_MEM_OBJECT_BUFFER).
  cl_image_format format = {};
  cl_image_desc desc = {};  // as given, with the pitches the image has
  size_t element_size = 0;
  ImageDescriptor* image = nullptr;  // filled by texelcall_image_init
};

struct _cl_sampler : tc_icd::Object {
  _cl_sampler() : Object(tc_icd::Kind::sampler) {}
  cl_context context = nullptr;
  cl_bool normalized = CL_TRUE;
  cl_addressing_mode addressing = CL_ADDRESS_CLAMP;
  cl_filter_mode filter = CL_FILTER_NEAREST;
  uint32_t value = 0;  // the OpenCL C sampler value kernels receive
  std::vector<cl_sampler_properties> properties;
};

// A command waiting in a queue: its event, the events it waits for (held),
// the objects its work uses (held) and the work, which returns CL_SUCCESS or
// the negative status the event ends with.
struct TcCommand {
  cl_event event = nullptr;
  std::vector<cl_event> waits;
  std::vector<tc_icd::Object*> held;
  std::function<cl_int()> work;
};

struct _cl_command_queue : tc_icd::Object {
  _cl_command_queue() : Object(tc_icd::Kind::queue) {}
  cl_context context = nullptr;
  cl_device_id device = nullptr;
  cl_command_queue_properties properties = 0;
  std::vector<cl_queue_properties> properties_array;
  std::mutex mutex;
  std::condition_variable idle;  // pending emptied and nothing running
  std::deque<TcCommand> pending;
  bool running = false;  // one thread is executing this queue's commands
};

struct _cl_event : tc_icd::Object {
  _cl_event() : Object(tc_icd::Kind::event) {}
  cl_context context = nullptr;
  cl_command_queue queue = nullptr;  // NULL for user events
  cl_command_type command_type = CL_COMMAND_USER;
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<cl_int> status{CL_QUEUED};
  bool user_status_set = false;  // clSetUserEventStatus was called
  cl_ulong queued = 0, submit = 0, start = 0, end = 0;
  struct StatusCallback {
    cl_int on;  // CL_SUBMITTED, CL_RUNNING or CL_COMPLETE
    void(CL_CALLBACK* fn)(cl_event, cl_int, void*);
    void* user_data;
  };
  std::vector<StatusCallback> callbacks;
  std::vector<cl_command_queue> waiters;  // queues whose first command waits on this event (held)
};

namespace tc_icd {

// The one platform and its one device.
cl_platform_id platform();
cl_device_id device();
// Device facts other files need.
cl_ulong max_mem_alloc_size();
size_t image_limit(cl_device_info which);
bool device_in(cl_context context, cl_device_id device);

// What kernels are compiled with so that they see the extensions and
// features the device reports, and no other (clang options), for the
// OpenCL C version `cl_std` ("CL1.2", "CL3.0", ...).
std::vector<std::string> kernel_options(const std::string& cl_std);

// Sends the context's notify callback (if any) the one-line message of an
// error the platform describes: a refused build, a kernel refused or failed,
// memory that could not be had.
void report(cl_context context, const std::string& line);

// Nanoseconds of the device and host timer (one clock).
cl_ulong now_ns();

// Queues and events (queue.cpp). Validates the wait list against the
// queue's context, makes the command's event and runs or queues `work`;
// with `blocking` waits for it. `held` objects are retained until the work
// is done.
cl_int enqueue(cl_command_queue queue, cl_command_type type, cl_uint num_events, const cl_event* wait_list,
               cl_event* event_out, bool blocking, std::vector<Object*> held, std::function<cl_int()> work);
cl_int check_wait_list(cl_context context, cl_uint num_events, const cl_event* wait_list);

// Memory objects (memory.cpp).
void destroy_mem(cl_mem mem);
void destroy_context(cl_context context);
void destroy_queue(cl_command_queue queue);
void destroy_event(cl_event event);
void destroy_sampler(cl_sampler sampler);
void destroy_program(cl_program program);
void destroy_kernel(cl_kernel kernel);

// Whether the host may read / write the memory object (its CL_MEM_HOST_*
// flags).
inline bool host_may_read(cl_mem m) { return !(m->flags & (CL_MEM_HOST_WRITE_ONLY | CL_MEM_HOST_NO_ACCESS)); }
inline bool host_may_write(cl_mem m) { return !(m->flags & (CL_MEM_HOST_READ_ONLY | CL_MEM_HOST_NO_ACCESS)); }

}  // namespace tc_icd

#endif
