// The instruction-set level of this platform library
// (libtexelcall-icd-<level>.so, which the front, front.cpp, loads) and the
// kernel pipeline's options for it.
#ifndef TEXELCALL_ICD_LEVEL_H
#define TEXELCALL_ICD_LEVEL_H

#include "texelcall/pipeline.h"

namespace tc_icd {

// "x86-64-v3", ...: the level of the archives linked in, of the bitcode
// modules kernels link and of the code the JIT makes.
const char* level();

// The pipeline's defaults at this level: its -march and JIT CPU, and its
// bitcode modules, found beside this library (as they are installed, and in
// the build tree, where both sit at its top).
texelcall::pipeline::BuildOptions level_build_options();

}  // namespace tc_icd

#endif
