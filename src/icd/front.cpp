// libtexelcall-icd.so, the library the vendor file names: the front of the
// platform. It is built for the baseline level, so that it loads on any
// processor of the architecture, and holds no platform of its own. The first
// time a loader calls it, it picks a level and loads that level's platform,
// libtexelcall-icd-<level>.so beside it, with RTLD_LOCAL (its names stay its
// own). The level is the highest built one the processor runs
// (texelcall_detect_arch), or the one TEXELCALL_ARCH names, for testing a
// lower level on a higher processor.
//
// Every object of the platform carries the loaded library's dispatch table,
// so after clIcdGetPlatformIDsKHR the loader calls that library directly;
// the three names the loaders look up here are forwarded to it. Levels are
// never mixed in a process: the loaded library's image records, kernels and
// JIT target are all of its level.
//
// Refused, with one line on stderr and no platform: a TEXELCALL_ARCH that is
// not a level of this build or that the processor lacks, a processor that
// runs none of the built levels, and a level library that does not load.
#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <CL/cl_ext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "texelcall/arch.h"

namespace {

using GetPlatformIds = cl_int (*)(cl_uint, cl_platform_id*, cl_uint*);
using GetExtensionFunctionAddress = void* (*)(const char*);
using GetPlatformInfo = cl_int (*)(cl_platform_id, cl_platform_info, size_t, void*, size_t*);

// The loaded level's entries, or all null once refused.
struct Level {
  GetPlatformIds get_platform_ids = nullptr;
  GetExtensionFunctionAddress get_extension_function_address = nullptr;
  GetPlatformInfo get_platform_info = nullptr;
};

std::vector<std::string> split(const char* list) {
  std::vector<std::string> items;
  for (const char* at = list; *at;) {
    const char* end = std::strchr(at, ',');
    if (!end) end = at + std::strlen(at);
    items.emplace_back(at, end);
    at = *end ? end + 1 : end;
  }
  return items;
}

// The architecture's levels, lowest first, and those this build has a
// platform library of (lowest first too).
const std::vector<std::string>& known_levels() {
  static const std::vector<std::string> levels = split(TEXELCALL_ICD_KNOWN_LEVELS);
  return levels;
}
const std::vector<std::string>& built_levels() {
  static const std::vector<std::string> levels = split(TEXELCALL_ICD_BUILT_LEVELS);
  return levels;
}

// 1 for the lowest known level and so on; 0 for a name that is no level.
size_t rank(const std::string& level) {
  const std::vector<std::string>& known = known_levels();
  for (size_t i = 0; i < known.size(); ++i)
    if (known[i] == level) return i + 1;
  return 0;
}

std::string joined(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& item : items) s += (s.empty() ? "" : ", ") + item;
  return s;
}

// The level to load for the processor's level `processor` and the
// override `requested` (null or empty: none), or "" with the reason in *why.
std::string choose(const char* requested, const std::string& processor, std::string* why) {
  const std::vector<std::string>& built = built_levels();
  if (requested && *requested) {
    const std::string level = requested;
    bool is_built = false;
    for (const std::string& b : built) is_built |= b == level;
    if (!is_built)
      *why = "TEXELCALL_ARCH=" + level + " is not a level of this build (" + joined(built) + ")";
    else if (rank(level) > rank(processor))
      *why = "TEXELCALL_ARCH=" + level + " needs a processor of that level; this one runs " + processor;
    else
      return level;
    return "";
  }
  for (size_t i = built.size(); i-- > 0;)
    if (rank(built[i]) <= rank(processor)) return built[i];
  *why = "this processor (" + processor + ") runs none of the levels built (" + joined(built) + ")";
  return "";
}

// The directory this library was loaded from.
std::string own_directory() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&own_directory), &info) || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

Level load() {
  std::string why;
  const std::string level = choose(std::getenv("TEXELCALL_ARCH"), texelcall_detect_arch(), &why);
  Level loaded;
  if (level.empty()) {
    std::fprintf(stderr, "texelcall: %s: the platform is not offered\n", why.c_str());
    return loaded;
  }
  const std::string path = own_directory() + "/libtexelcall-icd-" + level + ".so";
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "texelcall: cannot load the %s platform: %s\n", level.c_str(), dlerror());
    return loaded;
  }
  loaded.get_platform_ids = reinterpret_cast<GetPlatformIds>(dlsym(lib, "clIcdGetPlatformIDsKHR"));
  loaded.get_extension_function_address =
      reinterpret_cast<GetExtensionFunctionAddress>(dlsym(lib, "clGetExtensionFunctionAddress"));
  loaded.get_platform_info = reinterpret_cast<GetPlatformInfo>(dlsym(lib, "clGetPlatformInfo"));
  if (!loaded.get_platform_ids || !loaded.get_extension_function_address || !loaded.get_platform_info) {
    std::fprintf(stderr, "texelcall: %s is not a texelcall platform library\n", path.c_str());
    return Level{};
  }
  return loaded;
}

const Level& level() {
  static const Level loaded = load();
  return loaded;
}

}  // namespace

#define TC_ICD_EXPORT extern "C" __attribute__((visibility("default")))

// Refused: no platform, as a loader expects of a vendor without one.
TC_ICD_EXPORT cl_int clIcdGetPlatformIDsKHR(cl_uint num_entries, cl_platform_id* platforms, cl_uint* num_platforms) {
  if (level().get_platform_ids) return level().get_platform_ids(num_entries, platforms, num_platforms);
  if ((num_entries == 0 && platforms) || (!platforms && !num_platforms)) return CL_INVALID_VALUE;
  if (num_platforms) *num_platforms = 0;
  return CL_PLATFORM_NOT_FOUND_KHR;
}

TC_ICD_EXPORT void* clGetExtensionFunctionAddress(const char* name) {
  // The loaders look this one up here; it gives the loaded level's platforms.
  if (name && std::strcmp(name, "clIcdGetPlatformIDsKHR") == 0) return reinterpret_cast<void*>(&clIcdGetPlatformIDsKHR);
  return level().get_extension_function_address ? level().get_extension_function_address(name) : nullptr;
}

TC_ICD_EXPORT cl_int clGetPlatformInfo(cl_platform_id p, cl_platform_info param, size_t size, void* value,
                                       size_t* size_ret) {
  return level().get_platform_info ? level().get_platform_info(p, param, size, value, size_ret) : CL_INVALID_PLATFORM;
}
