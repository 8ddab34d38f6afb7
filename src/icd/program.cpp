// Programs and kernels, through the kernel pipeline (texelcall/pipeline.h)
// and the launcher's pool.
//
// A program's module is made by clang-14 (clBuildProgram, clCompileProgram:
// one source, embedded headers written under a directory given as -I) or by
// LLVM's linker (clLinkProgram: compiled objects and libraries, in order).
// The pipeline keeps its stage (compiled object, library, executable) in the
// module's bitcode, which is the program's binary: clCreateProgramWithBinary
// reads it back as that stage, so a compiled object or a library links
// again and an executable builds. Only an executable has kernels.
//
// A kernel is the pipeline's Kernel with its bound arguments. The pipeline
// folds the arguments' values into the code (an image's descriptor too), so
// the first enqueue builds the kernel for the argument values it sees, and
// the last few such builds are kept: an enqueue with the same values (the
// usual loop over one set of images) runs the kept build. Once the values
// change, enqueues with values not kept run the unspecialised build (made
// once per kernel: arguments read from a block, nothing folded, __local
// parameters placed at run time), so a changing argument costs no build per
// enqueue; a set of values run that way for the third time is built for,
// and kept.
//
// Work-groups: a kernel's reqd_work_group_size is the only local size it
// runs with (given or not); programs of OpenCL C 1.x, or built with
// -cl-uniform-work-group-size, take only local sizes that divide the range.
//
// Options: -D, -I and -cl-std are the pipeline's; -w, -Werror and the
// warning options go to clang; -cl-kernel-arg-info is accepted (argument
// information is always kept); the fast-maths and optimisation options
// (-cl-fast-relaxed-math, -cl-mad-enable, ...) are accepted and change
// nothing: they only allow a less exact result, and texelcall keeps exact
// maths. Any other option is CL_INVALID_BUILD_OPTIONS. Kernels are compiled
// with the device's extensions and features (kernel_options, platform.cpp).
// Link options: -create-library, -enable-link-options (with it) and the
// fast-maths ones.
//
// Every refusal and failure the platform can describe also goes, as one
// line, to the context's notify callback.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "icd/entries.h"
#include "icd/level.h"
#include "launch/kernel_symbols.h"
#include "texelcall/launch.h"
#include "texelcall/pipeline.h"

namespace tp = texelcall::pipeline;

struct _cl_program : tc_icd::Object {
  _cl_program() : Object(tc_icd::Kind::program) {}
  cl_context context = nullptr;
  std::string source;
  std::string binary;   // bitcode given to clCreateProgramWithBinary
  std::string options;  // of the last build
  std::string log;
  cl_build_status status = CL_BUILD_NONE;
  cl_program_binary_type binary_type = CL_PROGRAM_BINARY_TYPE_NONE;
  // The module once compiled, linked or built (or read from a binary):
  // shared with its kernels.
  std::shared_ptr<const tp::Program> built;
  bool uniform_groups = true;                // no smaller last work-group (OpenCL C 1.x, -cl-uniform-work-group-size)
  std::atomic<cl_uint> kernels{0};           // kernels made of it and still alive
  std::mutex mutex;                          // the fields above
};

namespace tc_icd {
// A value set with clSetKernelArg, and the object it names.
struct KernelArg {
  bool set = false;
  tp::Binding binding;
  Object* object = nullptr;  // a memory object or a sampler (held by the kernel)
};

// A kernel built for one set of argument values and range.
struct BuiltKernel {
  std::vector<unsigned char> key;
  std::shared_ptr<tp::Built> built;
};
}  // namespace tc_icd

struct _cl_kernel : tc_icd::Object {
  _cl_kernel() : Object(tc_icd::Kind::kernel) {}
  cl_context context = nullptr;
  cl_program program = nullptr;
  std::shared_ptr<const tp::Program> built;
  std::mutex mutex;  // the fields below; the pipeline's Kernel is used by one thread at a time
  std::unique_ptr<tp::Kernel> kernel;
  std::vector<tc_icd::KernelArg> args;
  std::deque<tc_icd::BuiltKernel> builds;  // most recent first
  std::shared_ptr<tp::Built> unspecialised;  // for any arguments, once values change
  bool only_specialised = false;             // the pipeline builds it for its arguments only
  bool uniform_groups = true;                // the program's (fixed at creation)
  // Keys of argument sets the unspecialised build ran, with their counts.
  std::deque<std::pair<std::vector<unsigned char>, unsigned>> seen;
};

namespace tc_icd {
namespace {

bool devices_ok(cl_uint num_devices, const cl_device_id* devices, cl_int& st) {
  if ((num_devices == 0) != (devices == nullptr)) return st = CL_INVALID_VALUE, false;
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!valid(devices[i], Kind::device)) return st = CL_INVALID_DEVICE, false;
  return true;
}

// The launcher's functions kernels call: the ICD keeps its symbols local,
// so the pipeline is given their addresses.
std::vector<std::pair<std::string, uint64_t>> launcher_symbols() {
  size_t n = 0;
  const tc_launch::KernelSymbol* table = tc_launch::kernel_symbols(&n);
  std::vector<std::pair<std::string, uint64_t>> symbols;
  for (size_t i = 0; i < n; ++i) symbols.emplace_back(table[i].name, reinterpret_cast<uint64_t>(table[i].address));
  return symbols;
}

const tp::BuildOptions& base_options() {
  static const tp::BuildOptions options = [] {
    tp::BuildOptions o = level_build_options();
    o.cl_std = "CL1.2";  // OpenCL C's default for a device of OpenCL C 1.2 and 3.0
    o.symbols = launcher_symbols();
    return o;
  }();
  return options;
}

// The options that only allow less exact maths or change optimisation:
// accepted, and nothing changes.
bool ignored_option(const std::string& o) {
  static const char* const ignored[] = {"-cl-fast-relaxed-math",
                                        "-cl-mad-enable",
                                        "-cl-no-signed-zeros",
                                        "-cl-unsafe-math-optimizations",
                                        "-cl-finite-math-only",
                                        "-cl-denorms-are-zero",
                                        "-cl-single-precision-constant",
                                        "-cl-opt-disable",
                                        "-cl-strict-aliasing",
                                        "-cl-uniform-work-group-size",
                                        "-cl-no-subgroup-ifp",
                                        "-cl-kernel-arg-info",
                                        "-cl-fp32-correctly-rounded-divide-sqrt"};
  for (const char* i : ignored)
    if (o == i) return true;
  return false;
}

// Build options into the pipeline's, or the message refusing one.
std::string parse_options(const std::string& text, tp::BuildOptions& out) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    auto value = [&](const char* flag, std::vector<std::string>& into) {
      const size_t n = std::strlen(flag);
      if (w.compare(0, n, flag) != 0) return false;
      if (w.size() > n)
        into.push_back(w.substr(n));
      else if (i + 1 < words.size())
        into.push_back(words[++i]);
      else
        into.push_back("");
      return true;
    };
    if (value("-D", out.defines) || value("-I", out.include_dirs)) {
      if ((w == "-D" || w == "-I") && (i >= words.size() || words[i] == w)) return "option " + w + " takes a value";
      continue;
    }
    if (w.rfind("-cl-std=", 0) == 0) {
      const std::string v = w.substr(8);
      // OpenCL C 2.0 requires all it has (pipes, device-side enqueue,
      // program-scope variables, ...), which 3.0 makes optional.
      if (v != "CL1.0" && v != "CL1.1" && v != "CL1.2" && v != "CL3.0")
        return "option " + w + ": the device's OpenCL C versions are 1.0, 1.1, 1.2 and 3.0 (2.0 requires pipes, " +
               "device-side enqueue and program-scope variables, which it does not serve)";
      out.cl_std = v;
      continue;
    }
    if (ignored_option(w)) continue;
    if (w == "-w" || w == "-Werror" || (w.rfind("-W", 0) == 0 && w.size() > 2)) {
      out.clang_options.push_back(w);
      continue;
    }
    return "option '" + w + "' is not served";
  }
  const std::vector<std::string> device = kernel_options(out.cl_std);
  out.clang_options.insert(out.clang_options.begin(), device.begin(), device.end());
  return "";
}

using Notify = void(CL_CALLBACK*)(cl_program, void*);

// Whether the options' words hold `word`.
bool has_word(const std::string& text, const char* word) {
  std::istringstream in(text);
  for (std::string w; in >> w;)
    if (w == word) return true;
  return false;
}

// The program's binary type for the pipeline's stage of its module.
cl_program_binary_type binary_type_of(tp::Stage stage) {
  switch (stage) {
    case tp::Stage::compiled: return CL_PROGRAM_BINARY_TYPE_COMPILED_OBJECT;
    case tp::Stage::library: return CL_PROGRAM_BINARY_TYPE_LIBRARY;
    case tp::Stage::executable: break;
  }
  return CL_PROGRAM_BINARY_TYPE_EXECUTABLE;
}

// One build, compile or link of `p`, made by `make` into a new pipeline
// Program: options refused (`refused` non-empty) give `refused_error` and a
// log line; otherwise the status, log, module and binary type are recorded,
// the notify callback called, and a failure is `failed_error` with its line
// to the context's callback.
template <class Make>
cl_int record(cl_program p, const std::string& text, const std::string& refused, cl_int refused_error,
              cl_int failed_error, bool uniform, Make make, Notify notify, void* user_data) {
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    if (p->status == CL_BUILD_IN_PROGRESS) return CL_INVALID_OPERATION;
    p->options = text;
    if (!refused.empty()) {
      p->log = "texelcall: " + refused + "\n";
      p->status = CL_BUILD_ERROR;
    } else {
      p->status = CL_BUILD_IN_PROGRESS;
    }
  }
  if (!refused.empty()) {  // the callbacks run with no lock held
    report(p->context, "texelcall: " + refused + "\n");
    return refused_error;
  }
  auto program = std::make_shared<tp::Program>();
  const tp::Status st = make(*program);
  cl_int result = CL_SUCCESS;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    p->log = program->log();
    if (!st) p->log += "texelcall: " + st.message() + "\n";
    p->status = st ? CL_BUILD_SUCCESS : CL_BUILD_ERROR;
    if (st) {
      p->binary_type = binary_type_of(program->stage());
      // OpenCL C 1.x leaves no smaller last work-group.
      p->uniform_groups = uniform || program->opencl_c_version() < 200;
      p->built = std::move(program);
    } else {
      p->built.reset();
      p->binary_type = CL_PROGRAM_BINARY_TYPE_NONE;
      result = failed_error;
    }
  }
  if (!st) report(p->context, "texelcall: " + st.message() + "\n");
  if (notify) notify(p, user_data);
  return result;
}

// Builds the program from its source or binary with `options`.
cl_int build(cl_program p, const char* options, Notify notify, void* user_data) {
  if (p->kernels.load() != 0) return CL_INVALID_OPERATION;
  tp::BuildOptions o = base_options();
  const std::string text = options ? options : "";
  const std::string refused = parse_options(text, o);
  std::string source, binary;
  std::shared_ptr<const tp::Program> loaded;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    source = p->source;
    binary = p->binary;
    loaded = p->built;
  }
  return record(
      p, text, refused, CL_INVALID_BUILD_OPTIONS, CL_BUILD_PROGRAM_FAILURE,
      has_word(text, "-cl-uniform-work-group-size"),
      [&](tp::Program& program) {
        // Built from source, the program is an executable: its calls must
        // reach definitions, as a link's.
        if (binary.empty()) {
          const tp::Status compiled = program.build_source(source, "program.cl", o);
          return compiled ? program.check_calls() : compiled;
        }
        // A compiled object or library given as a binary is linked alone.
        if (loaded && loaded->stage() != tp::Stage::executable) return program.link({loaded.get()}, "binary.bc", o);
        return program.load_bitcode(binary, "binary.bc", o);
      },
      notify, user_data);
}

// The embedded headers of clCompileProgram, written under one temporary
// directory (given to clang as -I) for as long as it lives.
class Headers {
 public:
  ~Headers() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  // The message refusing a header, or "".
  std::string write(cl_uint n, const cl_program* headers, const char** names) {
    if (n == 0) return "";
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "texelcall-headers-XXXXXX").string();
    if (ec || !mkdtemp(dir.data())) return "cannot create a directory for the embedded headers";
    dir_ = dir;
    for (cl_uint i = 0; i < n; ++i) {
      const std::filesystem::path name = names[i];
      bool inside = !name.empty() && name.is_relative();
      for (const auto& part : name) inside &= part != "..";
      if (!inside) return "embedded header name '" + name.string() + "' is not a relative path inside the program";
      std::string text;
      {
        std::lock_guard<std::mutex> lock(headers[i]->mutex);
        text = headers[i]->source;
      }
      const std::filesystem::path path = dir_ / name;
      std::filesystem::create_directories(path.parent_path(), ec);
      std::ofstream out(path, std::ios::binary);
      out << text;
      if (!out) return "cannot write the embedded header '" + name.string() + "'";
    }
    return "";
  }
  const std::string& dir() const { return dir_.native(); }

 private:
  std::filesystem::path dir_;
};

// Link options into the stage they make, or the message refusing one.
std::string parse_link_options(const std::string& text, tp::Stage& stage) {
  std::istringstream in(text);
  bool library = false, link_options = false;
  // The maths options a link takes (accepted, as at a build).
  static const char* const maths[] = {"-cl-denorms-are-zero", "-cl-no-signed-zeros",   "-cl-unsafe-math-optimizations",
                                      "-cl-finite-math-only", "-cl-fast-relaxed-math", "-cl-no-subgroup-ifp"};
  for (std::string w; in >> w;) {
    if (w == "-create-library")
      library = true;
    else if (w == "-enable-link-options")
      link_options = true;
    else if (std::find(std::begin(maths), std::end(maths), w) == std::end(maths))
      return "link option '" + w + "' is not served";
  }
  if (link_options && !library) return "link option -enable-link-options is given without -create-library";
  stage = library ? tp::Stage::library : tp::Stage::executable;
  return "";
}

// What clBuildProgram and clCompileProgram check before they compile.
cl_int check_build(cl_program p, cl_uint num_devices, const cl_device_id* devices,
                   void(CL_CALLBACK* notify)(cl_program, void*), void* user_data) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  cl_int st = CL_SUCCESS;
  if (!devices_ok(num_devices, devices, st)) return st;
  if (!notify && user_data) return CL_INVALID_VALUE;
  return CL_SUCCESS;
}

// The program's executable, once built.
std::shared_ptr<const tp::Program> built_of(cl_program p) {
  std::lock_guard<std::mutex> lock(p->mutex);
  return p->status == CL_BUILD_SUCCESS && p->binary_type == CL_PROGRAM_BINARY_TYPE_EXECUTABLE ? p->built : nullptr;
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
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!device_in(c, devices[i])) return set_error(errcode_ret, CL_INVALID_DEVICE), nullptr;
  if (!lengths || !binaries) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!lengths[i] || !binaries[i]) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  // The one device has one binary: LLVM bitcode, which starts 'BC' 0xC0DE.
  static const unsigned char magic[4] = {'B', 'C', 0xC0, 0xDE};
  bool ok = num_devices == 1 && lengths[0] >= 4 && std::memcmp(binaries[0], magic, 4) == 0;
  for (cl_uint i = 0; binary_status && i < num_devices; ++i) binary_status[i] = ok ? CL_SUCCESS : CL_INVALID_BINARY;
  if (!ok) return set_error(errcode_ret, CL_INVALID_BINARY), nullptr;
  // Read now for its stage: a compiled object or library is linked as it is,
  // an executable is built by clBuildProgram.
  auto loaded = std::make_shared<tp::Program>();
  tp::BuildOptions o = base_options();
  o.library.clear();
  std::string bytes(reinterpret_cast<const char*>(binaries[0]), lengths[0]);
  if (tp::Status st = loaded->load_bitcode(bytes, "binary.bc", o); !st) {
    if (binary_status) binary_status[0] = CL_INVALID_BINARY;
    report(c, "texelcall: " + st.message() + "\n");
    return set_error(errcode_ret, CL_INVALID_BINARY), nullptr;
  }
  auto* p = new _cl_program;
  p->context = c;
  retain_internal(c);
  p->binary = std::move(bytes);
  p->binary_type = binary_type_of(loaded->stage());
  p->uniform_groups = loaded->opencl_c_version() < 200;
  p->built = std::move(loaded);
  set_error(errcode_ret, CL_SUCCESS);
  return p;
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
  std::vector<KernelArg> args = std::move(k->args);
  delete k;
  for (KernelArg& a : args)
    if (a.object) release_internal(a.object);
  p->kernels.fetch_sub(1);
  release_internal(p);
  release_internal(c);
}

cl_int clBuildProgram(cl_program p, cl_uint num_devices, const cl_device_id* devices, const char* options,
                      void(CL_CALLBACK* notify)(cl_program, void*), void* user_data) {
  if (cl_int st = check_build(p, num_devices, devices, notify, user_data); st != CL_SUCCESS) return st;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    if (p->source.empty() && p->binary.empty()) return CL_INVALID_BINARY;
  }
  return build(p, options, notify, user_data);
}

// Compiling makes the program's module (its calls of other programs'
// functions left for the link), with the embedded headers found by their
// names.
cl_int clCompileProgram(cl_program p, cl_uint num_devices, const cl_device_id* devices, const char* options,
                        cl_uint num_headers, const cl_program* headers, const char** header_names,
                        void(CL_CALLBACK* notify)(cl_program, void*), void* user_data) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  if ((num_headers == 0) != (headers == nullptr) || (num_headers == 0) != (header_names == nullptr))
    return CL_INVALID_VALUE;
  for (cl_uint i = 0; i < num_headers; ++i)
    if (!valid(headers[i], Kind::program) || !header_names[i]) return CL_INVALID_VALUE;
  if (cl_int st = check_build(p, num_devices, devices, notify, user_data); st != CL_SUCCESS) return st;
  if (p->kernels.load() != 0) return CL_INVALID_OPERATION;
  std::string source;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    if (p->source.empty()) return CL_INVALID_OPERATION;
    source = p->source;
  }
  tp::BuildOptions o = base_options();
  o.library.clear();  // linked at the link
  o.stage = tp::Stage::compiled;
  const std::string text = options ? options : "";
  const std::string refused = parse_options(text, o);
  Headers written;
  const std::string unwritten = refused.empty() ? written.write(num_headers, headers, header_names) : "";
  if (!written.dir().empty()) o.include_dirs.push_back(written.dir());
  return record(
      p, text, refused, CL_INVALID_COMPILER_OPTIONS, CL_COMPILE_PROGRAM_FAILURE,
      has_word(text, "-cl-uniform-work-group-size"),
      [&](tp::Program& program) {
        if (!unwritten.empty()) return tp::Status::failure(unwritten);
        return program.build_source(source, "program.cl", o);
      },
      notify, user_data);
}

// Links compiled programs and libraries into a new program: a library
// (-create-library) or an executable.
cl_program clLinkProgram(cl_context c, cl_uint num_devices, const cl_device_id* devices, const char* options,
                         cl_uint num_programs, const cl_program* programs, void(CL_CALLBACK* notify)(cl_program, void*),
                         void* user_data, cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  cl_int st = CL_SUCCESS;
  if (!devices_ok(num_devices, devices, st)) return set_error(errcode_ret, st), nullptr;
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!device_in(c, devices[i])) return set_error(errcode_ret, CL_INVALID_DEVICE), nullptr;
  if (num_programs == 0 || !programs || (!notify && user_data))
    return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  for (cl_uint i = 0; i < num_programs; ++i)
    if (!valid(programs[i], Kind::program) || programs[i]->context != c)
      return set_error(errcode_ret, CL_INVALID_PROGRAM), nullptr;
  const std::string text = options ? options : "";
  tp::BuildOptions o = base_options();
  if (const std::string refused = parse_link_options(text, o.stage); !refused.empty()) {
    report(c, "texelcall: " + refused + "\n");
    return set_error(errcode_ret, CL_INVALID_LINKER_OPTIONS), nullptr;
  }
  // Each input a compiled object or a library, compiled or given as a binary.
  std::vector<std::shared_ptr<const tp::Program>> inputs;
  bool uniform = false;
  for (cl_uint i = 0; i < num_programs; ++i) {
    std::lock_guard<std::mutex> lock(programs[i]->mutex);
    const cl_program_binary_type t = programs[i]->binary_type;
    if (!programs[i]->built || programs[i]->status == CL_BUILD_IN_PROGRESS ||
        (t != CL_PROGRAM_BINARY_TYPE_COMPILED_OBJECT && t != CL_PROGRAM_BINARY_TYPE_LIBRARY))
      return set_error(errcode_ret, CL_INVALID_OPERATION), nullptr;
    inputs.push_back(programs[i]->built);
    uniform |= programs[i]->uniform_groups;
  }
  auto* p = new _cl_program;
  p->context = c;
  retain_internal(c);
  std::vector<const tp::Program*> linked;
  for (const auto& in : inputs) linked.push_back(in.get());
  st = record(
      p, text, "", CL_SUCCESS, CL_LINK_PROGRAM_FAILURE, uniform,
      [&](tp::Program& program) { return program.link(linked, "the linked program", o); }, notify, user_data);
  set_error(errcode_ret, st);
  return p;  // a failed link still gives the program, whose log says why
}

cl_int clGetProgramInfo(cl_program p, cl_program_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  std::shared_ptr<const tp::Program> built = built_of(p);
  std::shared_ptr<const tp::Program> module;  // of any stage: its binary
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    module = p->built;
  }
  switch (param) {
    case CL_PROGRAM_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, p->api_refs.load());
    case CL_PROGRAM_CONTEXT: return answer_value(size, value, size_ret, p->context);
    case CL_PROGRAM_NUM_DEVICES: return answer_value<cl_uint>(size, value, size_ret, 1);
    case CL_PROGRAM_DEVICES: return answer_value(size, value, size_ret, device());
    case CL_PROGRAM_SOURCE: return answer_string(size, value, size_ret, p->source.c_str());
    case CL_PROGRAM_IL: return answer(size, value, size_ret, nullptr, 0);
    case CL_PROGRAM_BINARY_SIZES:
      return answer_value<size_t>(size, value, size_ret, module ? module->bitcode().size() : 0);
    case CL_PROGRAM_BINARIES: {
      // An array of one pointer, to memory the application gives.
      if (value && size < sizeof(unsigned char*)) return CL_INVALID_VALUE;
      if (size_ret) *size_ret = sizeof(unsigned char*);
      unsigned char* to = value ? *static_cast<unsigned char**>(value) : nullptr;
      if (to && module) std::memcpy(to, module->bitcode().data(), module->bitcode().size());
      return CL_SUCCESS;
    }
    case CL_PROGRAM_NUM_KERNELS:
      if (!built) return CL_INVALID_PROGRAM_EXECUTABLE;
      return answer_value<size_t>(size, value, size_ret, built->kernel_names().size());
    case CL_PROGRAM_KERNEL_NAMES: {
      if (!built) return CL_INVALID_PROGRAM_EXECUTABLE;
      std::string names;
      for (const std::string& n : built->kernel_names()) names += (names.empty() ? "" : ";") + n;
      return answer_string(size, value, size_ret, names.c_str());
    }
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
    case CL_PROGRAM_BINARY_TYPE: return answer_value(size, value, size_ret, p->binary_type);
    case CL_PROGRAM_BUILD_GLOBAL_VARIABLE_TOTAL_SIZE: return answer_value<size_t>(size, value, size_ret, 0);
  }
  return CL_INVALID_VALUE;
}

cl_int clSetProgramReleaseCallback(cl_program p, void(CL_CALLBACK* fn)(cl_program, void*), void*) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  if (!fn) return CL_INVALID_VALUE;
  return CL_INVALID_OPERATION;  // no program-scope global constructors or destructors
}

// ---- Kernels ------------------------------------------------------------------

namespace {

// A kernel of the built program, or null with the error (the pipeline's
// refusal goes to the context's notify callback).
cl_kernel make_kernel(cl_program p, const std::shared_ptr<const tp::Program>& built, const std::string& name,
                      cl_int* errcode_ret) {
  bool known = false;
  for (const std::string& n : built->kernel_names()) known |= n == name;
  if (!known) return set_error(errcode_ret, CL_INVALID_KERNEL_NAME), nullptr;
  tp::Result<tp::Kernel> k = built->kernel(name);
  if (!k) {
    report(p->context, "texelcall: " + k.message() + "\n");
    return set_error(errcode_ret, CL_INVALID_OPERATION), nullptr;
  }
  auto* kernel = new _cl_kernel;
  kernel->context = p->context;
  retain_internal(p->context);
  kernel->program = p;
  retain_internal(p);
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    kernel->uniform_groups = p->uniform_groups;
  }
  p->kernels.fetch_add(1);
  kernel->built = built;
  kernel->args.resize(k->params().size());
  kernel->kernel = std::make_unique<tp::Kernel>(std::move(*k));
  set_error(errcode_ret, CL_SUCCESS);
  return kernel;
}

// The memory object type an image parameter takes.
cl_mem_object_type image_type(const std::string& type) {
  static const std::pair<const char*, cl_mem_object_type> types[] = {
      {"image1d_t", CL_MEM_OBJECT_IMAGE1D},
      {"image1d_buffer_t", CL_MEM_OBJECT_IMAGE1D_BUFFER},
      {"image1d_array_t", CL_MEM_OBJECT_IMAGE1D_ARRAY},
      {"image2d_t", CL_MEM_OBJECT_IMAGE2D},
      {"image2d_depth_t", CL_MEM_OBJECT_IMAGE2D},
      {"image2d_array_t", CL_MEM_OBJECT_IMAGE2D_ARRAY},
      {"image2d_array_depth_t", CL_MEM_OBJECT_IMAGE2D_ARRAY},
      {"image3d_t", CL_MEM_OBJECT_IMAGE3D},
  };
  for (const auto& [name, t] : types)
    if (type == name) return t;
  return 0;
}

// Builds kept per kernel: each holds a JIT of its own.
constexpr size_t kKeptBuilds = 8;
// Runs of an argument set by the unspecialised build before it gets its own.
constexpr unsigned kRunsBeforeBuild = 3;

// A switch of the environment, on unless set to 0.
bool switched_on(const char* name) {
  const char* v = std::getenv(name);
  return !v || std::strcmp(v, "0") != 0;
}

// TEXELCALL_SPECIALISE=0: every enqueue runs the unspecialised build.
bool specialise() {
  static const bool on = switched_on("TEXELCALL_SPECIALISE");
  return on;
}

// TEXELCALL_VECTORISE=0: coarsened work-items run one after another, not in
// SIMD lanes (Specialisation::vectorise).
bool vectorise() {
  static const bool on = switched_on("TEXELCALL_VECTORISE");
  return on;
}

// A build the pipeline refused: its one line to the context's callback.
cl_int refuse_build(cl_kernel k, const std::string& message) {
  report(k->context, "texelcall: " + message + "\n");
  return CL_INVALID_OPERATION;
}

unsigned launch_threads() {
  static const unsigned threads = [] {
    const char* v = std::getenv("TEXELCALL_THREADS");
    return v ? unsigned(std::strtoul(v, nullptr, 10)) : 0u;
  }();
  return threads;
}

}  // namespace

cl_kernel clCreateKernel(cl_program p, const char* name, cl_int* errcode_ret) {
  if (!valid(p, Kind::program)) return set_error(errcode_ret, CL_INVALID_PROGRAM), nullptr;
  if (!name) return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  std::shared_ptr<const tp::Program> built = built_of(p);
  if (!built) return set_error(errcode_ret, CL_INVALID_PROGRAM_EXECUTABLE), nullptr;
  return make_kernel(p, built, name, errcode_ret);
}

cl_int clCreateKernelsInProgram(cl_program p, cl_uint num_kernels, cl_kernel* kernels, cl_uint* num_kernels_ret) {
  if (!valid(p, Kind::program)) return CL_INVALID_PROGRAM;
  std::shared_ptr<const tp::Program> built = built_of(p);
  if (!built) return CL_INVALID_PROGRAM_EXECUTABLE;
  const std::vector<std::string> names = built->kernel_names();
  if (kernels && num_kernels < names.size()) return CL_INVALID_VALUE;
  if (kernels) {
    std::vector<cl_kernel> made;
    for (const std::string& n : names) {
      cl_int st = CL_SUCCESS;
      cl_kernel k = make_kernel(p, built, n, &st);
      if (!k) {
        for (cl_kernel m : made) tc_icd::clReleaseKernel(m);
        return st;
      }
      made.push_back(k);
    }
    std::copy(made.begin(), made.end(), kernels);
  }
  if (num_kernels_ret) *num_kernels_ret = cl_uint(names.size());
  return CL_SUCCESS;
}

cl_int clRetainKernel(cl_kernel k) { return retain_handle(k, Kind::kernel, CL_INVALID_KERNEL); }

cl_int clReleaseKernel(cl_kernel k) { return release_handle(k, Kind::kernel, CL_INVALID_KERNEL); }

cl_int clSetKernelArg(cl_kernel k, cl_uint index, size_t size, const void* value) {
  if (!valid(k, Kind::kernel)) return CL_INVALID_KERNEL;
  std::lock_guard<std::mutex> lock(k->mutex);
  const std::vector<tp::Param>& params = k->kernel->params();
  if (index >= params.size()) return CL_INVALID_ARG_INDEX;
  const tp::Param& p = params[index];
  KernelArg arg;
  arg.set = true;
  switch (p.kind) {
    case tp::ParamKind::buffer: {
      if (size != sizeof(cl_mem)) return CL_INVALID_ARG_SIZE;
      cl_mem m = value ? *static_cast<const cl_mem*>(value) : nullptr;
      if (m) {  // NULL is a null pointer
        if (!valid(m, Kind::mem) || m->type != CL_MEM_OBJECT_BUFFER || m->context != k->context)
          return CL_INVALID_MEM_OBJECT;
        arg.binding.pointer = reinterpret_cast<uint64_t>(m->data);
        arg.object = m;
      }
      break;
    }
    case tp::ParamKind::image: {
      if (size != sizeof(cl_mem)) return CL_INVALID_ARG_SIZE;
      if (!value) return CL_INVALID_ARG_VALUE;
      cl_mem m = *static_cast<const cl_mem*>(value);
      if (!valid(m, Kind::mem) || m->type == CL_MEM_OBJECT_BUFFER || m->context != k->context)
        return CL_INVALID_MEM_OBJECT;
      if (m->type != image_type(p.type)) return CL_INVALID_ARG_VALUE;
      if ((p.access == "write_only" && (m->flags & CL_MEM_READ_ONLY)) ||
          (p.access == "read_only" && (m->flags & CL_MEM_WRITE_ONLY)) ||
          (p.access == "read_write" && (m->flags & (CL_MEM_READ_ONLY | CL_MEM_WRITE_ONLY))))
        return CL_INVALID_ARG_VALUE;
      arg.binding.pointer = reinterpret_cast<uint64_t>(m->image);
      arg.object = m;
      break;
    }
    case tp::ParamKind::sampler: {
      if (size != sizeof(cl_sampler)) return CL_INVALID_ARG_SIZE;
      cl_sampler s = value ? *static_cast<const cl_sampler*>(value) : nullptr;
      if (!valid(s, Kind::sampler) || s->context != k->context) return CL_INVALID_SAMPLER;
      arg.binding.pointer = s->value;
      arg.object = s;
      break;
    }
    case tp::ParamKind::local:
      // A __local pointer: its size, no value.
      if (value) return CL_INVALID_ARG_VALUE;
      if (size == 0 || size > tp::kMaxLocalMemory) return CL_INVALID_ARG_SIZE;
      arg.binding.local_bytes = size;
      break;
    case tp::ParamKind::scalar:
    case tp::ParamKind::aggregate:
      if (!value) return CL_INVALID_ARG_VALUE;
      if (size != tp::value_size(p)) return CL_INVALID_ARG_SIZE;
      arg.binding.bytes.assign(static_cast<const unsigned char*>(value),
                               static_cast<const unsigned char*>(value) + size);
      break;
  }
  if (arg.object) retain_internal(arg.object);
  if (k->args[index].object) release_internal(k->args[index].object);
  k->args[index] = std::move(arg);
  return CL_SUCCESS;
}

cl_int clGetKernelInfo(cl_kernel k, cl_kernel_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(k, Kind::kernel)) return CL_INVALID_KERNEL;
  switch (param) {
    case CL_KERNEL_FUNCTION_NAME: return answer_string(size, value, size_ret, k->kernel->name().c_str());
    case CL_KERNEL_NUM_ARGS: return answer_value<cl_uint>(size, value, size_ret, cl_uint(k->kernel->params().size()));
    case CL_KERNEL_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, k->api_refs.load());
    case CL_KERNEL_CONTEXT: return answer_value(size, value, size_ret, k->context);
    case CL_KERNEL_PROGRAM: return answer_value(size, value, size_ret, k->program);
    case CL_KERNEL_ATTRIBUTES: return answer_string(size, value, size_ret, k->kernel->attributes().text.c_str());
  }
  return CL_INVALID_VALUE;
}

// Argument information is kept for every program (the pipeline reads it
// from every build), so it is answered with or without -cl-kernel-arg-info.
cl_int clGetKernelArgInfo(cl_kernel k, cl_uint index, cl_kernel_arg_info param, size_t size, void* value,
                          size_t* size_ret) {
  if (!valid(k, Kind::kernel)) return CL_INVALID_KERNEL;
  const std::vector<tp::Param>& params = k->kernel->params();
  if (index >= params.size()) return CL_INVALID_ARG_INDEX;
  const tp::Param& p = params[index];
  switch (param) {
    case CL_KERNEL_ARG_ADDRESS_QUALIFIER: {
      static const cl_kernel_arg_address_qualifier spaces[] = {
          CL_KERNEL_ARG_ADDRESS_PRIVATE, CL_KERNEL_ARG_ADDRESS_GLOBAL, CL_KERNEL_ARG_ADDRESS_CONSTANT,
          CL_KERNEL_ARG_ADDRESS_LOCAL};
      cl_kernel_arg_address_qualifier q =
          p.address_space >= 0 && p.address_space < 4 ? spaces[p.address_space] : CL_KERNEL_ARG_ADDRESS_PRIVATE;
      if (p.kind == tp::ParamKind::image) q = CL_KERNEL_ARG_ADDRESS_GLOBAL;
      return answer_value(size, value, size_ret, q);
    }
    case CL_KERNEL_ARG_ACCESS_QUALIFIER: {
      cl_kernel_arg_access_qualifier q = CL_KERNEL_ARG_ACCESS_NONE;
      if (p.access == "read_only") q = CL_KERNEL_ARG_ACCESS_READ_ONLY;
      if (p.access == "write_only") q = CL_KERNEL_ARG_ACCESS_WRITE_ONLY;
      if (p.access == "read_write") q = CL_KERNEL_ARG_ACCESS_READ_WRITE;
      return answer_value(size, value, size_ret, q);
    }
    case CL_KERNEL_ARG_TYPE_NAME: return answer_string(size, value, size_ret, p.type.c_str());
    case CL_KERNEL_ARG_TYPE_QUALIFIER: {
      cl_kernel_arg_type_qualifier q = CL_KERNEL_ARG_TYPE_NONE;
      std::istringstream words(p.type_qual);
      for (std::string w; words >> w;) {
        if (w == "const") q |= CL_KERNEL_ARG_TYPE_CONST;
        if (w == "restrict") q |= CL_KERNEL_ARG_TYPE_RESTRICT;
        if (w == "volatile") q |= CL_KERNEL_ARG_TYPE_VOLATILE;
        if (w == "pipe") q |= CL_KERNEL_ARG_TYPE_PIPE;
      }
      if (p.address_space == 2) q |= CL_KERNEL_ARG_TYPE_CONST;  // __constant is const
      return answer_value(size, value, size_ret, q);
    }
    case CL_KERNEL_ARG_NAME: return answer_string(size, value, size_ret, p.name.c_str());
  }
  return CL_INVALID_VALUE;
}

cl_int clGetKernelWorkGroupInfo(cl_kernel k, cl_device_id d, cl_kernel_work_group_info param, size_t size, void* value,
                                size_t* size_ret) {
  if (!valid(k, Kind::kernel)) return CL_INVALID_KERNEL;
  if (d && !valid(d, Kind::device)) return CL_INVALID_DEVICE;
  const uint64_t* required = k->kernel->attributes().required_size;
  switch (param) {
    // The launcher's largest, or the one size the kernel requires.
    case CL_KERNEL_WORK_GROUP_SIZE:
      return answer_value<size_t>(
          size, value, size_ret,
          required[0] ? size_t(required[0] * required[1] * required[2]) : size_t(TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE));
    case CL_KERNEL_COMPILE_WORK_GROUP_SIZE: {
      const size_t sizes[3] = {size_t(required[0]), size_t(required[1]), size_t(required[2])};
      return answer(size, value, size_ret, sizes, sizeof sizes);
    }
    case CL_KERNEL_LOCAL_MEM_SIZE: {
      std::vector<tp::Binding> bindings;
      {
        std::lock_guard<std::mutex> lock(k->mutex);
        for (const KernelArg& a : k->args) bindings.push_back(a.binding);
      }
      return answer_value<cl_ulong>(size, value, size_ret, k->kernel->local_memory(bindings));
    }
    // Private memory is the work-item's stack, which the JIT lays out: not
    // known before a build, and none is set aside for it.
    case CL_KERNEL_PRIVATE_MEM_SIZE: return answer_value<cl_ulong>(size, value, size_ret, 0);
    case CL_KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE: return answer_value<size_t>(size, value, size_ret, 1);
    case CL_KERNEL_GLOBAL_WORK_SIZE: return CL_INVALID_VALUE;  // only custom devices and built-in kernels
  }
  return CL_INVALID_VALUE;
}

cl_kernel clCloneKernel(cl_kernel k, cl_int* errcode_ret) {
  if (!valid(k, Kind::kernel)) return set_error(errcode_ret, CL_INVALID_KERNEL), nullptr;
  cl_kernel c = make_kernel(k->program, k->built, k->kernel->name(), errcode_ret);
  if (!c) return nullptr;
  std::lock_guard<std::mutex> lock(k->mutex);
  c->args = k->args;
  for (KernelArg& a : c->args)
    if (a.object) retain_internal(a.object);
  return c;
}

cl_int clEnqueueNDRangeKernel(cl_command_queue q, cl_kernel k, cl_uint work_dim, const size_t* offset,
                              const size_t* global, const size_t* local, cl_uint num_events, const cl_event* wait_list,
                              cl_event* event) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  if (!valid(k, Kind::kernel)) return CL_INVALID_KERNEL;
  if (k->context != q->context) return CL_INVALID_CONTEXT;
  if (work_dim < 1 || work_dim > 3) return CL_INVALID_WORK_DIMENSION;
  if (!global) return CL_INVALID_VALUE;
  // A kernel that requires a work-group size runs in that size, given or not.
  const uint64_t* required = k->kernel->attributes().required_size;
  size_t required_local[3];
  for (cl_uint d = 0; d < 3; ++d) {
    required_local[d] = size_t(required[d]);
    if (required[0] && (d < work_dim ? local && local[d] != required_local[d] : required_local[d] != 1))
      return CL_INVALID_WORK_GROUP_SIZE;
  }
  if (required[0] && !local) local = required_local;
  texelcall_ndrange range{work_dim, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
  size_t items = 1, group = 1;
  for (cl_uint d = 0; d < work_dim; ++d) {
    const size_t o = offset ? offset[d] : 0;
    if (global[d] > SIZE_MAX - o) return CL_INVALID_GLOBAL_OFFSET;
    range.global_offset[d] = o;
    range.global_size[d] = global[d];
    items *= global[d];
    if (local) {
      if (local[d] == 0) return CL_INVALID_WORK_GROUP_SIZE;
      if (local[d] > TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE) return CL_INVALID_WORK_ITEM_SIZE;
      if (k->uniform_groups && global[d] % local[d] != 0) return CL_INVALID_WORK_GROUP_SIZE;
      range.local_size[d] = local[d];
      group *= local[d];
    }
  }
  if (group > TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE) return CL_INVALID_WORK_GROUP_SIZE;
  if (cl_int st = check_wait_list(q->context, num_events, wait_list); st != CL_SUCCESS) return st;

  std::vector<Object*> held{k};
  std::shared_ptr<tp::Built> built;
  std::vector<unsigned char> block;  // the unspecialised build's arguments
  uint64_t local_bytes = 0;          // its work-group's __local block
  if (items) {
    std::lock_guard<std::mutex> lock(k->mutex);
    // The key of a build: every argument's value (an image's descriptor by
    // its contents, which are folded in), the range's shape, and whether it
    // is coarsened.
    tp::Specialisation specialisation;
    specialisation.work_dim = work_dim;
    specialisation.coarsen = !local && !offset;
    specialisation.vectorise = vectorise();
    std::vector<unsigned char> key;
    auto add = [&](const void* p, size_t n) {
      key.insert(key.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
    };
    std::vector<tp::Binding> bindings;
    const std::vector<tp::Param>& params = k->kernel->params();
    for (size_t i = 0; i < params.size(); ++i) {
      const KernelArg& a = k->args[i];
      if (!a.set) return CL_INVALID_KERNEL_ARGS;
      add(a.binding.bytes.data(), a.binding.bytes.size());
      add(&a.binding.pointer, sizeof a.binding.pointer);
      add(&a.binding.local_bytes, sizeof a.binding.local_bytes);
      if (params[i].kind == tp::ParamKind::image) {
        const cl_mem m = static_cast<cl_mem>(a.object);
        specialisation.constant_ranges.emplace_back(a.binding.pointer, sizeof(ImageDescriptor));
        add(m->image, sizeof(ImageDescriptor));
      }
      if (a.object) held.push_back(a.object);
      bindings.push_back(a.binding);
    }
    // More __local memory than a work-group has.
    if (const uint64_t needed = k->kernel->local_memory(bindings); needed > tp::kMaxLocalMemory) {
      report(k->context, "texelcall: kernel '" + k->kernel->name() + "' needs " + std::to_string(needed) +
                             " bytes of __local memory, more than the " + std::to_string(tp::kMaxLocalMemory) +
                             " a work-group has\n");
      return CL_OUT_OF_RESOURCES;
    }
    for (cl_uint d = 0; d < 3; ++d) {
      specialisation.global_size[d] = range.global_size[d];
      specialisation.local_size[d] = range.local_size[d];
    }
    add(specialisation.global_size, sizeof specialisation.global_size);
    add(specialisation.local_size, sizeof specialisation.local_size);
    add(&specialisation.work_dim, sizeof specialisation.work_dim);
    add(&specialisation.coarsen, sizeof specialisation.coarsen);
    for (auto it = k->builds.begin(); it != k->builds.end(); ++it)
      if (it->key == key) {
        built = it->built;
        BuiltKernel hit = std::move(*it);
        k->builds.erase(it);
        k->builds.push_front(std::move(hit));
        break;
      }
    // Arguments whose values change from enqueue to enqueue run the
    // unspecialised build, made once, rather than a build per value; a set
    // of values that comes back gets a build of its own at its third run.
    bool generic = !specialise();
    if (!built && !generic && (!k->builds.empty() || k->unspecialised)) {
      auto it = std::find_if(k->seen.begin(), k->seen.end(), [&](const auto& e) { return e.first == key; });
      if (it == k->seen.end()) {
        k->seen.emplace_front(key, 0u);
        if (k->seen.size() > 2 * kKeptBuilds) k->seen.pop_back();
        it = k->seen.begin();
      }
      generic = ++it->second < kRunsBeforeBuild;
      if (!generic) k->seen.erase(it);
    }
    if (!built && generic) {
      if (!k->unspecialised && !k->only_specialised) {
        tp::Result<tp::Built> b = k->kernel->build_unspecialised();
        if (b)
          k->unspecialised = std::make_shared<tp::Built>(std::move(*b));
        else
          k->only_specialised = true;  // what the pipeline cannot build so
      }
      if (k->unspecialised) {
        built = k->unspecialised;
        block = k->kernel->context_block(bindings);
        local_bytes = k->kernel->local_memory(bindings);
      }
    }
    if (!built) {
      tp::Result<tp::Built> b = k->kernel->build(bindings, specialisation);
      if (!b) return refuse_build(k, b.message());
      built = std::make_shared<tp::Built>(std::move(*b));
      k->builds.push_front(BuiltKernel{std::move(key), built});
      if (k->builds.size() > kKeptBuilds) k->builds.pop_back();
    }
    range.global_size[0] = (range.global_size[0] + built->coarsening() - 1) / built->coarsening();
    if (built != k->unspecialised) local_bytes = built->local_memory();
  }
  cl_context context = k->context;
  const std::string name = k->kernel->name();
  return enqueue(q, CL_COMMAND_NDRANGE_KERNEL, num_events, wait_list, event, false, std::move(held),
                 [built, range, block = std::move(block), local_bytes, context, name]() mutable -> cl_int {
                   if (!built) return CL_SUCCESS;  // an empty range
                   texelcall_launch_options options{launch_threads(), built->launch_flags(), size_t(local_bytes), 0};
                   const int st = texelcall_launch_with(&range, built->work_item(),
                                                        block.empty() ? nullptr : block.data(), &options);
                   if (st == TEXELCALL_LAUNCH_OK) return CL_SUCCESS;
                   report(context, "texelcall: kernel '" + name + "' stopped: " + texelcall_status_string(st) + "\n");
                   return CL_OUT_OF_RESOURCES;
                 });
}

cl_int clEnqueueTask(cl_command_queue q, cl_kernel k, cl_uint num_events, const cl_event* wait_list, cl_event* event) {
  const size_t one = 1;
  return tc_icd::clEnqueueNDRangeKernel(q, k, 1, nullptr, &one, &one, num_events, wait_list, event);
}

}  // namespace tc_icd
