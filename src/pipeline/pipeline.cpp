#include "texelcall/pipeline.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "llvm/Bitcode/BitcodeReader.h"
#include "llvm/Bitcode/BitcodeWriter.h"
#include "llvm/ExecutionEngine/Orc/ExecutionUtils.h"
#include "llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h"
#include "llvm/ExecutionEngine/Orc/LLJIT.h"
#include "llvm/ExecutionEngine/Orc/ThreadSafeModule.h"
#include "llvm/IR/DiagnosticInfo.h"
#include "llvm/IR/DiagnosticPrinter.h"
#include "llvm/IR/LLVMContext.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/Verifier.h"
#include "llvm/IRReader/IRReader.h"
#include "llvm/Linker/Linker.h"
#include "llvm/Support/DynamicLibrary.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/TargetSelect.h"
#include "llvm/Support/raw_ostream.h"
#include "llvm/Target/TargetMachine.h"
#include "llvm/Transforms/IPO/Internalize.h"
#include "llvm/Transforms/Utils/Cloning.h"
#include "passes.h"
#include "texelcall/launch.h"
#include "texelcall/runtime.h"
#include "texelcall_kernel_flags.h"

extern char** environ;

namespace texelcall::pipeline {

namespace {

// The kernel compile line, then the pipeline's own: argument metadata,
// optimisation attributes (-O2) but no passes, which run once the library is
// linked in, and bitcode.
const char* const kKernelFlags[] = {TEXELCALL_KERNEL_COMPILE_FLAGS};
const char* const kPipelineFlags[] = {"-cl-kernel-arg-info", "-O2", "-Xclang", "-disable-llvm-passes", "-emit-llvm"};

// Runs a program, waiting for it, its standard error into `log`.
int run_program(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

Result<std::string> read_file(const std::string& path, const char* what) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (!in) return Status::failure("cannot read " + std::string(what) + " '" + path + "'");
  return s.str();
}

// A module of the bitcode (or LLVM IR text) `bytes`, read into `context`.
Result<std::unique_ptr<llvm::Module>> parse(const std::string& bytes, const std::string& path,
                                            llvm::LLVMContext& context) {
  llvm::SMDiagnostic diag;
  std::unique_ptr<llvm::Module> m = llvm::parseIR(llvm::MemoryBufferRef(bytes, path), diag, context);
  if (!m) return Status::failure("cannot read bitcode '" + path + "': " + diag.getMessage().str());
  return m;
}

// LLVM's errors in `context` (the linker's: a symbol defined twice) are
// kept in `into`, one line each, rather than ending the process, as they do
// where nobody handles them.
void keep_diagnostics(llvm::LLVMContext& context, std::string* into) {
  context.setDiagnosticHandlerCallBack(
      [](const llvm::DiagnosticInfo& d, void* out) {
        if (d.getSeverity() != llvm::DS_Error) return;
        std::string line;
        llvm::raw_string_ostream os(line);
        llvm::DiagnosticPrinterRawOStream printer(os);
        d.print(printer);
        os.flush();
        auto* text = static_cast<std::string*>(out);
        *text += (text->empty() ? "" : "; ") + line;
      },
      into);
}

// Links `from` into `into` (named `path` in the message), with the linker's
// own reason for a refusal.
Status link_one(llvm::Module& into, std::unique_ptr<llvm::Module> from, const std::string& path, unsigned flags) {
  std::string why;
  keep_diagnostics(into.getContext(), &why);
  const bool failed = llvm::Linker::linkModules(into, std::move(from), flags);
  into.getContext().setDiagnosticHandlerCallBack(nullptr);
  if (failed) return Status::failure("cannot link '" + path + "'" + (why.empty() ? "" : ": " + why));
  return Status();
}

// Links each module's definitions that `into` needs, in order.
Status link_modules(llvm::Module& into, const std::vector<std::pair<std::string, std::string>>& modules) {
  for (const auto& [path, bytes] : modules) {
    Result<std::unique_ptr<llvm::Module>> m = parse(bytes, path, into.getContext());
    if (!m) return m.status();
    (*m)->setDataLayout(into.getDataLayout());
    (*m)->setTargetTriple(into.getTargetTriple());
    if (Status linked = link_one(into, std::move(*m), path, llvm::Linker::Flags::LinkOnlyNeeded); !linked)
      return Status::failure(linked.message() + " into the kernel");
  }
  return Status();
}

// Whether one of the modules (path, bytes) defines `name`: each module's
// names are read once per process (lazily: no function body is read).
bool defined_in(const std::vector<std::pair<std::string, std::string>>& modules, llvm::StringRef name) {
  static std::mutex mutex;
  static std::map<std::string, std::set<std::string>> names;
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [path, bytes] : modules) {
    auto it = names.find(path);
    if (it == names.end()) {
      std::set<std::string>& defined = names[path];
      llvm::LLVMContext context;
      auto m = llvm::getLazyBitcodeModule(llvm::MemoryBufferRef(bytes, path), context);
      if (m) {
        for (const llvm::GlobalValue& g : (*m)->global_values())
          if (!g.isDeclaration()) defined.insert(g.getName().str());
      } else {
        llvm::consumeError(m.takeError());
      }
      it = names.find(path);
    }
    if (it->second.count(name.str())) return true;
  }
  return false;
}

// An executable's calls of functions that are not built-ins (which are
// mangled, and judged when a kernel is made) must reach a definition: in
// `m`, the modules, the symbols or the process.
Status calls_resolved(const llvm::Module& m, const std::vector<std::pair<std::string, std::string>>& modules,
                      const std::vector<std::pair<std::string, uint64_t>>& symbols, const std::string& name) {
  std::string missing;
  for (const llvm::Function& f : m) {
    if (!f.isDeclaration() || f.isIntrinsic() || f.use_empty() || f.getName().startswith("_Z")) continue;
    bool provided = defined_in(modules, f.getName());
    for (const auto& symbol : symbols) provided |= symbol.first == f.getName();
    if (!provided && !dlsym(RTLD_DEFAULT, f.getName().str().c_str()))
      missing += (missing.empty() ? "" : ", ") + f.getName().str();
  }
  if (missing.empty()) return Status();
  return Status::failure("'" + name + "' calls functions that none of its programs defines: " + missing);
}

// The stage a module is, kept as named metadata.
constexpr char kStageMetadata[] = "texelcall.stage";
const char* const kStageNames[] = {"compiled", "library", "executable"};

// Names of the leaf library by address, for turning a callback value read
// from a descriptor back into the function of the bitcode module.
const std::map<uint64_t, std::string>& library_names() {
  static const std::map<uint64_t, std::string> names = [] {
    std::map<uint64_t, std::string> m;
    for (size_t i = 0; i < texelcall_symbol_count(); ++i) {
      texelcall_symbol s;
      if (texelcall_symbol_at(i, &s) && s.kind == TEXELCALL_KIND_FUNCTION)
        m.emplace(reinterpret_cast<uint64_t>(s.address), s.name);
    }
    return m;
  }();
  return names;
}

// Every function of a built kernel probes its stack as it grows it (what
// -fstack-clash-protection asks for, set here on the functions the
// work-item function is made of, which clang never saw), so that a frame
// larger than the inaccessible guard below a stack faults on the guard
// instead of reaching past it into other memory. A kernel with barriers runs
// on the launcher's fiber stacks, whose guards are 64 KiB
// (src/launch/fibers.h, kGuard): it probes only frames that large, once per
// 64 KiB (probing every page made a kernel with a 16 KiB private array half
// as fast again). Other kernels run on thread stacks with one-page guards
// and probe every 4 KiB.
constexpr unsigned kFiberGuard = 64 * 1024;

// What a build in lanes that does not work out returns: built again without.
constexpr char kNoLanes[] = "the work-items do not run in lanes";

void set_stack_probes(llvm::Module& m, unsigned guard) {
  for (llvm::Function& f : m)
    if (!f.isDeclaration()) {
      f.addFnAttr("probe-stack", "inline-asm");
      if (guard) f.addFnAttr("stack-probe-size", std::to_string(guard));
    }
}

// Kernels that wait for their work-group run as work-group functions unless
// TEXELCALL_REGIONS=0 keeps them on the fibers.
bool regions_wanted() {
  const char* v = std::getenv("TEXELCALL_REGIONS");
  return !v || std::strcmp(v, "0") != 0;
}

void initialise_llvm() {
  static const bool initialised = [] {
    llvm::InitializeNativeTarget();
    llvm::InitializeNativeTargetAsmPrinter();
    llvm::InitializeNativeTargetAsmParser();  // the library pins some operations with inline assembly
    // The process's symbols for the JITs: LLVM makes its table of them on
    // first use, which is made here, once, before any thread builds.
    llvm::sys::DynamicLibrary::LoadLibraryPermanently(nullptr);
    return true;
  }();
  (void)initialised;
}

}  // namespace

size_t value_size(const Param& p) {
  if (p.kind == ParamKind::aggregate) return size_t(p.bytes);
  return size_t(p.element_bits / 8) * size_t(p.lanes == 3 ? 4 : p.lanes);
}

// Parameters bound by their bytes rather than a pointer-sized value.
bool by_bytes(const Param& p) { return p.kind == ParamKind::scalar || p.kind == ParamKind::aggregate; }

std::vector<size_t> context_offsets(const std::vector<Param>& params, size_t* bytes) {
  std::vector<size_t> offsets;
  size_t at = 0;
  for (const Param& p : params) {
    offsets.push_back(at);
    at += (std::max<size_t>(by_bytes(p) ? value_size(p) : 8, 8) + 15) / 16 * 16;
  }
  *bytes = at;
  return offsets;
}

std::vector<unsigned char> context_block(const std::vector<Param>& params, const std::vector<Binding>& bindings) {
  size_t bytes = 0;
  const std::vector<size_t> offsets = context_offsets(params, &bytes);
  std::vector<unsigned char> block(bytes, 0);
  for (size_t i = 0; i < params.size() && i < bindings.size(); ++i) {
    if (by_bytes(params[i]))
      std::memcpy(block.data() + offsets[i], bindings[i].bytes.data(),
                  std::min(bindings[i].bytes.size(), value_size(params[i])));
    else
      std::memcpy(block.data() + offsets[i], &bindings[i].pointer, 8);
  }
  return block;
}

BuildOptions BuildOptions::defaults(const std::string& bitcode_dir) {
  BuildOptions o;
  o.clang = TEXELCALL_PIPELINE_CLANG;
  o.arch = TEXELCALL_PIPELINE_ARCH;
  for (const std::string& m : library_modules()) o.library.push_back(bitcode_dir + "/" + m);
  return o;
}

std::vector<std::string> BuildOptions::library_modules() {
  return {"texelcall_cl_builtins.bc", "texelcall_cl_images.bc", "texelcall.bc", "texelcall_vmath.bc"};
}

// ---- Program ------------------------------------------------------------------

using Modules = std::vector<std::pair<std::string, std::string>>;

struct KernelInfo {
  std::string name;
  Result<std::vector<Param>> params = std::vector<Param>();
  KernelAttributes attributes;
};

struct Program::State {
  BuildOptions options;
  std::string name;  // the file, for messages
  std::string log;
  std::string bitcode;  // the compiled module, sampler initialisers folded
  std::vector<KernelInfo> kernels;
  // (path, bytes) of the user's modules, then the library's; shared with
  // the kernels.
  std::shared_ptr<const Modules> modules;
  bool built = false;
  Stage stage = Stage::executable;
  unsigned opencl_c_version = 120;
};

Program::Program() : s_(new State) {}
Program::Program(Program&&) noexcept = default;
Program& Program::operator=(Program&&) noexcept = default;
Program::~Program() = default;
const std::string& Program::log() const { return s_->log; }

std::vector<std::string> Program::kernel_names() const {
  std::vector<std::string> names;
  for (const KernelInfo& k : s_->kernels) names.push_back(k.name);
  return names;
}

Status Program::build_source(const std::string& source, const std::string& name, const BuildOptions& options) {
  llvm::SmallString<128> dir;
  if (llvm::sys::fs::createUniqueDirectory("texelcall-program", dir))
    return Status::failure("cannot create a temporary directory");
  const std::string path = dir.str().str() + "/" + (name.empty() ? std::string("program.cl") : name);
  {
    std::ofstream out(path, std::ios::binary);
    out << source;
    if (!out) {
      llvm::sys::fs::remove_directories(dir);
      return Status::failure("cannot write '" + path + "'");
    }
  }
  Status s = build(path, name.empty() ? std::string("program.cl") : name, options);
  llvm::sys::fs::remove_directories(dir);
  return s;
}

Status Program::build_file(const std::string& path, const BuildOptions& options) { return build(path, path, options); }

// `path` the file clang compiles, `name` what messages call it.
Status Program::build(const std::string& path, const std::string& name, const BuildOptions& options) {
  if (Status started = start(name, options); !started) return started;
  State& s = *s_;
  llvm::SmallString<128> dir;
  if (llvm::sys::fs::createUniqueDirectory("texelcall-program", dir))
    return Status::failure("cannot create a temporary directory");
  const std::string bc = dir.str().str() + "/kernel.bc", log = dir.str().str() + "/log";
  std::vector<std::string> args(std::begin(kKernelFlags), std::end(kKernelFlags));
  args.insert(args.begin(), options.clang);
  args.insert(args.end(), {"-cl-std=" + options.cl_std, "-march=" + options.arch});
  args.insert(args.end(), std::begin(kPipelineFlags), std::end(kPipelineFlags));
  args.insert(args.end(), {"-c", path, "-o", bc});
  for (const std::string& d : options.defines) args.push_back("-D" + d);
  for (const std::string& i : options.include_dirs) args.push_back("-I" + i);
  args.insert(args.end(), options.clang_options.begin(), options.clang_options.end());
  const int status = run_program(args, log);
  Result<std::string> diagnostics = read_file(log, "clang's diagnostics");
  if (diagnostics) s.log = *diagnostics;
  Result<std::string> bitcode = status == 0 ? read_file(bc, "bitcode") : Status::failure("");
  llvm::sys::fs::remove_directories(dir);
  if (status != 0)
    return Status::failure(status < 0
                               ? "cannot run " + options.clang
                               : "cannot compile '" + name + "' (clang-14 exit status " + std::to_string(status) + ")");
  if (!bitcode) return bitcode.status();
  return finish(*bitcode, false);
}

Status Program::load_bitcode(const std::string& bytes, const std::string& name, const BuildOptions& options) {
  if (Status started = start(name, options); !started) return started;
  return finish(bytes, true);
}

const std::string& Program::bitcode() const { return s_->bitcode; }

Status Program::check_calls() const {
  const State& s = *s_;
  if (!s.built || s.bitcode.empty()) return Status::failure("'" + s.name + "' is not built");
  llvm::LLVMContext context;
  Result<std::unique_ptr<llvm::Module>> m = parse(s.bitcode, s.name, context);
  if (!m) return m.status();
  return calls_resolved(**m, *s.modules, s.options.symbols, s.name);
}
Stage Program::stage() const { return s_->stage; }
unsigned Program::opencl_c_version() const { return s_->opencl_c_version; }

Status Program::link(const std::vector<const Program*>& inputs, const std::string& name, const BuildOptions& options) {
  if (Status started = start(name, options); !started) return started;
  State& s = *s_;
  llvm::LLVMContext context;
  std::unique_ptr<llvm::Module> linked;
  for (const Program* in : inputs) {
    if (!in || !in->s_->built || in->s_->bitcode.empty())
      return Status::failure("a program linked into '" + name + "' is not compiled");
    Result<std::unique_ptr<llvm::Module>> m = parse(in->s_->bitcode, in->s_->name, context);
    if (!m) return m.status();
    if (llvm::NamedMDNode* stage = (*m)->getNamedMetadata(kStageMetadata)) (*m)->eraseNamedMetadata(stage);
    if (!linked) {
      linked = std::move(*m);
      continue;
    }
    if (Status one = link_one(*linked, std::move(*m), in->s_->name, llvm::Linker::Flags::None); !one) return one;
  }
  if (!linked) return Status::failure("no programs to link into '" + name + "'");
  if (s.stage == Stage::executable)
    if (Status resolved = calls_resolved(*linked, *s.modules, s.options.symbols, name); !resolved) return resolved;
  std::string bitcode;
  llvm::raw_string_ostream out(bitcode);
  llvm::WriteBitcodeToFile(*linked, out);
  out.flush();
  return finish(bitcode, false);
}

// Once per Program: the options kept and the modules to link read.
Status Program::start(const std::string& name, const BuildOptions& options) {
  State& s = *s_;
  if (s.built) return Status::failure("the program is built already");
  s.built = true;
  s.options = options;
  s.name = name;
  s.stage = options.stage;
  Modules modules;
  for (const std::vector<std::string>* list : {&options.link, &options.library})
    for (const std::string& m : *list) {
      Result<std::string> bytes = read_file(m, "bitcode");
      if (!bytes) return bytes.status();
      modules.emplace_back(m, std::move(*bytes));
    }
  s.modules = std::make_shared<const Modules>(std::move(modules));
  return Status();
}

// The compiled module: its kernels read, kept as bitcode with the sampler
// initialisers folded and its stage (from the bitcode where `loaded`, else
// the options').
Status Program::finish(const std::string& bitcode, bool loaded) {
  State& s = *s_;
  llvm::LLVMContext context;
  Result<std::unique_ptr<llvm::Module>> m = parse(bitcode, s.name, context);
  if (!m) return m.status();
  llvm::NamedMDNode* stage = (*m)->getNamedMetadata(kStageMetadata);
  if (loaded) {
    s.stage = Stage::executable;
    if (stage && stage->getNumOperands() == 1 && stage->getOperand(0)->getNumOperands() == 1)
      if (auto* text = llvm::dyn_cast<llvm::MDString>(stage->getOperand(0)->getOperand(0)))
        for (size_t i = 0; i < std::size(kStageNames); ++i)
          if (text->getString() == kStageNames[i]) s.stage = Stage(i);
  } else {
    if (stage) (*m)->eraseNamedMetadata(stage);
    (*m)->getOrInsertNamedMetadata(kStageMetadata)
        ->addOperand(llvm::MDNode::get(context, llvm::MDString::get(context, kStageNames[size_t(s.stage)])));
  }
  s.opencl_c_version = 0;
  if (llvm::NamedMDNode* versions = (*m)->getNamedMetadata("opencl.ocl.version"))
    for (const llvm::MDNode* v : versions->operands())
      if (v->getNumOperands() == 2) {
        auto* major = llvm::mdconst::dyn_extract<llvm::ConstantInt>(v->getOperand(0));
        auto* minor = llvm::mdconst::dyn_extract<llvm::ConstantInt>(v->getOperand(1));
        if (!major || !minor) continue;
        const unsigned version = unsigned(major->getZExtValue() * 100 + minor->getZExtValue() * 10);
        if (s.opencl_c_version == 0 || version < s.opencl_c_version) s.opencl_c_version = version;
      }
  if (s.opencl_c_version == 0) s.opencl_c_version = 120;
  fold_sampler_initialisers(**m);
  for (llvm::Function* f : kernels_of(**m))
    s.kernels.push_back(KernelInfo{f->getName().str(), read_params(*f), read_attributes(*f)});
  llvm::raw_string_ostream out(s.bitcode);
  llvm::WriteBitcodeToFile(**m, out);
  out.flush();
  return Status();
}

// ---- Kernel -------------------------------------------------------------------

struct Kernel::State {
  llvm::orc::ThreadSafeContext context{std::make_unique<llvm::LLVMContext>()};
  std::unique_ptr<llvm::Module> module;  // the kernel alone, the modules linked in
  std::string name;
  std::vector<Param> params;
  std::string arch;
  std::shared_ptr<const Modules> modules;  // the program's
  size_t library_from = 0;                 // where the library's modules start in *modules
  bool needs_barriers = false;
  std::vector<std::pair<std::string, uint64_t>> symbols;  // BuildOptions::symbols
  KernelAttributes attributes;
  uint64_t local_variable_bytes = 0;
};

struct Built::State {
  std::unique_ptr<llvm::orc::LLJIT> jit;
  void (*item)(void*) = nullptr;
  unsigned coarsening = 1;
  bool vectorised = false;
  bool needs_barriers = false;
  bool regions = false;  // a work-group function
  uint64_t local_memory = 0;
};

Result<Kernel> Program::kernel(const std::string& name) const {
  const State& s = *s_;
  const KernelInfo* info = nullptr;
  std::string list;
  for (const KernelInfo& k : s.kernels) {
    list += (list.empty() ? "" : ", ") + k.name;
    if (k.name == name) info = &k;
  }
  if (!info)
    return Status::failure("no kernel '" + name + "' in '" + s.name + "' (kernels: " + (list.empty() ? "none" : list) +
                           ")");
  if (!info->params) return info->params.status();
  auto k = std::make_unique<Kernel::State>();
  k->name = name;
  k->params = *info->params;
  k->arch = s.options.arch;
  k->modules = s.modules;
  k->library_from = s.options.link.size();
  k->symbols = s.options.symbols;
  k->attributes = info->attributes;
  Result<std::unique_ptr<llvm::Module>> m = parse(s.bitcode, s.name, *k->context.getContext());
  if (!m) return m.status();
  k->module = std::move(*m);
  keep_only(*k->module, name);
  if (Status linked = link_modules(*k->module, *s.modules); !linked) return linked;
  // What the kernel still declares must come from the process: the
  // launcher's work-item functions, and without the bitcode the built-ins
  // of the archives.
  const auto provided = [&](llvm::StringRef f) {
    for (const auto& symbol : k->symbols)
      if (symbol.first == f) return true;
    return dlsym(RTLD_DEFAULT, f.str().c_str()) != nullptr;
  };
  if (Status served = check_served(*k->module, name, provided); !served) return served;
  k->needs_barriers = needs_barriers(*k->module);
  local_variables(*k->module, &k->local_variable_bytes);
  return Kernel(std::move(k));
}

Kernel::Kernel(std::unique_ptr<State> s) : s_(std::move(s)) {}
Kernel::Kernel(Kernel&&) noexcept = default;
Kernel& Kernel::operator=(Kernel&&) noexcept = default;
Kernel::~Kernel() = default;
const std::string& Kernel::name() const { return s_->name; }
const std::vector<Param>& Kernel::params() const { return s_->params; }
bool Kernel::needs_barriers() const { return s_->needs_barriers; }
const KernelAttributes& Kernel::attributes() const { return s_->attributes; }
uint64_t Kernel::local_memory(const std::vector<Binding>& bindings) const {
  uint64_t bytes = s_->local_variable_bytes;
  local_parameters(s_->params, bindings, &bytes);
  return bytes;
}

std::vector<unsigned char> Kernel::context_block(const std::vector<Binding>& bindings) const {
  std::vector<Binding> placed = bindings;
  uint64_t bytes = s_->local_variable_bytes;
  for (const auto& [i, offset] : local_parameters(s_->params, bindings, &bytes)) placed[i].pointer = offset;
  return pipeline::context_block(s_->params, placed);
}

Built::Built(std::unique_ptr<State> s) : s_(std::move(s)) {}
Built::Built(Built&&) noexcept = default;
Built& Built::operator=(Built&&) noexcept = default;
Built::~Built() = default;
void (*Built::work_item() const)(void*) { return s_->item; }
unsigned Built::coarsening() const { return s_->coarsening; }
bool Built::vectorised() const { return s_->vectorised; }
bool Built::needs_barriers() const { return s_->needs_barriers; }
unsigned Built::launch_flags() const {
  return s_->regions ? TEXELCALL_LAUNCH_WORK_GROUPS : s_->needs_barriers ? TEXELCALL_LAUNCH_BARRIERS : 0u;
}
uint64_t Built::local_memory() const { return s_->local_memory; }

namespace {

// An optimised module JIT-compiled: the JIT that holds it and its entry function.
struct Compiled {
  std::unique_ptr<llvm::orc::LLJIT> jit;
  void (*item)(void*) = nullptr;
};

Result<Compiled> jit_compile(std::unique_ptr<llvm::Module> module, llvm::orc::JITTargetMachineBuilder jtmb,
                             const llvm::orc::ThreadSafeContext& context,
                             const std::vector<std::pair<std::string, uint64_t>>& extra, const std::string& name) {
  Compiled compiled;
  Compiled* built = &compiled;
  auto jit = llvm::orc::LLJITBuilder().setJITTargetMachineBuilder(std::move(jtmb)).create();
  if (!jit) return Status::failure("cannot start the JIT: " + llvm::toString(jit.takeError()));
  built->jit = std::move(*jit);
  auto generator =
      llvm::orc::DynamicLibrarySearchGenerator::GetForCurrentProcess(built->jit->getDataLayout().getGlobalPrefix());
  if (!generator) return Status::failure("cannot start the JIT: " + llvm::toString(generator.takeError()));
  built->jit->getMainJITDylib().addGenerator(std::move(*generator));
  if (!extra.empty()) {
    llvm::orc::SymbolMap symbols;
    for (const auto& [symbol, address] : extra)
      symbols[built->jit->mangleAndIntern(symbol)] =
          llvm::JITEvaluatedSymbol(address, llvm::JITSymbolFlags::Exported | llvm::JITSymbolFlags::Callable);
    if (auto e = built->jit->getMainJITDylib().define(llvm::orc::absoluteSymbols(std::move(symbols))))
      return Status::failure("cannot start the JIT: " + llvm::toString(std::move(e)));
  }
  module->setDataLayout(built->jit->getDataLayout());
  if (auto e = built->jit->addIRModule(llvm::orc::ThreadSafeModule(std::move(module), context)))
    return Status::failure("kernel '" + name + "': cannot compile: " + llvm::toString(std::move(e)));
  auto symbol = built->jit->lookup(kEntryName);
  if (!symbol) return Status::failure("kernel '" + name + "': cannot compile: " + llvm::toString(symbol.takeError()));
  built->item = reinterpret_cast<void (*)(void*)>(symbol->getAddress());
  return compiled;
}

}  // namespace

// Kernels whose work-items may run in lanes are built so first; where the
// lanes do not work out (a call not served, a loop the vectoriser leaves) the
// kernel is built again as without them, so no kernel is slower for it.
Result<Built> Kernel::build(const std::vector<Binding>& bindings, const Specialisation& specialisation) {
  const State& s = *s_;
  bool local = false;
  for (const Param& p : s.params) local |= p.kind == ParamKind::local;
  const bool lanes = specialisation.vectorise && specialisation.coarsen && specialisation.fold_ranges &&
                     !s.needs_barriers && !local && s.library_from < s.modules->size();
  if (lanes) {
    Result<Built> built = build(bindings, specialisation, true);
    if (built || built.message() != kNoLanes) return built;
  }
  return build(bindings, specialisation, false);
}

Result<Built> Kernel::build(const std::vector<Binding>& bindings, const Specialisation& specialisation, bool lanes) {
  State& s = *s_;
  initialise_llvm();
  std::unique_ptr<llvm::Module> module = llvm::CloneModule(*s.module);
  if (Status bound = bind_arguments(*module, s.name, s.params, bindings); !bound) return bound;
  const Result<uint64_t> local_memory = lay_out_local_memory(*module, s.name, s.params, bindings);
  if (!local_memory) return local_memory.status();
  if (s.needs_barriers) keep_barrier_calls_single(*module);
  if (lanes && (*local_memory != 0 || keep_image_calls(*module) == 0)) return Status::failure(kNoLanes);
  // In lanes the image built-ins stay external until widen_image_calls has
  // taken their calls.
  bool keep_builtins = lanes;
  const auto keep = [&](const llvm::GlobalValue& g) {
    return g.getName() == kEntryName || g.getName() == kItemName || (keep_builtins && is_lane_builtin(g.getName()));
  };
  llvm::internalizeModule(*module, keep);

  llvm::orc::JITTargetMachineBuilder jtmb(llvm::Triple(module->getTargetTriple()));
  jtmb.setCPU(s.arch);
  jtmb.setCodeGenOptLevel(llvm::CodeGenOpt::Aggressive);
  auto tm = jtmb.createTargetMachine();
  if (!tm) return Status::failure("no target machine for " + s.arch + ": " + llvm::toString(tm.takeError()));
  module->setDataLayout((*tm)->createDataLayout());
  optimise(*module, tm->get());
  // Folding the descriptors makes calls direct; inlining them brings new
  // loads of the descriptors; a few rounds reach the fixed point.
  // The library's modules, where callbacks found in the descriptors are
  // declared from.
  const Modules library_modules(s.modules->begin() + long(s.library_from), s.modules->end());
  std::vector<std::unique_ptr<llvm::Module>> library;
  std::vector<const llvm::Module*> library_view;
  if (specialisation.fold_ranges)
    for (const auto& [path, bytes] : library_modules) {
      Result<std::unique_ptr<llvm::Module>> m = parse(bytes, path, module->getContext());
      if (!m) return m.status();
      library_view.push_back(m->get());
      library.push_back(std::move(*m));
    }
  const auto fold = [&]() -> Status {
    for (int round = 0; specialisation.fold_ranges && round < 4; ++round) {
      const Folded folded =
          fold_descriptor_loads(*module, specialisation.constant_ranges, library_names(), library_view);
      if (folded.declared)
        if (Status linked = link_modules(*module, library_modules); !linked) return linked;
      if (folded.loads == 0) break;
      llvm::internalizeModule(*module, keep);
      optimise(*module, tm->get());
    }
    return Status();
  };
  if (Status folded = fold(); !folded) return folded;
  auto built = std::make_unique<Built::State>();
  built->needs_barriers = s.needs_barriers;
  built->local_memory = *local_memory;
  module->getFunction(kItemName)->removeFnAttr(llvm::Attribute::NoInline);
  // Coarsened work-items would be one work-item to the launcher: they would
  // pass a barrier in turn, not together, and share a work-group's block.
  if (specialisation.coarsen && !s.needs_barriers && *local_memory == 0)
    built->coarsening = coarsen(*module, specialisation.global_size, specialisation.work_dim, kCoarsening);
  std::optional<Lanes> widened;
  if (lanes) {
    if (built->coarsening != kCoarsening) return Status::failure(kNoLanes);
    Result<Lanes> w = widen_image_calls(*module, specialisation.constant_ranges, library_names(), tm->get());
    if (!w) return Status::failure(kNoLanes);
    widened = std::move(*w);
    keep_builtins = false;
  }
  bool local_given = specialisation.work_dim >= 1 && specialisation.work_dim <= 3;
  for (unsigned k = 0; k < specialisation.work_dim && k < 3; ++k) local_given &= specialisation.local_size[k] > 0;
  if (s.needs_barriers && regions_wanted()) {
    // The work-group's storage is sized for the work-items of the given
    // work-groups, or for the most the launcher runs.
    uint64_t items = local_given ? 1 : TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE;
    for (unsigned k = 0; local_given && k < specialisation.work_dim; ++k)
      items *= std::min(specialisation.local_size[k], specialisation.global_size[k]);
    if (Result<uint64_t> block = split_into_regions(*module, items, *local_memory)) {
      built->regions = true;
      built->local_memory = *block;
    }
  }
  if (built->coarsening == 1 && local_given)
    fold_work_group_sizes(*module, specialisation.global_size, specialisation.local_size, specialisation.work_dim);
  module->getFunction(kItemName)->setLinkage(llvm::GlobalValue::InternalLinkage);
  optimise(*module, tm->get());
  if (widened) {
    // The vectorised loop's calls become the library's; the scalar
    // built-ins they bring are folded as before.
    const Result<unsigned> fused = fuse_vector_calls(*module, *widened, library_view);
    if (!fused || *fused == 0) return Status::failure(kNoLanes);
    if (Status linked = link_modules(*module, library_modules); !linked) return linked;
    llvm::internalizeModule(*module, keep);
    optimise(*module, tm->get());
    if (Status folded = fold(); !folded) return folded;
    built->vectorised = true;
  }
  set_stack_probes(*module, s.needs_barriers && !built->regions ? kFiberGuard : 0);
  if (llvm::verifyModule(*module, &llvm::errs()))
    return Status::failure("kernel '" + s.name + "': the optimised kernel does not verify");
  if (!specialisation.emit_llvm.empty()) {
    std::error_code ec;
    llvm::raw_fd_ostream out(specialisation.emit_llvm, ec);
    if (ec) return Status::failure("cannot write '" + specialisation.emit_llvm + "': " + ec.message());
    module->print(out, nullptr);
  }

  Result<Compiled> compiled = jit_compile(std::move(module), std::move(jtmb), s.context, s.symbols, s.name);
  if (!compiled) return compiled.status();
  built->jit = std::move(compiled->jit);
  built->item = compiled->item;
  return Built(std::move(built));
}

Result<Built> Kernel::build_unspecialised() {
  State& s = *s_;
  initialise_llvm();
  std::unique_ptr<llvm::Module> module = llvm::CloneModule(*s.module);
  // The __local variables at their fixed offsets; the __local parameters'
  // offsets come in the arguments' block (context_block).
  uint64_t variable_bytes = 0;
  const auto variables = local_variables(*module, &variable_bytes);
  if (Status placed = place_local_variables(*module, s.name, variables, variable_bytes); !placed) return placed;
  if (s.needs_barriers) keep_barrier_calls_single(*module);
  size_t bytes = 0;
  if (Status bound =
          bind_arguments_from_context(*module, s.name, s.params, context_offsets(s.params, &bytes), variable_bytes);
      !bound)
    return bound;
  llvm::internalizeModule(*module, [](const llvm::GlobalValue& g) { return g.getName() == kEntryName; });
  llvm::orc::JITTargetMachineBuilder jtmb(llvm::Triple(module->getTargetTriple()));
  jtmb.setCPU(s.arch);
  jtmb.setCodeGenOptLevel(llvm::CodeGenOpt::Aggressive);
  auto tm = jtmb.createTargetMachine();
  if (!tm) return Status::failure("no target machine for " + s.arch + ": " + llvm::toString(tm.takeError()));
  module->setDataLayout((*tm)->createDataLayout());
  optimise(*module, tm->get());
  set_stack_probes(*module, s.needs_barriers ? kFiberGuard : 0);
  if (llvm::verifyModule(*module, &llvm::errs()))
    return Status::failure("kernel '" + s.name + "': the optimised kernel does not verify");
  auto built = std::make_unique<Built::State>();
  built->needs_barriers = s.needs_barriers;
  built->local_memory = variable_bytes;
  Result<Compiled> compiled = jit_compile(std::move(module), std::move(jtmb), s.context, s.symbols, s.name);
  if (!compiled) return compiled.status();
  built->jit = std::move(compiled->jit);
  built->item = compiled->item;
  return Built(std::move(built));
}

}  // namespace texelcall::pipeline
