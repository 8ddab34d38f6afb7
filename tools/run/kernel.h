// The kernel side of texelcall-run: clang-14 compiles the OpenCL C source to
// LLVM bitcode, the kernel's parameters are read from its argument metadata,
// the library's bitcode modules are linked in, the kernel is specialised to
// the values of its arguments (image descriptors included) and optimised,
// and the JIT turns it into one work-item function for the launcher.
#ifndef TEXELCALL_RUN_KERNEL_H
#define TEXELCALL_RUN_KERNEL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace run {

// What a parameter is, from the argument metadata.
enum class ParamKind { image, sampler, scalar, buffer };

struct Param {
  std::string name;       // kernel_arg_name
  std::string type;       // kernel_arg_type, e.g. "float4", "image2d_t", "uchar*"
  std::string base_type;  // kernel_arg_base_type
  std::string access;     // kernel_arg_access_qual: read_only, write_only, read_write, none
  std::string type_qual;  // kernel_arg_type_qual: const, restrict, volatile, ...
  int address_space = 0;  // kernel_arg_addr_space: 0 private, 1 global, 2 constant, 3 local
  ParamKind kind = ParamKind::scalar;
  // Scalars and vectors: element kind and lanes, from the LLVM type and the
  // base type's name.
  bool is_float = false, is_signed = false;
  int element_bits = 0, lanes = 1;
};

// A value bound to a parameter: raw bytes, little-endian, of the element
// type times lanes (scalars), or a pointer (images: the descriptor; buffers;
// samplers: the sampler value).
struct Binding {
  std::vector<unsigned char> bytes;
  uint64_t pointer = 0;
};

struct CompileOptions {
  std::string clang;                      // clang-14 executable
  std::string arch;                       // -march
  std::string cl_std = "CL2.0";
  std::vector<std::string> defines;       // -D
  std::vector<std::string> include_dirs;  // -I
  std::vector<std::string> link;          // --link: the user's bitcode libraries
  std::vector<std::string> library;       // the library's bitcode modules (empty: the archives are called)
  bool specialise = true;                 // fold the arguments and the descriptors into the kernel
  std::string emit_llvm;                  // write the optimised module here
};

class Kernel {
 public:
  Kernel();
  ~Kernel();
  // Compiles `path` and finds the kernel (`name` empty: the only one).
  bool compile(const std::string& path, const std::string& name, const CompileOptions& options, std::string* error);
  const std::vector<Param>& params() const;
  const std::string& name() const;
  // Links, specialises to the bindings (one per parameter), optimises and
  // JIT-compiles. `descriptors`: address ranges (start, bytes) that stay
  // unchanged while the kernel runs; `global`: the range's sizes. With
  // `coarsen`, a kernel that asks for no work-item value but its global id
  // and size runs coarsening() work-items along x per call.
  bool build(const std::vector<Binding>& bindings, const std::vector<std::pair<uint64_t, uint64_t>>& descriptors,
             const uint64_t global[3], unsigned work_dim, bool coarsen, std::string* error);
  // Work-items per call along x: launch a range this many times narrower
  // (rounded up).
  unsigned coarsening() const;
  // The work-item function: void (*)(void* ctx).
  void (*work_item() const)(void*);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace run

#endif
