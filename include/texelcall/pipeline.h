// The kernel pipeline: OpenCL C source to work-item functions the launcher
// runs (texelcall/launch.h).
//
//   Program: clang-14 compiles the source once (-D, -I, -cl-std and further
//   options passed as they are) to LLVM bitcode; its kernels and their
//   parameters are read from the argument metadata; clang's diagnostics are
//   the build log.
//   Kernel: one kernel of a program, made by name. Only the code that kernel
//   reaches is kept, the bitcode modules (the user's, then the library's) are
//   linked in, and what it asks for that is not served is refused here,
//   naming the kernel: built-ins nothing provides.
//   Kernel::build: the kernel specialised to the values bound to its
//   parameters (image descriptors folded in where they stay unchanged),
//   optimised at O3 and compiled by the JIT into one work-item function.
//   Its kernel-scope __local variables and __local pointer parameters are
//   laid out in one block per work-group (Built::local_memory() bytes, the
//   launch's local_memory); a kernel that waits for its work-group (barrier,
//   work_group_barrier, the work_group_* functions) becomes a work-group
//   function, its code between barriers a loop over the work-items
//   (TEXELCALL_LAUNCH_WORK_GROUPS), or where it cannot, runs its work-items
//   as fibers (TEXELCALL_LAUNCH_BARRIERS): Built::launch_flags() says which.
//   TEXELCALL_REGIONS=0 in the environment keeps every such kernel on the
//   fibers (the results are the same either way).
//
// Every step that can fail returns a Status or a Result<T>: the value, or a
// one-line message. A built Program is read-only: several threads may make
// and build different kernels of it at once; one Kernel is used by one
// thread at a time. A Built function stays valid while its Built lives.
#ifndef TEXELCALL_PIPELINE_H
#define TEXELCALL_PIPELINE_H

#ifdef __cplusplus  // a C++ interface; nothing for C

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace texelcall::pipeline {

// Success, or a one-line message saying what was refused and why.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status failure(std::string message) { return Status(std::move(message)); }
  bool ok() const { return !message_; }
  explicit operator bool() const { return ok(); }
  // The message; empty for success.
  const std::string& message() const {
    static const std::string none;
    return message_ ? *message_ : none;
  }

 private:
  explicit Status(std::string message) : message_(std::move(message)) {}
  std::optional<std::string> message_;
};

// A value, or the Status that stopped it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  // A failure (a successful Status without a value counts as one).
  Result(Status failed) : status_(failed.ok() ? Status::failure("no value") : std::move(failed)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return status_.message(); }
  const Status& status() const { return status_; }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

// What a parameter is, from the argument metadata.
// aggregate: a struct or union passed by value; local: a __local pointer,
// bound to its own part of the work-group's block.
enum class ParamKind { image, sampler, scalar, buffer, aggregate, local };

// The most __local memory one work-group has, in bytes (variables and
// __local parameters together), and the alignment of each __local parameter
// (the largest vector type's, as the launcher's block).
inline constexpr uint64_t kMaxLocalMemory = 64 * 1024;
inline constexpr uint64_t kLocalAlignment = 128;

struct Param {
  std::string name;       // kernel_arg_name
  std::string type;       // kernel_arg_type, e.g. "float4", "image2d_t", "uchar*"
  std::string base_type;  // kernel_arg_base_type
  std::string access;     // kernel_arg_access_qual: read_only, write_only, read_write, none
  std::string type_qual;  // kernel_arg_type_qual: const, restrict, volatile, ...
  int address_space = 0;  // kernel_arg_addr_space: 0 private, 1 global, 2 constant, 3 local
  ParamKind kind = ParamKind::scalar;
  // Scalars and vectors: element kind and lanes, from the base type's name.
  bool is_float = false, is_signed = false;
  int element_bits = 0, lanes = 1;
  // Aggregates: the bytes of the struct or union in the kernel's layout
  // (its size and padding under the target's data layout), which the
  // binding's bytes must match.
  uint64_t bytes = 0;
};

// A value bound to a parameter: raw bytes, little-endian, of the element
// type times lanes (scalars and vectors; 3 lanes take the room of 4), the
// struct's or union's bytes in the kernel's layout (aggregates), or a
// pointer-sized value (images: the descriptor's address; buffers: the
// pointer; samplers: the sampler value), or the bytes of a __local pointer's
// memory.
struct Binding {
  std::vector<unsigned char> bytes;
  uint64_t pointer = 0;
  uint64_t local_bytes = 0;
};

// Bytes of a scalar, vector or aggregate parameter's value (3 lanes take the
// room of 4).
size_t value_size(const Param& p);

// An unspecialised kernel's arguments: one block, each parameter at its
// offset (16-byte aligned): a pointer-sized value (Binding::pointer) for
// images, samplers and buffers, the value's bytes for scalars, vectors and
// aggregates.
// Returns the offsets; `bytes` is the block's size.
std::vector<size_t> context_offsets(const std::vector<Param>& params, size_t* bytes);
// The block of those bindings, to pass as the launch's context.
std::vector<unsigned char> context_block(const std::vector<Param>& params, const std::vector<Binding>& bindings);

// What a program's module is: one source compiled, its calls of functions
// of other programs left for a link (compiled); programs linked into a
// library, to be linked again (library); or a program whose kernels are
// made (executable). It is kept in the module's bitcode, so load_bitcode
// gives it back; bitcode without it is an executable.
enum class Stage { compiled, library, executable };

struct BuildOptions {
  std::string clang;  // the clang-14 executable (defaults() finds the build's)
  std::string arch;   // -march of the kernel and of the JIT
  std::string cl_std = "CL2.0";
  std::vector<std::string> defines;        // -D NAME[=VALUE]
  std::vector<std::string> include_dirs;   // -I DIR
  std::vector<std::string> clang_options;  // passed to clang as they are, after the others
  std::vector<std::string> link;           // the user's bitcode libraries, linked first
  std::vector<std::string> library;        // the library's bitcode modules (empty: the process provides them)
  // Functions a kernel may call that the process does not export (a shared
  // library that keeps its own symbols local): link name and address, looked
  // up before the process's.
  std::vector<std::pair<std::string, uint64_t>> symbols;
  // What build_source, build_file and link make.
  Stage stage = Stage::executable;

  // The build's clang-14 and level, and the library's bitcode modules found
  // in `bitcode_dir` in link order (the built-ins, the leaf functions they
  // reach, the routines those call).
  static BuildOptions defaults(const std::string& bitcode_dir);
  // The bitcode modules' file names, in link order.
  static std::vector<std::string> library_modules();
};

// How a kernel is specialised and run.
struct Specialisation {
  // Address ranges (start, bytes) that stay unchanged while the kernel runs
  // (image descriptors): loads from them become constants.
  std::vector<std::pair<uint64_t, uint64_t>> constant_ranges;
  bool fold_ranges = true;  // false: only the arguments' values are folded in
  uint64_t global_size[3] = {1, 1, 1};
  unsigned work_dim = 1;
  // The work-group size the kernel is launched with in each used dimension,
  // or all 0 (the launcher's choice): given, the kernel's work-group sizes
  // become constants where it is not coarsened.
  uint64_t local_size[3] = {0, 0, 0};
  // A kernel that asks for no work-item value but its global id and size
  // (and the work dimension), and neither waits for its work-group nor has
  // __local memory, runs Built::coarsening work-items along x per call of
  // its work-item function.
  bool coarsen = false;
  // A coarsened kernel whose 2D sampled reads have 16-lane reads (constant
  // images and samplers, read_only images) and which writes at most one
  // image, once per work-item, runs its 16 work-items in SIMD lanes: the
  // loop vectorised, each read one call of soa16_sample_*; bit for bit the
  // work-items one after another. Kernels that are not vectorised are built
  // as with false.
  bool vectorise = true;
  std::string emit_llvm;  // non-empty: the optimised module is written here
};

// What the kernel's declaration asks of its launches (the attributes
// reqd_work_group_size, work_group_size_hint and vec_type_hint).
struct KernelAttributes {
  uint64_t required_size[3] = {0, 0, 0};  // all 0: none required
  uint64_t size_hint[3] = {0, 0, 0};
  std::string vector_type_hint;  // e.g. "float4"; empty: none
  // The attributes as OpenCL's CL_KERNEL_ATTRIBUTES gives them, space
  // separated: "reqd_work_group_size(8,4,1) vec_type_hint(float4)".
  std::string text;
};

// A kernel compiled for one set of bindings.
class Built {
 public:
  Built(Built&&) noexcept;
  Built& operator=(Built&&) noexcept;
  ~Built();
  // The work-item function for texelcall_launch: its context is unused, or
  // for build_unspecialised the arguments' block.
  void (*work_item() const)(void*);
  // Work-items per call along x: launch a range this many times narrower
  // (rounded up).
  unsigned coarsening() const;
  // Whether its work-items run in SIMD lanes (Specialisation::vectorise).
  bool vectorised() const;
  // What the launch needs: these flags (TEXELCALL_LAUNCH_WORK_GROUPS or
  // TEXELCALL_LAUNCH_BARRIERS for a kernel that waits for its work-group,
  // needs_barriers(), else 0) and this many bytes of local_memory (0: none):
  // the kernel's __local memory, and for a work-group function the storage
  // of its work-items' values across barriers after it. The __local
  // parameters are those of ParamKind::local.
  bool needs_barriers() const;
  unsigned launch_flags() const;
  uint64_t local_memory() const;

 private:
  friend class Kernel;
  struct State;
  explicit Built(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

class Kernel {
 public:
  Kernel(Kernel&&) noexcept;
  Kernel& operator=(Kernel&&) noexcept;
  ~Kernel();
  const std::string& name() const;
  const std::vector<Param>& params() const;
  // Whether the kernel waits for its work-group (as Built::needs_barriers).
  bool needs_barriers() const;
  const KernelAttributes& attributes() const;
  // Bytes of __local memory a work-group of it has with these bindings: the
  // kernel-scope variables it uses and the __local parameters' sizes, as
  // they are laid out (bindings missing or of 0 bytes count 0).
  uint64_t local_memory(const std::vector<Binding>& bindings) const;
  // One binding per parameter, in order.
  Result<Built> build(const std::vector<Binding>& bindings, const Specialisation& specialisation);
  // The kernel for any arguments: its work-item function reads them from the
  // block (Kernel::context_block) the launch's context points to. Nothing is
  // folded and no work-items are coarsened; it serves every range. Its
  // __local parameters are laid out at run time: the launch's local_memory
  // is local_memory(bindings), not the Built's (which counts the variables
  // alone).
  Result<Built> build_unspecialised();
  // The arguments' block of build_unspecialised for these bindings (the
  // context_block of them, each __local parameter's value its offset in the
  // work-group's block).
  std::vector<unsigned char> context_block(const std::vector<Binding>& bindings) const;

 private:
  Result<Built> build(const std::vector<Binding>& bindings, const Specialisation& specialisation, bool lanes);
  friend class Program;
  struct State;
  explicit Kernel(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

class Program {
 public:
  Program();
  Program(Program&&) noexcept;
  Program& operator=(Program&&) noexcept;
  ~Program();
  // Compiles the file at `path` (named by it in messages and diagnostics),
  // or source text (named `name`). Once per Program.
  Status build_file(const std::string& path, const BuildOptions& options);
  Status build_source(const std::string& source, const std::string& name, const BuildOptions& options);
  // Loads a module that bitcode() of a built Program gave (named `name`);
  // the options' compile settings are unused, their modules linked as for a
  // build. Once per Program.
  Status load_bitcode(const std::string& bytes, const std::string& name, const BuildOptions& options);
  // Links the modules of built programs (`inputs`, in order: compiled
  // programs and libraries) into this one with LLVM's linker, making what
  // options.stage says (a library or an executable; the options' compile
  // settings are unused). Refused, with the reason in log(): a function or
  // variable that two of them define, and for an executable a call of a
  // function (not a built-in) that none of them defines. Once per Program.
  Status link(const std::vector<const Program*>& inputs, const std::string& name, const BuildOptions& options);
  Stage stage() const;
  // Whether the module's calls of functions that are not built-ins reach a
  // definition (in it, the options' link and library modules, their symbols
  // or the process), as link checks for an executable: the reason, naming
  // them, when not.
  Status check_calls() const;
  // The OpenCL C version the module was compiled for (lowest of a link),
  // as 100 * major + 10 * minor: 120 for OpenCL C 1.2.
  unsigned opencl_c_version() const;
  // The compiled module as LLVM bitcode (empty before a build).
  const std::string& bitcode() const;
  // clang's diagnostics, warnings included, of the last build.
  const std::string& log() const;
  // The kernels the source defines, in source order.
  std::vector<std::string> kernel_names() const;
  // The kernel of that name, ready to build; refused when it asks for
  // something that is not served.
  Result<Kernel> kernel(const std::string& name) const;

 private:
  Status build(const std::string& path, const std::string& name, const BuildOptions& options);
  Status start(const std::string& name, const BuildOptions& options);
  Status finish(const std::string& bitcode, bool loaded);
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace texelcall::pipeline

#endif  // __cplusplus
#endif
