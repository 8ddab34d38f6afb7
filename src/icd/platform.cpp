// The platform and its one CPU device: what they report.
//
// The device answers OpenCL 3.0, which lets every feature beyond OpenCL 1.2
// be optional and reported as absent (SVM, pipes, device-side enqueue,
// program-scope globals, sub-groups), rather than OpenCL 1.2, whose full
// profile would require them all to be claimed or the version to be a lie.
//
// The extensions and OpenCL C features are one table each (below): a row is
// listed only while `served` is true. Rows whose kernel side does not exist
// yet stay false; the engineer who serves one flips its row. The same rows
// tell clang what kernels see (kernel_options): every served row a kernel
// can test is defined for it, every other row is not.
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "icd/entries.h"
#include "icd/level.h"
#include "texelcall/launch.h"

namespace tc_icd {
namespace {

// How a kernel sees a row: not at all (an extension of the host API), as
// clang's own -cl-ext option, as a macro of the header that clang leaves to
// the OpenCL C version (a 3.0 feature it has no option for), or as clang's
// option in OpenCL C 3.0 and a macro before (clang-14 knows the extension
// from OpenCL C 2.0 only).
enum class Seen { host, cl_ext, define, cl_ext_from_2 };

struct Versioned {
  const char* name;
  cl_version version;
  bool served;
  Seen seen = Seen::host;
};

// Extensions of the device (and those the platform lists: every device
// has them).
constexpr Versioned extensions[] = {
    {"cl_khr_icd", CL_MAKE_VERSION(1, 0, 0), true},
    {"cl_khr_extended_versioning", CL_MAKE_VERSION(1, 0, 0), true},
    {"cl_khr_image2d_from_buffer", CL_MAKE_VERSION(1, 0, 0), true},
    {"cl_khr_byte_addressable_store", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_3d_image_writes", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_depth_images", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_srgb_image_writes", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext_from_2},
    // The atomics of global and __local memory, 32 and 64 bits (the 1.x
    // names; the built-ins serve both address spaces).
    {"cl_khr_global_int32_base_atomics", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_global_int32_extended_atomics", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_local_int32_base_atomics", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_local_int32_extended_atomics", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_int64_base_atomics", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    {"cl_khr_int64_extended_atomics", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    // half arithmetic, conversions, vload/vstore_half and read_imageh /
    // write_imageh.
    {"cl_khr_fp16", CL_MAKE_VERSION(1, 0, 0), true, Seen::cl_ext},
    // Not served: the double maths functions are not all there
    // (src/cl_builtins/not_provided.txt), so double is refused by clang.
    {"cl_khr_fp64", CL_MAKE_VERSION(1, 0, 0), false, Seen::cl_ext},
    {"cl_khr_subgroups", CL_MAKE_VERSION(1, 0, 0), false, Seen::cl_ext},
    {"cl_khr_mipmap_image", CL_MAKE_VERSION(1, 0, 0), false, Seen::cl_ext},
    {"cl_khr_gl_msaa_sharing", CL_MAKE_VERSION(1, 0, 0), false, Seen::cl_ext},
};

// OpenCL C 3.0 optional features.
constexpr Versioned c_features[] = {
    {"__opencl_c_images", CL_MAKE_VERSION(3, 0, 0), true, Seen::cl_ext},
    {"__opencl_c_read_write_images", CL_MAKE_VERSION(3, 0, 0), true, Seen::cl_ext},
    {"__opencl_c_3d_image_writes", CL_MAKE_VERSION(3, 0, 0), true, Seen::cl_ext},
    {"__opencl_c_int64", CL_MAKE_VERSION(3, 0, 0), true, Seen::cl_ext},
    // Every atomic is one lock-free instruction in every order, and every
    // scope is the whole device (one processor's coherent memory).
    {"__opencl_c_atomic_order_acq_rel", CL_MAKE_VERSION(3, 0, 0), true, Seen::cl_ext},
    {"__opencl_c_atomic_order_seq_cst", CL_MAKE_VERSION(3, 0, 0), true, Seen::cl_ext},
    {"__opencl_c_atomic_scope_device", CL_MAKE_VERSION(3, 0, 0), true, Seen::define},
    {"__opencl_c_atomic_scope_all_devices", CL_MAKE_VERSION(3, 0, 0), true, Seen::define},
    // The launcher's 78 work-group functions (not those of half).
    {"__opencl_c_work_group_collective_functions", CL_MAKE_VERSION(3, 0, 0), true, Seen::define},
    // One flat address space: a generic pointer is the pointer, the 2.0
    // atomics take them, and the launcher's to_global, to_local, to_private
    // and get_fence tell where one points.
    {"__opencl_c_generic_address_space", CL_MAKE_VERSION(3, 0, 0), true, Seen::cl_ext},
    {"__opencl_c_fp64", CL_MAKE_VERSION(3, 0, 0), false, Seen::cl_ext},
    {"__opencl_c_fp16", CL_MAKE_VERSION(3, 0, 0), false, Seen::define},
    // Each kernel's build has a module of its own, so a program's variables
    // would not be shared between its kernels.
    {"__opencl_c_program_scope_global_variables", CL_MAKE_VERSION(3, 0, 0), false, Seen::cl_ext},
    {"__opencl_c_pipes", CL_MAKE_VERSION(3, 0, 0), false, Seen::cl_ext},
    {"__opencl_c_device_enqueue", CL_MAKE_VERSION(3, 0, 0), false, Seen::cl_ext},
    {"__opencl_c_subgroups", CL_MAKE_VERSION(3, 0, 0), false, Seen::cl_ext},
};

constexpr Versioned c_versions[] = {
    {"OpenCL C", CL_MAKE_VERSION(1, 0, 0), true},
    {"OpenCL C", CL_MAKE_VERSION(1, 1, 0), true},
    {"OpenCL C", CL_MAKE_VERSION(1, 2, 0), true},
    {"OpenCL C", CL_MAKE_VERSION(3, 0, 0), true},
};

template <size_t N>
std::vector<cl_name_version> with_version(const Versioned (&table)[N]) {
  std::vector<cl_name_version> out;
  for (const Versioned& row : table) {
    if (!row.served) continue;
    cl_name_version v = {};
    v.version = row.version;
    std::snprintf(v.name, sizeof v.name, "%s", row.name);
    out.push_back(v);
  }
  return out;
}

std::string extension_string() {
  std::string s;
  for (const Versioned& row : extensions)
    if (row.served) s += std::string(row.name) + " ";
  if (!s.empty()) s.pop_back();
  return s;
}

_cl_platform_id the_platform;
_cl_device_id the_device;

const char* const platform_version = "OpenCL 3.0 texelcall " TEXELCALL_VERSION_STRING;

cl_uint hardware_threads() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<cl_uint>(CPU_COUNT(&set));
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<cl_uint>(n) : 1;
}

// From /proc/cpuinfo: the first value of `key`, or "".
std::string cpuinfo(const char* key) {
  std::FILE* f = std::fopen("/proc/cpuinfo", "r");
  if (!f) return "";
  char line[512];
  std::string value;
  size_t len = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, len) != 0) continue;
    const char* colon = std::strchr(line, ':');
    if (!colon) continue;
    value = colon + 1;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    break;
  }
  std::fclose(f);
  return value;
}

cl_ulong physical_memory() {
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<cl_ulong>(pages) * static_cast<cl_ulong>(page) : (cl_ulong(1) << 30);
}

// Images and buffers are bounded by the image record's 32-bit offsets: an
// image (a layer) spans at most 4 GiB, so one allocation does too.
constexpr cl_ulong four_gib = cl_ulong(1) << 32;

}  // namespace

cl_platform_id platform() { return &the_platform; }

bool feature_served(const char* name) {
  for (const Versioned& row : c_features)
    if (std::strcmp(row.name, name) == 0) return row.served;
  return false;
}

std::vector<std::string> kernel_options(const std::string& cl_std) {
  const bool three = cl_std == "CL3.0";
  std::string ext = "-cl-ext=-all";
  std::vector<std::string> defines;
  const auto add = [&](const Versioned& row) {
    if (!row.served) return;
    if (row.seen == Seen::cl_ext || (row.seen == Seen::cl_ext_from_2 && three)) ext += std::string(",+") + row.name;
    if ((row.seen == Seen::define && three) || (row.seen == Seen::cl_ext_from_2 && !three))
      defines.push_back(std::string("-D") + row.name + "=1");
  };
  for (const Versioned& row : extensions) add(row);
  for (const Versioned& row : c_features) add(row);
  std::vector<std::string> options = {"-Xclang", ext};
  options.insert(options.end(), defines.begin(), defines.end());
  return options;
}
cl_device_id device() { return &the_device; }

cl_ulong max_mem_alloc_size() {
  cl_ulong quarter = physical_memory() / 4;
  return quarter < four_gib ? quarter : four_gib;
}

// The largest image sizes: every format's largest pixel is 16 bytes, so a
// 16384 x 16384 2D image and a 2048-layer array of 2D layers that size stay
// within the 4 GiB of one image (layer); a 3D image of 2048 in each
// dimension does not fit, and the initialiser refuses one that is larger
// than 4 GiB (CL_INVALID_IMAGE_SIZE). A 1D buffer image of 2^28 pixels of
// 16 bytes is 4 GiB.
size_t image_limit(cl_device_info which) {
  switch (which) {
    case CL_DEVICE_IMAGE2D_MAX_WIDTH:
    case CL_DEVICE_IMAGE2D_MAX_HEIGHT: return 16384;
    case CL_DEVICE_IMAGE3D_MAX_WIDTH:
    case CL_DEVICE_IMAGE3D_MAX_HEIGHT:
    case CL_DEVICE_IMAGE3D_MAX_DEPTH:
    case CL_DEVICE_IMAGE_MAX_ARRAY_SIZE: return 2048;
    case CL_DEVICE_IMAGE_MAX_BUFFER_SIZE: return size_t(1) << 28;
  }
  return 0;
}

bool device_in(cl_context, cl_device_id d) { return d == &the_device; }

cl_ulong now_ns() {
  return static_cast<cl_ulong>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// ---- Platform -------------------------------------------------------------

cl_int clGetPlatformIDs(cl_uint num_entries, cl_platform_id* platforms, cl_uint* num_platforms) {
  if ((num_entries == 0 && platforms) || (!platforms && !num_platforms)) return CL_INVALID_VALUE;
  if (platforms) platforms[0] = &the_platform;
  if (num_platforms) *num_platforms = 1;
  return CL_SUCCESS;
}

cl_int clGetPlatformInfo(cl_platform_id p, cl_platform_info param, size_t size, void* value, size_t* size_ret) {
  if (p && p != &the_platform) return CL_INVALID_PLATFORM;
  switch (param) {
    case CL_PLATFORM_PROFILE: return answer_string(size, value, size_ret, "FULL_PROFILE");
    case CL_PLATFORM_VERSION: return answer_string(size, value, size_ret, platform_version);
    case CL_PLATFORM_NUMERIC_VERSION: return answer_value<cl_version>(size, value, size_ret, CL_MAKE_VERSION(3, 0, 0));
    case CL_PLATFORM_NAME: return answer_string(size, value, size_ret, "texelcall");
    case CL_PLATFORM_VENDOR: return answer_string(size, value, size_ret, "texelcall");
    case CL_PLATFORM_EXTENSIONS: return answer_string(size, value, size_ret, extension_string().c_str());
    case CL_PLATFORM_EXTENSIONS_WITH_VERSION: return answer_array(size, value, size_ret, with_version(extensions));
    case CL_PLATFORM_HOST_TIMER_RESOLUTION: return answer_value<cl_ulong>(size, value, size_ret, 1);
    case CL_PLATFORM_ICD_SUFFIX_KHR: return answer_string(size, value, size_ret, "texelcall");
  }
  return CL_INVALID_VALUE;
}

// ---- Device ---------------------------------------------------------------

cl_int clGetDeviceIDs(cl_platform_id p, cl_device_type type, cl_uint num_entries, cl_device_id* devices,
                      cl_uint* num_devices) {
  if (p && p != &the_platform) return CL_INVALID_PLATFORM;
  const cl_device_type known = CL_DEVICE_TYPE_DEFAULT | CL_DEVICE_TYPE_CPU | CL_DEVICE_TYPE_GPU |
                               CL_DEVICE_TYPE_ACCELERATOR | CL_DEVICE_TYPE_CUSTOM;
  if (type != CL_DEVICE_TYPE_ALL && (type == 0 || (type & ~known))) return CL_INVALID_DEVICE_TYPE;
  if ((num_entries == 0 && devices) || (!devices && !num_devices)) return CL_INVALID_VALUE;
  if (!(type & (CL_DEVICE_TYPE_DEFAULT | CL_DEVICE_TYPE_CPU))) {
    if (num_devices) *num_devices = 0;
    return CL_DEVICE_NOT_FOUND;
  }
  if (devices) devices[0] = &the_device;
  if (num_devices) *num_devices = 1;
  return CL_SUCCESS;
}

cl_int clGetDeviceInfo(cl_device_id d, cl_device_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(d, Kind::device)) return CL_INVALID_DEVICE;
  auto u32 = [&](cl_uint v) { return answer_value<cl_uint>(size, value, size_ret, v); };
  auto u64 = [&](cl_ulong v) { return answer_value<cl_ulong>(size, value, size_ret, v); };
  auto sz = [&](size_t v) { return answer_value<size_t>(size, value, size_ret, v); };
  auto boolean = [&](bool v) { return answer_value<cl_bool>(size, value, size_ret, v ? CL_TRUE : CL_FALSE); };
  auto str = [&](const char* s) { return answer_string(size, value, size_ret, s); };
  auto bits = [&](cl_bitfield v) { return answer_value<cl_bitfield>(size, value, size_ret, v); };
  const cl_ulong alloc = max_mem_alloc_size();
  switch (param) {
    case CL_DEVICE_TYPE: return answer_value<cl_device_type>(size, value, size_ret, CL_DEVICE_TYPE_CPU);
    case CL_DEVICE_VENDOR_ID: return u32(0);
    case CL_DEVICE_MAX_COMPUTE_UNITS: return u32(hardware_threads());
    // Work-groups: what the launcher runs (one work-group on one thread).
    case CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS: return u32(3);
    case CL_DEVICE_MAX_WORK_ITEM_SIZES: {
      const size_t sizes[3] = {TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE, TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE,
                               TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE};
      return answer(size, value, size_ret, sizes, sizeof sizes);
    }
    case CL_DEVICE_MAX_WORK_GROUP_SIZE: return sz(TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE);
    case CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR:
    case CL_DEVICE_NATIVE_VECTOR_WIDTH_CHAR: return u32(16);
    case CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT:
    case CL_DEVICE_NATIVE_VECTOR_WIDTH_SHORT: return u32(8);
    case CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT:
    case CL_DEVICE_NATIVE_VECTOR_WIDTH_INT:
    case CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT:
    case CL_DEVICE_NATIVE_VECTOR_WIDTH_FLOAT: return u32(4);
    case CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG:
    case CL_DEVICE_NATIVE_VECTOR_WIDTH_LONG: return u32(2);
    case CL_DEVICE_PREFERRED_VECTOR_WIDTH_HALF:
    case CL_DEVICE_NATIVE_VECTOR_WIDTH_HALF: return u32(8);  // converted in float's lanes
    case CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE:
    case CL_DEVICE_NATIVE_VECTOR_WIDTH_DOUBLE: return u32(0);  // no cl_khr_fp64 (table above)
    case CL_DEVICE_MAX_CLOCK_FREQUENCY: {
      double mhz = std::atof(cpuinfo("cpu MHz").c_str());
      return u32(static_cast<cl_uint>(mhz));
    }
    case CL_DEVICE_ADDRESS_BITS: return u32(64);
    case CL_DEVICE_MAX_MEM_ALLOC_SIZE: return u64(alloc);
    case CL_DEVICE_IMAGE_SUPPORT: return boolean(true);
    case CL_DEVICE_MAX_READ_IMAGE_ARGS: return u32(128);
    case CL_DEVICE_MAX_WRITE_IMAGE_ARGS:
    case CL_DEVICE_MAX_READ_WRITE_IMAGE_ARGS: return u32(64);
    case CL_DEVICE_IMAGE2D_MAX_WIDTH:
    case CL_DEVICE_IMAGE2D_MAX_HEIGHT:
    case CL_DEVICE_IMAGE3D_MAX_WIDTH:
    case CL_DEVICE_IMAGE3D_MAX_HEIGHT:
    case CL_DEVICE_IMAGE3D_MAX_DEPTH:
    case CL_DEVICE_IMAGE_MAX_BUFFER_SIZE:
    case CL_DEVICE_IMAGE_MAX_ARRAY_SIZE: return sz(image_limit(param));
    // What the initialiser asks of images from buffers: pitches that are a
    // multiple of the pixel, and data aligned to the pixel (16-byte pixels
    // need 16-byte addresses, which is one pixel).
    case CL_DEVICE_IMAGE_PITCH_ALIGNMENT:
    case CL_DEVICE_IMAGE_BASE_ADDRESS_ALIGNMENT: return u32(1);
    case CL_DEVICE_MAX_SAMPLERS: return u32(16);
    case CL_DEVICE_MAX_PARAMETER_SIZE: return sz(1024);
    case CL_DEVICE_MEM_BASE_ADDR_ALIGN: return u32(1024);  // bits: 128 bytes, the sub-buffer origin alignment
    case CL_DEVICE_MIN_DATA_TYPE_ALIGN_SIZE: return u32(128);
    case CL_DEVICE_SINGLE_FP_CONFIG:
      return bits(CL_FP_DENORM | CL_FP_INF_NAN | CL_FP_ROUND_TO_NEAREST | CL_FP_FMA |
                  CL_FP_CORRECTLY_ROUNDED_DIVIDE_SQRT);
    // half arithmetic is float's, rounded once to half: round to nearest,
    // denormals and infinities kept.
    case CL_DEVICE_HALF_FP_CONFIG: return bits(CL_FP_DENORM | CL_FP_INF_NAN | CL_FP_ROUND_TO_NEAREST);
    case CL_DEVICE_DOUBLE_FP_CONFIG: return bits(0);
    case CL_DEVICE_GLOBAL_MEM_CACHE_TYPE:
      return answer_value<cl_device_mem_cache_type>(size, value, size_ret, CL_READ_WRITE_CACHE);
    case CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE: return u32(64);
    case CL_DEVICE_GLOBAL_MEM_CACHE_SIZE: {
      long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
      return u64(l2 > 0 ? static_cast<cl_ulong>(l2) : 0);
    }
    case CL_DEVICE_GLOBAL_MEM_SIZE: {
      cl_ulong mem = physical_memory();
      return u64(mem < 4 * alloc ? mem : 4 * alloc);
    }
    case CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE: return u64(1 << 20);
    case CL_DEVICE_MAX_CONSTANT_ARGS: return u32(8);
    case CL_DEVICE_LOCAL_MEM_TYPE: return answer_value<cl_device_local_mem_type>(size, value, size_ret, CL_GLOBAL);
    case CL_DEVICE_LOCAL_MEM_SIZE: return u64(64 * 1024);
    case CL_DEVICE_ERROR_CORRECTION_SUPPORT: return boolean(false);
    case CL_DEVICE_HOST_UNIFIED_MEMORY: return boolean(true);
    case CL_DEVICE_PROFILING_TIMER_RESOLUTION: return sz(1);
    case CL_DEVICE_ENDIAN_LITTLE:
    case CL_DEVICE_AVAILABLE: return boolean(true);
    // Programs are built by the kernel pipeline (program.cpp).
    case CL_DEVICE_COMPILER_AVAILABLE:
    case CL_DEVICE_LINKER_AVAILABLE: return boolean(true);
    case CL_DEVICE_EXECUTION_CAPABILITIES: return bits(CL_EXEC_KERNEL);
    case CL_DEVICE_QUEUE_ON_HOST_PROPERTIES:  // == CL_DEVICE_QUEUE_PROPERTIES
      return bits(CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE | CL_QUEUE_PROFILING_ENABLE);
    case CL_DEVICE_QUEUE_ON_DEVICE_PROPERTIES: return bits(0);
    case CL_DEVICE_QUEUE_ON_DEVICE_PREFERRED_SIZE:
    case CL_DEVICE_QUEUE_ON_DEVICE_MAX_SIZE:
    case CL_DEVICE_MAX_ON_DEVICE_QUEUES:
    case CL_DEVICE_MAX_ON_DEVICE_EVENTS: return u32(0);
    case CL_DEVICE_DEVICE_ENQUEUE_CAPABILITIES: return bits(0);
    case CL_DEVICE_PLATFORM: return answer_value<cl_platform_id>(size, value, size_ret, &the_platform);
    case CL_DEVICE_NAME: {  // the processor, and the level this library runs at
      std::string name = cpuinfo("model name");
      return str(((name.empty() ? "texelcall CPU" : name) + " (" + level() + ")").c_str());
    }
    case CL_DEVICE_VENDOR: return str("texelcall");
    case CL_DRIVER_VERSION: return str(TEXELCALL_VERSION_STRING);
    case CL_DEVICE_PROFILE: return str("FULL_PROFILE");
    case CL_DEVICE_VERSION: return str(platform_version);
    case CL_DEVICE_NUMERIC_VERSION: return answer_value<cl_version>(size, value, size_ret, CL_MAKE_VERSION(3, 0, 0));
    case CL_DEVICE_OPENCL_C_VERSION: return str("OpenCL C 1.2 texelcall");
    case CL_DEVICE_OPENCL_C_NUMERIC_VERSION_KHR:
      return answer_value<cl_version>(size, value, size_ret, CL_MAKE_VERSION(1, 2, 0));
    case CL_DEVICE_OPENCL_C_ALL_VERSIONS: return answer_array(size, value, size_ret, with_version(c_versions));
    case CL_DEVICE_OPENCL_C_FEATURES: return answer_array(size, value, size_ret, with_version(c_features));
    case CL_DEVICE_EXTENSIONS: return str(extension_string().c_str());
    case CL_DEVICE_EXTENSIONS_WITH_VERSION: return answer_array(size, value, size_ret, with_version(extensions));
    case CL_DEVICE_ILS_WITH_VERSION:
    case CL_DEVICE_BUILT_IN_KERNELS_WITH_VERSION:
      return answer_array(size, value, size_ret, std::vector<cl_name_version>());
    case CL_DEVICE_IL_VERSION:
    case CL_DEVICE_BUILT_IN_KERNELS: return str("");
    case CL_DEVICE_PRINTF_BUFFER_SIZE: return sz(0);  // printf is not served
    case CL_DEVICE_PREFERRED_INTEROP_USER_SYNC: return boolean(true);
    case CL_DEVICE_PARENT_DEVICE: return answer_value<cl_device_id>(size, value, size_ret, nullptr);
    case CL_DEVICE_PARTITION_MAX_SUB_DEVICES: return u32(0);
    case CL_DEVICE_PARTITION_PROPERTIES:
    case CL_DEVICE_PARTITION_TYPE: return answer_value<cl_device_partition_property>(size, value, size_ret, 0);
    case CL_DEVICE_PARTITION_AFFINITY_DOMAIN: return bits(0);
    case CL_DEVICE_REFERENCE_COUNT: return u32(1);
    case CL_DEVICE_MAX_PIPE_ARGS:
    case CL_DEVICE_PIPE_MAX_ACTIVE_RESERVATIONS:
    case CL_DEVICE_PIPE_MAX_PACKET_SIZE: return u32(0);
    case CL_DEVICE_PIPE_SUPPORT: return boolean(false);
    case CL_DEVICE_MAX_GLOBAL_VARIABLE_SIZE:
    case CL_DEVICE_GLOBAL_VARIABLE_PREFERRED_TOTAL_SIZE: return sz(0);
    case CL_DEVICE_SVM_CAPABILITIES: return bits(0);
    case CL_DEVICE_PREFERRED_PLATFORM_ATOMIC_ALIGNMENT:
    case CL_DEVICE_PREFERRED_GLOBAL_ATOMIC_ALIGNMENT:
    case CL_DEVICE_PREFERRED_LOCAL_ATOMIC_ALIGNMENT: return u32(0);
    case CL_DEVICE_MAX_NUM_SUB_GROUPS: return u32(0);
    case CL_DEVICE_SUB_GROUP_INDEPENDENT_FORWARD_PROGRESS: return boolean(false);
    // The orders and scopes of the atomics features above (fences also at
    // a work-item's scope).
    case CL_DEVICE_ATOMIC_MEMORY_CAPABILITIES:
    case CL_DEVICE_ATOMIC_FENCE_CAPABILITIES: {
      cl_bitfield caps = CL_DEVICE_ATOMIC_ORDER_RELAXED | CL_DEVICE_ATOMIC_SCOPE_WORK_GROUP;
      if (param == CL_DEVICE_ATOMIC_FENCE_CAPABILITIES)
        caps |= CL_DEVICE_ATOMIC_ORDER_ACQ_REL | CL_DEVICE_ATOMIC_SCOPE_WORK_ITEM;
      if (feature_served("__opencl_c_atomic_order_acq_rel")) caps |= CL_DEVICE_ATOMIC_ORDER_ACQ_REL;
      if (feature_served("__opencl_c_atomic_order_seq_cst")) caps |= CL_DEVICE_ATOMIC_ORDER_SEQ_CST;
      if (feature_served("__opencl_c_atomic_scope_device")) caps |= CL_DEVICE_ATOMIC_SCOPE_DEVICE;
      if (feature_served("__opencl_c_atomic_scope_all_devices")) caps |= CL_DEVICE_ATOMIC_SCOPE_ALL_DEVICES;
      return bits(caps);
    }
    // The launcher leaves a smaller last work-group where a local size does
    // not divide the global size.
    case CL_DEVICE_NON_UNIFORM_WORK_GROUP_SUPPORT: return boolean(true);
    case CL_DEVICE_WORK_GROUP_COLLECTIVE_FUNCTIONS_SUPPORT:
      return boolean(feature_served("__opencl_c_work_group_collective_functions"));
    case CL_DEVICE_GENERIC_ADDRESS_SPACE_SUPPORT: return boolean(feature_served("__opencl_c_generic_address_space"));
    case CL_DEVICE_PREFERRED_WORK_GROUP_SIZE_MULTIPLE: return sz(1);
    case CL_DEVICE_LATEST_CONFORMANCE_VERSION_PASSED: return str("v0000-00-00-00");  // not submitted
  }
  return CL_INVALID_VALUE;
}

cl_int clCreateSubDevices(cl_device_id d, const cl_device_partition_property* properties, cl_uint, cl_device_id*,
                          cl_uint*) {
  if (!valid(d, Kind::device)) return CL_INVALID_DEVICE;
  if (!properties) return CL_INVALID_VALUE;
  // CL_DEVICE_PARTITION_PROPERTIES lists no partition type.
  return CL_INVALID_VALUE;
}

// The device is a root device: retaining and releasing it does nothing.
cl_int clRetainDevice(cl_device_id d) { return valid(d, Kind::device) ? CL_SUCCESS : CL_INVALID_DEVICE; }
cl_int clReleaseDevice(cl_device_id d) { return valid(d, Kind::device) ? CL_SUCCESS : CL_INVALID_DEVICE; }

cl_int clGetDeviceAndHostTimer(cl_device_id d, cl_ulong* device_timestamp, cl_ulong* host_timestamp) {
  if (!valid(d, Kind::device)) return CL_INVALID_DEVICE;
  if (!device_timestamp || !host_timestamp) return CL_INVALID_VALUE;
  *device_timestamp = *host_timestamp = now_ns();
  return CL_SUCCESS;
}

cl_int clGetHostTimer(cl_device_id d, cl_ulong* host_timestamp) {
  if (!valid(d, Kind::device)) return CL_INVALID_DEVICE;
  if (!host_timestamp) return CL_INVALID_VALUE;
  *host_timestamp = now_ns();
  return CL_SUCCESS;
}

cl_int clUnloadCompiler() { return CL_SUCCESS; }
cl_int clUnloadPlatformCompiler(cl_platform_id p) { return p == &the_platform ? CL_SUCCESS : CL_INVALID_PLATFORM; }

void* clGetExtensionFunctionAddressForPlatform(cl_platform_id p, const char* name) {
  if (p != &the_platform) return nullptr;
  return tc_icd::clGetExtensionFunctionAddress(name);
}

}  // namespace tc_icd

// ---- What the loader looks up -----------------------------------------------

#define TC_ICD_EXPORT extern "C" __attribute__((visibility("default")))

TC_ICD_EXPORT cl_int clIcdGetPlatformIDsKHR(cl_uint num_entries, cl_platform_id* platforms, cl_uint* num_platforms) {
  return tc_icd::clGetPlatformIDs(num_entries, platforms, num_platforms);
}

void* tc_icd::clGetExtensionFunctionAddress(const char* name) {
  if (name && std::strcmp(name, "clIcdGetPlatformIDsKHR") == 0) return reinterpret_cast<void*>(&clIcdGetPlatformIDsKHR);
  return nullptr;
}

TC_ICD_EXPORT void* clGetExtensionFunctionAddress(const char* name) {
  return tc_icd::clGetExtensionFunctionAddress(name);
}

// ocl-icd looks the platform's extensions up through this one by name.
TC_ICD_EXPORT cl_int clGetPlatformInfo(cl_platform_id p, cl_platform_info param, size_t size, void* value,
                                       size_t* size_ret) {
  return tc_icd::clGetPlatformInfo(p, param, size, value, size_ret);
}
