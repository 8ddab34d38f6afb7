// This platform library's level: built once per level, with the level's
// name and the file-name suffix of its bitcode modules
// (texelcall_level_suffix in cmake/TexelcallLevels.cmake) given by the build.
#include "icd/level.h"

#include <dlfcn.h>

namespace tp = texelcall::pipeline;

namespace tc_icd {

const char* level() { return TEXELCALL_ICD_LEVEL; }

tp::BuildOptions level_build_options() {
  std::string dir = ".";
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&level_build_options), &info) && info.dli_fname) {
    const std::string path = info.dli_fname;
    if (path.rfind('/') != std::string::npos) dir = path.substr(0, path.rfind('/'));
  }
  tp::BuildOptions o = tp::BuildOptions::defaults(dir);
  o.arch = TEXELCALL_ICD_LEVEL;
  o.library.clear();
  for (std::string module : tp::BuildOptions::library_modules())
    o.library.push_back(dir + "/" + module.insert(module.rfind(".bc"), TEXELCALL_ICD_MODULE_SUFFIX));
  return o;
}

}  // namespace tc_icd
