// Programs and kernels: the seam where the kernel pipeline plugs in.
//
// No compiler is connected yet (CL_DEVICE_COMPILER_AVAILABLE is false), so
// this file answers what it can without one: a program from source keeps
// its source and reports it; building, compiling and linking refuse with
// CL_COMPILER_NOT_AVAILABLE / CL_LINKER_NOT_AVAILABLE and say so in the
// build log; binaries are refused as CL_INVALID_BINARY; since no program
// is ever built, no kernel exists, and every kernel entry refuses its
// handle (CL_INVALID_KERNEL) or the program (CL_INVALID_PROGRAM_EXECUTABLE).
//
// To serve kernels: build in clBuildProgram through the pipeline library
// (keeping `built` and the log), make _cl_kernel hold the pipeline's kernel
// and its bound arguments, and run clEnqueueNDRangeKernel through enqueue()
// (queue.cpp) and the launcher. The entry list is TC_ICD_PROGRAM_ENTRIES in
// entries.h; the device's compiler rows are in platform.cpp.
#include "icd/entries.h"

struct _cl_program : tc_icd::Object {
  _cl_program() : Object(tc_icd::Kind::program) {}
  cl_context context = nullptr;
  std::string source;
  std::string options;  // of the last build
  std::string log;
  cl_build_status status = CL_BUILD_NONE;
  std::mutex mutex;  // options, log, status
};

struct _cl_kernel : tc_icd::Object {
  _cl_kernel() : Object(tc_icd::Kind::kernel) {}
  cl_context context = nullptr;
  cl_program program = nullptr;
};

namespace tc_icd {
namespace {

const char* const no_compiler = "texelcall: no OpenCL C compiler is connected to this platform yet\n";

bool devices_ok(cl_uint num_devices, const cl_device_id* devices, cl_int& st) {
  if ((num_devices == 0) != (devices == nullptr)) return st = CL_INVALID_VALUE, false;
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!valid(devices[i], Kind::device)) return st = CL_INVALID_DEVICE, false;
  return true;
}

}  // namespace

cl_program clCreateProgramWithSource(cl_context c, cl_uint count, const char** strings, const size_t* lengths,
                                     cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  if (count == 0 || !strings) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  std::string source;
  for (cl_uint i = 0; i < count; ++i) {
    if (!strings[i]) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
    source.append(strings[i], lengths && lengths[i] ? lengths[i] : std::strlen(strings[i]));
  }
  auto* p = new _cl_program;
  p->context = c;
  retain_internal(c);
  p->source = std::move(source);
  set_error(errcode_ret, CL_SUCCESS);
  return p;
}

cl_program clCreateProgramWithBinary(cl_context c, cl_uint num_devices, const cl_device_id* devices,
                                     const size_t* lengths, const unsigned char** binaries, cl_int* binary_status,
                                     cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  cl_int st = CL_SUCCESS;
  if (num_devices == 0 || !devices) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  if (!devices_ok(num_devices, devices, st)) return set_error(errcode_ret, st), nullptr;
  if (!lengths || !binaries) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!lengths[i] || !binaries[i]) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  // No binary format is loaded yet.
  for (cl_uint i = 0; binary_status && i < num_devices; ++i) binary_status[i] = CL_INVALID_BINARY;
  return set_error(errcode_ret, CL_INVALID_BINARY), nullptr;
}

cl_program clCreateProgramWithBuiltInKernels(cl_context c, cl_uint num_devices, const cl_device_id* devices,
                                             const char* names, cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  // The device has no built-in kernels, so no name is one of them.
  cl_int st = CL_INVALID_VALUE;
  if (num_devices && names) devices_ok(num_devices, devices, st);
  return set_error(errcode_ret, st), nullptr;
}

cl_program clCreateProgramWithIL(cl_context c, const void* il, size_t length, cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  if (!il || !length) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  return set_error(errcode_ret, CL_INVALID_OPERATION), nullptr;  // CL_DEVICE_IL_VERSION is empty
}

cl_int clRetainProgram(cl_program p) { return retain_handle(p, Kind::program, CL_INVALID_PROGRAM); }

cl_int clReleaseProgram(cl_program p) { return release_handle(p, Kind::program, CL_INVALID_PROGRAM); }

void destroy_program(cl_program p) {
  cl_context c = p->context;
  delete p;
  release_internal(c);
}

void destroy_kernel(cl_kernel k) {
  cl_program p = k->program;
  cl_context c = k->context;
  delete k;
  if (p) release_internal(p);
  if (c) release_internal(c);
}

namespace {

// What clBuildProgram and clCompileProgram check before they would compile.
cl_int check_build(cl_program p, cl_uint num_devices, const cl_device_id* devices, const char* options,
                   void(CL_CALLBACK* notify)(cl_program, void*), void* user_data) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  cl_int st = CL_SUCCESS;
  if (!devices_ok(num_devices, devices, st)) return st;
  if (!notify && user_data) return CL_INVALID_VALUE;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    p->options = options ? options : "";
    p->log = no_compiler;
  }
  // The one-line refusal also goes to the context's notify callback.
  if (p->context->notify) p->context->notify(no_compiler, nullptr, 0, p->context->notify_data);
  return CL_COMPILER_NOT_AVAILABLE;
}

}  // namespace

cl_int clBuildProgram(cl_program p, cl_uint num_devices, const cl_device_id* devices, const char* options,
                      void(CL_CALLBACK* notify)(cl_program, void*), void* user_data) {
  return check_build(p, num_devices, devices, options, notify, user_data);
}

cl_int clCompileProgram(cl_program p, cl_uint num_devices, const cl_device_id* devices, const char* options,
                        cl_uint num_headers, const cl_program* headers, const char** header_names,
                        void(CL_CALLBACK* notify)(cl_program, void*), void* user_data) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  if ((num_headers == 0) != (headers == nullptr) || (num_headers == 0) != (header_names == nullptr))
    return CL_INVALID_VALUE;
  return check_build(p, num_devices, devices, options, notify, user_data);
}

cl_program clLinkProgram(cl_context c, cl_uint num_devices, const cl_device_id* devices, const char*,
                         cl_uint num_programs, const cl_program* programs, void(CL_CALLBACK* notify)(cl_program, void*),
                         void* user_data, cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  cl_int st = CL_SUCCESS;
  if (!devices_ok(num_devices, devices, st)) return set_error(errcode_ret, st), nullptr;
  if (num_programs == 0 || !programs || (!notify && user_data))
    return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  for (cl_uint i = 0; i < num_programs; ++i)
    if (!valid(programs[i], Kind::program)) return set_error(errcode_ret, CL_INVALID_PROGRAM), nullptr;
  return set_error(errcode_ret, CL_LINKER_NOT_AVAILABLE), nullptr;
}

cl_int clGetProgramInfo(cl_program p, cl_program_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  switch (param) {
    case CL_PROGRAM_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, p->api_refs.load());
    case CL_PROGRAM_CONTEXT: return answer_value(size, value, size_ret, p->context);
    case CL_PROGRAM_NUM_DEVICES: return answer_value<cl_uint>(size, value, size_ret, 1);
    case CL_PROGRAM_DEVICES: return answer_value(size, value, size_ret, device());
    case CL_PROGRAM_SOURCE: return answer_string(size, value, size_ret, p->source.c_str());
    case CL_PROGRAM_IL: return answer(size, value, size_ret, nullptr, 0);
    case CL_PROGRAM_BINARY_SIZES: return answer_value<size_t>(size, value, size_ret, 0);
    case CL_PROGRAM_BINARIES:
      return answer(size, value, size_ret, nullptr, sizeof(unsigned char*));  // nothing to write
    case CL_PROGRAM_NUM_KERNELS:
    case CL_PROGRAM_KERNEL_NAMES: return CL_INVALID_PROGRAM_EXECUTABLE;
    case CL_PROGRAM_SCOPE_GLOBAL_CTORS_PRESENT:
    case CL_PROGRAM_SCOPE_GLOBAL_DTORS_PRESENT: return answer_value<cl_bool>(size, value, size_ret, CL_FALSE);
  }
  return CL_INVALID_VALUE;
}

cl_int clGetProgramBuildInfo(cl_program p, cl_device_id d, cl_program_build_info param, size_t size, void* value,
                             size_t* size_ret) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  if (!valid(d, Kind::device)) return CL_INVALID_DEVICE;
  std::lock_guard<std::mutex> lock(p->mutex);
  switch (param) {
    case CL_PROGRAM_BUILD_STATUS: return answer_value(size, value, size_ret, p->status);
    case CL_PROGRAM_BUILD_OPTIONS: return answer_string(size, value, size_ret, p->options.c_str());
    case CL_PROGRAM_BUILD_LOG: return answer_string(size, value, size_ret, p->log.c_str());
    case CL_PROGRAM_BINARY_TYPE:
      return answer_value<cl_program_binary_type>(size, value, size_ret, CL_PROGRAM_BINARY_TYPE_NONE);
    case CL_PROGRAM_BUILD_GLOBAL_VARIABLE_TOTAL_SIZE: return answer_value<size_t>(size, value, size_ret, 0);
  }
  return CL_INVALID_VALUE;
}

cl_int clSetProgramReleaseCallback(cl_program p, void(CL_CALLBACK* fn)(cl_program, void*), void*) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  if (!fn) return CL_INVALID_VALUE;
  return CL_INVALID_OPERATION;  // no program-scope global constructors or destructors
}

// ---- Kernels: none exists until programs are built ----------------------------

cl_kernel clCreateKernel(cl_program p, const char* name, cl_int* errcode_ret) {
  if (!valid(p, Kind::program)) return set_error(errcode_ret, CL_INVALID_PROGRAM), nullptr;
  if (!name) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  return set_error(errcode_ret, CL_INVALID_PROGRAM_EXECUTABLE), nullptr;
}

cl_int clCreateKernelsInProgram(cl_program p, cl_uint, cl_kernel*, cl_uint*) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  return CL_INVALID_PROGRAM_EXECUTABLE;
}

cl_int clRetainKernel(cl_kernel k) { return retain_handle(k, Kind::kernel, CL_INVALID_KERNEL); }

cl_int clReleaseKernel(cl_kernel k) { return release_handle(k, Kind::kernel, CL_INVALID_KERNEL); }

cl_int clSetKernelArg(cl_kernel k, cl_uint, size_t, const void*) {
  return valid(k, Kind::kernel) ? CL_INVALID_OPERATION : CL_INVALID_KERNEL;
}

cl_int clGetKernelInfo(cl_kernel k, cl_kernel_info, size_t, void*, size_t*) {
  return valid(k, Kind::kernel) ? CL_INVALID_OPERATION : CL_INVALID_KERNEL;
}

cl_int clGetKernelArgInfo(cl_kernel k, cl_uint, cl_kernel_arg_info, size_t, void*, size_t*) {
  return valid(k, Kind::kernel) ? CL_INVALID_OPERATION : CL_INVALID_KERNEL;
}

cl_int clGetKernelWorkGroupInfo(cl_kernel k, cl_device_id, cl_kernel_work_group_info, size_t, void*, size_t*) {
  return valid(k, Kind::kernel) ? CL_INVALID_OPERATION : CL_INVALID_KERNEL;
}

cl_kernel clCloneKernel(cl_kernel k, cl_int* errcode_ret) {
  set_error(errcode_ret, valid(k, Kind::kernel) ? CL_INVALID_OPERATION : CL_INVALID_KERNEL);
  return nullptr;
}

cl_int clEnqueueNDRangeKernel(cl_command_queue q, cl_kernel k, cl_uint, const size_t*, const size_t*, const size_t*,
                              cl_uint, const cl_event*, cl_event*) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  return valid(k, Kind::kernel) ? CL_INVALID_OPERATION : CL_INVALID_KERNEL;
}

cl_int clEnqueueTask(cl_command_queue q, cl_kernel k, cl_uint, const cl_event*, cl_event*) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  return valid(k, Kind::kernel) ? CL_INVALID_OPERATION : CL_INVALID_KERNEL;
}

}  // namespace tc_icd
