/*
 * Turns a kernel source into native code for one fixed set of arguments. Kernel::compile runs
 * clang as a child process, selects the kernel in the resulting bitcode, reads its parameters from
 * the argument metadata and links in the user's and the library's modules. Kernel::build must
 * follow a successful compile: it wraps the kernel in a function whose arguments are constants,
 * optimises, replaces loads from the descriptors by the values in memory, and hands the module to
 * the JIT. State carries the module, parameters and options between the two steps. Because build
 * moves the module into the JIT, it runs once per compile.
 */
#include "kernel.h"

#include "texelcall_kernel_flags.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "llvm/ADT/APInt.h"
#include "llvm/Demangle/Demangle.h"
#include "llvm/ExecutionEngine/Orc/ExecutionUtils.h"
#include "llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h"
#include "llvm/ExecutionEngine/Orc/LLJIT.h"
#include "llvm/ExecutionEngine/Orc/ThreadSafeModule.h"
#include "llvm/IR/Constants.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/LLVMContext.h"
#include "llvm/IR/Metadata.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/Verifier.h"
#include "llvm/IRReader/IRReader.h"
#include "llvm/Linker/Linker.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/TargetSelect.h"
#include "llvm/Support/raw_ostream.h"
#include "llvm/Target/TargetMachine.h"
#include "llvm/Transforms/IPO/Internalize.h"
#include "texelcall/runtime.h"

extern char** environ;

namespace run {

namespace {

// Symbol that build looks up in the JIT, so it has to keep external linkage whenever the module is
// internalised.
const char kEntry[] = "__texelcall_run_work_item";
// The kernel at one work-item, (x, y, z) its global id.
const char kItem[] = "__texelcall_run_item";
// Mangled get_global_id(uint). The entry function calls it, and the JIT resolves it among the
// symbols of the running process.
const char kGlobalId[] = "_Z13get_global_idj";
// Work-items per call of the work-item function along x, where the kernel
// asks for no work-item value but its global id and size.
constexpr unsigned kCoarsening = 16;

// The built-ins that make a kernel wait for its work-group.
bool is_barrier(llvm::StringRef name) {
  // Only the prefix is compared: the mangled parameter types follow the name, so the overloads
  // with flags or a scope match too.
  return name.startswith("_Z7barrier") || name.startswith("_Z18work_group_barrier");
}

// A null node, an index past its end and an operand that is no string all give "", so read_params
// can query metadata without checking it first.
std::string md_string(const llvm::MDNode* node, unsigned i) {
  if (!node || i >= node->getNumOperands()) return "";
  if (auto* s = llvm::dyn_cast<llvm::MDString>(node->getOperand(i))) return s->getString().str();
  return "";
}

// Gives -1 when the value is absent. No address space has that number, so read_params refuses a
// pointer or scalar without the metadata.
int md_int(const llvm::MDNode* node, unsigned i) {
  if (!node || i >= node->getNumOperands()) return -1;
  if (auto* c = llvm::mdconst::dyn_extract<llvm::ConstantInt>(node->getOperand(i))) return int(c->getSExtValue());
  return -1;
}

// Runs a program, waiting for it; its diagnostics go to our standard error.
int run_program(const std::vector<std::string>& args) {
  // argv borrows the strings of args, which outlive the call because the child is waited for here.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn does not search PATH, so argv[0] has to be the program's path. With no file
  // actions the child inherits our standard streams.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // Follows the shell's convention: the exit status, or 128 plus the signal number, so a child
  // killed by signal 11 gives 139. Negative results remain reserved for a program that could not
  // be started or waited for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// "float4", "uint", or clang's spelling of a vector base type,
// "float __attribute__((ext_vector_type(4)))".
bool parse_element(std::string element, Param* p) {
  int lanes = 1;
  const std::string vector = " __attribute__((ext_vector_type(";
  const size_t at = element.find(vector);
  if (at != std::string::npos) {
    // atoi stops at the closing parenthesis, so "float __attribute__((ext_vector_type(4)))" gives
    // 4 lanes, and the cut below leaves "float".
    lanes = std::atoi(element.c_str() + at + vector.size());
    element.resize(at);
  } else {
    // Walks back over trailing digits: "float4" ends with digits = 5, which gives 4 lanes and the
    // element "float". "uint" has none and keeps 1 lane.
    size_t digits = element.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(element[digits - 1]))) --digits;
    if (digits < element.size()) lanes = std::atoi(element.c_str() + digits);
    element.resize(digits);
  }
  static const struct {
    const char* name;
    int bits;
    bool is_float, is_signed;
  } kElements[] = {{"char", 8, false, true},     {"uchar", 8, false, false},  {"short", 16, false, true},
                   {"ushort", 16, false, false}, {"int", 32, false, true},    {"uint", 32, false, false},
                   {"long", 64, false, true},    {"ulong", 64, false, false}, {"half", 16, true, true},
                   {"float", 32, true, true},    {"double", 64, true, true},  {"unsigned char", 8, false, false},
                   {"unsigned short", 16, false, false}, {"unsigned int", 32, false, false},
                   {"unsigned long", 64, false, false}};
  if (!(lanes == 1 || lanes == 2 || lanes == 3 || lanes == 4 || lanes == 8 || lanes == 16)) return false;
  for (const auto& e : kElements)
    if (element == e.name) {
      // *p is written on a match only, so read_params can try the base type after the type's own
      // name has failed.
      p->element_bits = e.bits, p->is_float = e.is_float, p->is_signed = e.is_signed, p->lanes = lanes;
      return true;
    }
  return false;
}

// demangle returns a name it cannot decode unchanged; such a name is printed once instead of
// twice.
std::string describe(llvm::StringRef mangled) {
  const std::string d = llvm::demangle(mangled.str());
  return d == mangled ? d : d + " (" + mangled.str() + ")";
}

// Names of the leaf library by address, for turning a callback value read
// from a descriptor back into the function of the bitcode module.
const std::map<uint64_t, std::string>& library_names() {
  // Built at the first call and kept for the process. If two names share an address, emplace keeps
  // the first one, so a callback maps to a single name.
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

}  // namespace

// Members are destroyed in reverse order: the JIT and the module go before the context that owns
// the module's types and constants.
struct Kernel::State {
  llvm::orc::ThreadSafeContext context{std::make_unique<llvm::LLVMContext>()};
  std::unique_ptr<llvm::Module> module;
  // Owns the machine code that item points into, so the pointer from work_item() must not be
  // called after the Kernel is gone.
  std::unique_ptr<llvm::orc::LLJIT> jit;
  std::string name;
  std::vector<Param> params;
  CompileOptions options;
  // Null until build has succeeded; it is set as build's last step.
  void (*item)(void*) = nullptr;
  // Holds kernel.bc. The destructor removes it, also after a compile that failed half-way.
  std::string temp_dir;
  ~State() {
    if (!temp_dir.empty()) llvm::sys::fs::remove_directories(temp_dir);
  }

  llvm::LLVMContext& ctx() { return *context.getContext(); }

  // Parses into the one shared context, because the linker can only join modules of the same
  // LLVMContext and fold_descriptor_loads reuses function types across modules.
  std::unique_ptr<llvm::Module> load(const std::string& path, std::string* error) {
    llvm::SMDiagnostic diag;
    std::unique_ptr<llvm::Module> m = llvm::parseIRFile(path, diag, ctx());
    if (!m) *error = "cannot read bitcode '" + path + "': " + diag.getMessage().str();
    return m;
  }

  // Links the modules' definitions that the kernel needs, in order.
  bool link(const std::vector<std::string>& paths, std::string* error) {
    // LinkOnlyNeeded takes a definition only where the kernel's module has an unresolved
    // declaration of that name. So a later path can serve what an earlier one calls but not the
    // reverse, and a name that is already defined stays as it is.
    for (const std::string& path : paths) {
      std::unique_ptr<llvm::Module> m = load(path, error);
      if (!m) return false;
      // Gives both modules the same layout and triple, since the linker warns about modules that
      // differ in them.
      m->setDataLayout(module->getDataLayout());
      m->setTargetTriple(module->getTargetTriple());
      // linkModules returns true on failure.
      if (llvm::Linker::linkModules(*module, std::move(m), llvm::Linker::Flags::LinkOnlyNeeded)) {
        *error = "cannot link '" + path + "' into the kernel";
        return false;
      }
    }
    return true;
  }

  bool read_params(llvm::Function* f, std::string* error);
  bool make_entry(const std::vector<Binding>& bindings, std::string* error);
  // Each range is an address and a size in bytes. Returns the number of loads replaced, or ~0u
  // with *error set when linking fails.
  unsigned fold_descriptor_loads(const std::vector<std::pair<uint64_t, uint64_t>>& ranges, std::string* error);
  void optimise(llvm::TargetMachine* tm);
  unsigned coarsen(const uint64_t global[3], unsigned work_dim, bool allowed);
  unsigned coarsening = 1;
};

Kernel::Kernel() : s_(new State) {}
Kernel::~Kernel() = default;
const std::vector<Param>& Kernel::params() const { return s_->params; }
const std::string& Kernel::name() const { return s_->name; }
void (*Kernel::work_item() const)(void*) { return s_->item; }
unsigned Kernel::coarsening() const { return s_->coarsening; }

// Classifies the parameters by their OpenCL type names in the metadata, not by their LLVM types,
// which can look alike for images, samplers and buffers. Operand i of each node describes argument
// i, and params keeps that order because make_entry pairs params[i] with bindings[i].
bool Kernel::State::read_params(llvm::Function* f, std::string* error) {
  const llvm::MDNode* spaces = f->getMetadata("kernel_arg_addr_space");
  const llvm::MDNode* access = f->getMetadata("kernel_arg_access_qual");
  const llvm::MDNode* types = f->getMetadata("kernel_arg_type");
  const llvm::MDNode* base = f->getMetadata("kernel_arg_base_type");
  const llvm::MDNode* quals = f->getMetadata("kernel_arg_type_qual");
  const llvm::MDNode* names = f->getMetadata("kernel_arg_name");
  for (unsigned i = 0; i < f->arg_size(); ++i) {
    Param p;
    p.name = md_string(names, i);
    // An unnamed parameter is called by its position counted from one, so the first is "#1".
    if (p.name.empty()) p.name = "#" + std::to_string(i + 1);
    p.type = md_string(types, i);
    p.base_type = md_string(base, i);
    p.access = md_string(access, i);
    p.type_qual = md_string(quals, i);
    p.address_space = md_int(spaces, i);
    const std::string what = "parameter '" + p.name + "' (" + p.type + ")";
    llvm::Type* t = f->getArg(i)->getType();
    // rfind with position 0 tests for a prefix: "image2d_t" and "image3d_t" both match, whatever
    // their access qualifier.
    if (p.type.rfind("image", 0) == 0) {
      p.kind = ParamKind::image;
    } else if (p.type == "sampler_t") {
      p.kind = ParamKind::sampler;
    } else if (!p.type.empty() && p.type.back() == '*') {
      // The address spaces are numbered 1 for __global, 2 for __constant and 3 for __local.
      // __local gets its own message; what remains after it, such as a private pointer (0), is
      // refused below.
      if (p.address_space == 3) {
        *error = what + " is __local memory, which texelcall-run does not serve";
        return false;
      }
      if (p.address_space != 1 && p.address_space != 2) {
        *error = what + " is a pointer texelcall-run cannot bind";
        return false;
      }
      p.kind = ParamKind::buffer;
    } else {
      // A scalar or vector of a built-in type: char, uchar, ..., float4, by
      // its name or (typedefs) its base type's.
      if (!parse_element(p.type, &p) && !parse_element(p.base_type, &p)) {
        *error = what + " is of a kind texelcall-run cannot bind";
        return false;
      }
      if (p.address_space != 0) {
        *error = what + " is of a kind texelcall-run cannot bind";
        return false;
      }
      p.kind = ParamKind::scalar;
      (void)t;
    }
    params.push_back(p);
  }
  return true;
}

// Leaves the linked but still unoptimised module, the kernel's name and its parameters in State
// for build. Failures return false with the reason in *error.
bool Kernel::compile(const std::string& path, const std::string& name, const CompileOptions& options,
                     std::string* error) {
  State& s = *s_;
  s.options = options;
  llvm::SmallString<128> dir;
  // Returns an error code, so true means failure. The name gets a random suffix, which keeps
  // launchers running at the same time apart.
  if (llvm::sys::fs::createUniqueDirectory("texelcall-run", dir)) {
    *error = "cannot create a temporary directory";
    return false;
  }
  // Recorded before clang runs, so that the destructor removes the directory whichever way compile
  // ends.
  s.temp_dir = dir.str().str();
  const std::string bc = s.temp_dir + "/kernel.bc";
  // Optimisation attributes (-O2) but no passes yet: the passes run once the
  // library is linked in.
  std::vector<std::string> args = {options.clang,
                                   TEXELCALL_KERNEL_COMPILE_FLAGS,
                                   "-cl-std=" + options.cl_std,
                                   "-march=" + options.arch,
                                   "-cl-kernel-arg-info",
                                   "-O2",
                                   "-Xclang",
                                   "-disable-llvm-passes",
                                   "-emit-llvm",
                                   "-c",
                                   path,
                                   "-o",
                                   bc};
  for (const std::string& d : options.defines) args.push_back("-D" + d);
  for (const std::string& i : options.include_dirs) args.push_back("-I" + i);
  const int status = run_program(args);
  if (status != 0) {
    *error = status < 0 ? "cannot run " + options.clang
                        : "cannot compile '" + path + "' (clang-14 exit status " + std::to_string(status) + ")";
    return false;
  }
  s.module = s.load(bc, error);
  if (!s.module) return false;

  // The kernels: definitions with argument metadata.
  std::vector<llvm::Function*> kernels;
  // Collected before linking, so kernels defined in the linked libraries are neither counted nor
  // offered by name.
  for (llvm::Function& f : *s.module)
    if (!f.isDeclaration() && f.getMetadata("kernel_arg_addr_space")) kernels.push_back(&f);
  std::string list;
  for (llvm::Function* f : kernels) list += (list.empty() ? "" : ", ") + f->getName().str();
  llvm::Function* kernel = nullptr;
  if (name.empty()) {
    if (kernels.size() != 1) {
      *error = kernels.empty() ? "'" + path + "' defines no kernel"
                               : "'" + path + "' defines several kernels (" + list + "); choose one with --kernel";
      return false;
    }
    kernel = kernels[0];
  } else {
    for (llvm::Function* f : kernels)
      if (f->getName() == name) kernel = f;
    if (!kernel) {
      *error = "no kernel '" + name + "' in '" + path + "' (kernels: " + (list.empty() ? "none" : list) + ")";
      return false;
    }
  }
  // The name is kept rather than the pointer: make_entry finds the function again by name once the
  // libraries are linked.
  s.name = kernel->getName().str();
  if (!s.read_params(kernel, error)) return false;

  // A sampler initialiser becomes its value: the library's
  // __translate_sampler_initializer returns its argument, and clang declares
  // it returning the sampler type, which no optimiser folds from the library's
  // integer result.
  if (llvm::Function* init = s.module->getFunction("__translate_sampler_initializer")) {
    // The calls are gathered first because erasing one while walking init's users would invalidate
    // the iteration.
    std::vector<llvm::CallInst*> calls;
    for (llvm::User* u : init->users())
      if (auto* call = llvm::dyn_cast<llvm::CallInst>(u))
        if (call->getCalledFunction() == init && call->arg_size() == 1) calls.push_back(call);
    for (llvm::CallInst* call : calls) {
      llvm::IRBuilder<> b(call);
      // The sampler type is a pointer in the bitcode, so the integer is widened to 64 bits and
      // cast. A sampler bound as a pointer parameter reaches the kernel in the same form, as an
      // integer constant cast to a pointer.
      llvm::Value* wide = b.CreateZExt(call->getArgOperand(0), b.getInt64Ty());
      call->replaceAllUsesWith(b.CreateIntToPtr(wide, call->getType()));
      call->eraseFromParent();
    }
  }

  // The user's libraries first, then the library's modules.
  std::vector<std::string> modules = options.link;
  // The order decides who wins: a function that the user's libraries define is not taken from the
  // library again, while built-ins that the user's code calls are still served by the library's
  // modules behind it.
  modules.insert(modules.end(), options.library.begin(), options.library.end());
  if (!s.link(modules, error)) return false;

  // Every function the kernel still declares must come from the process:
  // the launcher's work-item functions, and without the bitcode the
  // built-ins of the archives.
  std::vector<std::string> missing;
  for (llvm::Function& f : *s.module) {
    // LLVM lowers intrinsics itself, and a declaration without uses needs no definition.
    if (!f.isDeclaration() || f.isIntrinsic() || f.use_empty()) continue;
    // Tested before dlsym, so a barrier is refused even if the process has a symbol of that name.
    if (is_barrier(f.getName())) {
      *error = "kernel '" + s.name + "' calls " + describe(f.getName()) +
               ": work-group barriers are not served (the launcher runs work-items one after another)";
      return false;
    }
    // Looks where the JIT will look later. A name that is absent is reported here in readable
    // form, together with the others, instead of failing build's lookup.
    if (!dlsym(RTLD_DEFAULT, f.getName().str().c_str())) missing.push_back(describe(f.getName()));
  }
  if (!missing.empty()) {
    std::string names;
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
    *error = "kernel '" + s.name + "' calls built-ins that neither texelcall nor the launcher provides: " + names +
             " (--link LIB.bc brings a library of your own)";
    return false;
  }
  return true;
}

// The work-item function: calls the kernel with the bound values as
// constants, so that the optimiser sees every argument.
bool Kernel::State::make_entry(const std::vector<Binding>& bindings, std::string* error) {
  // Builds two layers: entry asks for the global ids and passes them to item, and item calls the
  // kernel. The split lets coarsen replace entry's body by a loop and use item's arguments as the
  // ids. bindings must hold one element per parameter, in parameter order.
  llvm::LLVMContext& c = ctx();
  llvm::Function* kernel = module->getFunction(name);
  llvm::Type* i8p = llvm::Type::getInt8PtrTy(c);
  auto* type = llvm::FunctionType::get(llvm::Type::getVoidTy(c), {i8p}, false);
  llvm::Function* entry = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, kEntry, *module);
  llvm::Type* i64 = llvm::Type::getInt64Ty(c);
  llvm::Function* item = llvm::Function::Create(llvm::FunctionType::get(llvm::Type::getVoidTy(c), {i64, i64, i64}, false),
                                                llvm::GlobalValue::ExternalLinkage, kItem, *module);
  // Kept whole (not inlined, external, its arguments unused but kept) until
  // the work-item values are known (coarsen).
  item->addFnAttr(llvm::Attribute::NoInline);
  // The inliner refuses a callee that needs target features its caller lacks. Without these
  // attributes the kernel could stay a separate call, hiding the constant arguments from its body.
  for (const char* a : {"target-cpu", "target-features", "tune-cpu"})
    if (kernel->hasFnAttribute(a)) {
      entry->addFnAttr(kernel->getFnAttribute(a));
      item->addFnAttr(kernel->getFnAttribute(a));
    }
  {
    llvm::IRBuilder<> e(llvm::BasicBlock::Create(c, "entry", entry));
    llvm::FunctionCallee id = module->getOrInsertFunction(kGlobalId, i64, llvm::Type::getInt32Ty(c));
    e.CreateCall(item, {e.CreateCall(id, {e.getInt32(0)}), e.CreateCall(id, {e.getInt32(1)}),
                        e.CreateCall(id, {e.getInt32(2)})});
    e.CreateRetVoid();
  }
  llvm::IRBuilder<> b(llvm::BasicBlock::Create(c, "entry", item));
  std::vector<llvm::Value*> args;
  const llvm::DataLayout& dl = module->getDataLayout();
  for (unsigned i = 0; i < kernel->arg_size(); ++i) {
    llvm::Type* t = kernel->getArg(i)->getType();
    const Binding& v = bindings[i];
    if (params[i].kind != ParamKind::scalar) {
      // The address becomes a literal in the code, so the bound objects must stay where they are
      // as long as the work-item function is used. This constant is also what
      // fold_descriptor_loads recognises as the base of a load.
      llvm::Constant* addr = llvm::ConstantInt::get(llvm::Type::getInt64Ty(c), v.pointer);
      args.push_back(t->isPointerTy() ? llvm::ConstantExpr::getIntToPtr(addr, t)
                                      : llvm::ConstantExpr::getTruncOrBitCast(addr, t));
      continue;
    }
    // A scalar or vector: its bytes as one integer, cast to the parameter's
    // type (or, passed by value in memory, a constant global holding them).
    llvm::Type* value_type = kernel->hasParamAttribute(i, llvm::Attribute::ByVal) ? kernel->getParamByValType(i) : t;
    const uint64_t bits = dl.getTypeSizeInBits(value_type);
    // With 12 bytes bound, 12 * 8 + 32 = 128 bits, so a three-lane float value still fits a
    // parameter passed as four lanes.
    if (bits == 0 || bits > v.bytes.size() * 8 + 32) {  // a 3-lane vector is padded to 4 lanes
      *error = "parameter '" + params[i].name + "' is passed in a form texelcall-run cannot bind";
      return false;
    }
    // Rounds up to whole 64-bit words: 96 bits need (96 + 63) / 64 = 2. Bytes beyond the binding
    // stay zero. The copy relies on a little-endian host, where the first byte lands in the lowest
    // bits and so in lane 0 after the bitcast.
    std::vector<uint64_t> words((bits + 63) / 64, 0);
    std::memcpy(words.data(), v.bytes.data(), std::min<size_t>(v.bytes.size(), words.size() * 8));
    llvm::Constant* raw = llvm::ConstantInt::get(c, llvm::APInt(unsigned(bits), words));
    llvm::Constant* value = value_type->isIntegerTy() ? raw : llvm::ConstantExpr::getBitCast(raw, value_type);
    if (value_type != t) {
      // The kernel expects a pointer to the value here, so the value is placed in a constant
      // global, which the module owns.
      auto* g = new llvm::GlobalVariable(*module, value_type, true, llvm::GlobalValue::PrivateLinkage, value);
      args.push_back(llvm::ConstantExpr::getBitCast(g, t));
    } else {
      args.push_back(value);
    }
  }
  llvm::CallInst* call = b.CreateCall(kernel, args);
  // Has to equal the kernel's own convention: calling a function with a different one is undefined
  // in LLVM, and the optimiser may delete such a call.
  call->setCallingConv(kernel->getCallingConv());
  b.CreateRetVoid();
  // Lets the kernel be inlined into item, where its parameters turn into the bound constants.
  kernel->removeFnAttr(llvm::Attribute::NoInline);
  return true;
}

// Loads from the descriptors (which stay unchanged during the run) at
// constant addresses become the values stored there; a callback value that
// is a function of the library becomes that function of the module, so that
// the call is direct and can inline. Returns the loads replaced.
unsigned Kernel::State::fold_descriptor_loads(const std::vector<std::pair<uint64_t, uint64_t>>& ranges,
                                              std::string* error) {
  // Reads this process's memory while compiling, so the descriptors must be completely filled
  // before build is called. A later change to them would not reach the compiled kernel.
  const llvm::DataLayout& dl = module->getDataLayout();
  llvm::LLVMContext& c = ctx();
  // Replacing waits until the walk is over, because erasing a load would break the iteration. A
  // load whose address comes from another replaced load is therefore found in a later round.
  std::vector<std::pair<llvm::LoadInst*, llvm::Constant*>> folds;
  std::vector<std::unique_ptr<llvm::Module>> libraries;  // read when a callback needs a declaration
  bool declared = false;
  for (llvm::Function& f : *module)
    for (llvm::BasicBlock& bb : f)
      for (llvm::Instruction& inst : bb) {
        auto* li = llvm::dyn_cast<llvm::LoadInst>(&inst);
        if (!li || li->isVolatile()) continue;
        llvm::APInt offset(64, 0);
        // Strips casts and constant indexing down to the base and sums the offsets in bytes. A
        // variable index stops the walk early, so the base is no integer constant and the load
        // stays.
        const llvm::Value* base = li->getPointerOperand()->stripAndAccumulateConstantOffsets(dl, offset, true);
        auto* ce = llvm::dyn_cast<llvm::ConstantExpr>(base);
        if (!ce || ce->getOpcode() != llvm::Instruction::IntToPtr) continue;
        auto* ci = llvm::dyn_cast<llvm::ConstantInt>(ce->getOperand(0));
        if (!ci) continue;
        // Unsigned arithmetic wraps, so negative offsets work: base 0x1000 with offset -8 gives
        // 0xff8.
        const uint64_t addr = ci->getZExtValue() + offset.getZExtValue();
        llvm::Type* t = li->getType();
        const uint64_t bytes = dl.getTypeStoreSize(t);
        bool inside = false;
        // The whole load must lie in one range. For 64 bytes at 0x1000, an 8-byte load at 0x1038
        // ends at 0x1040 and counts; one at 0x103c does not.
        for (const auto& r : ranges) inside |= addr >= r.first && addr + bytes <= r.first + r.second;
        if (!inside || !(t->isIntOrIntVectorTy() || t->isFPOrFPVectorTy() || t->isPointerTy())) continue;
        const unsigned bits = unsigned(dl.getTypeSizeInBits(t));
        std::vector<uint64_t> words((bytes + 7) / 8, 0);
        std::memcpy(words.data(), reinterpret_cast<const void*>(addr), bytes);
        llvm::Constant* value;
        if (t->isPointerTy()) {
          // A pointer is looked up by its value. If it is no library function, or no bitcode can
          // supply it, it stays a plain address, and a call through it still reaches the function
          // in the process.
          const auto it = library_names().find(words[0]);
          llvm::Function* fn = it == library_names().end() ? nullptr : module->getFunction(it->second);
          // A callback reached only through a descriptor is called nowhere by name, so the earlier
          // link has left it out or the optimiser has dropped it as unused.
          if (it != library_names().end() && !fn && !options.library.empty()) {
            // Declare it with the type of its definition in the library's
            // modules; the definition is linked in after this round.
            if (libraries.empty())
              for (const std::string& path : options.library) {
                // A module that cannot be read is stored as null and passed over in the search
                // below.
                std::string e;
                libraries.push_back(load(path, &e));
              }
            for (const auto& m : libraries)
              if (llvm::Function* def = m ? m->getFunction(it->second) : nullptr) {
                // The first module that has the name gives the type; further ones are ignored.
                if (!fn) fn = llvm::Function::Create(def->getFunctionType(), llvm::GlobalValue::ExternalLinkage,
                                                     it->second, *module);
              }
            declared |= fn != nullptr;
          }
          if (fn)
            value = llvm::ConstantExpr::getBitCast(fn, t);
          else
            value = llvm::ConstantExpr::getIntToPtr(llvm::ConstantInt::get(llvm::Type::getInt64Ty(c), words[0]), t);
        } else {
          llvm::Constant* raw = llvm::ConstantInt::get(c, llvm::APInt(bits, words));
          value = t->isIntegerTy() ? raw : llvm::ConstantExpr::getBitCast(raw, t);
        }
        folds.emplace_back(li, value);
      }
  for (auto& [li, value] : folds) {
    li->replaceAllUsesWith(value);
    li->eraseFromParent();
  }
  // Supplies the bodies of the functions declared above. Running the same link again leaves
  // definitions already present alone. The new functions are external, which is why build
  // internalises again after this call.
  if (declared && !link(options.library, error)) return ~0u;
  // Zero tells build that the fixed point is reached.
  return unsigned(folds.size());
}

void Kernel::State::optimise(llvm::TargetMachine* tm) {
  // The managers refer to one another, so they are declared from loop to module and destroyed in
  // the opposite order.
  llvm::LoopAnalysisManager lam;
  llvm::FunctionAnalysisManager fam;
  llvm::CGSCCAnalysisManager cgam;
  llvm::ModuleAnalysisManager mam;
  llvm::PassBuilder pb(tm);
  pb.registerModuleAnalyses(mam);
  pb.registerCGSCCAnalyses(cgam);
  pb.registerFunctionAnalyses(fam);
  pb.registerLoopAnalyses(lam);
  // Lets passes at one level use analyses of another; it has to come after the registrations and
  // before the pipeline runs.
  pb.crossRegisterProxies(lam, fam, cgam, mam);
  llvm::ModulePassManager mpm = pb.buildPerModuleDefaultPipeline(llvm::OptimizationLevel::O3);
  mpm.run(*module, mam);
}

// Where the kernel asks for nothing but get_global_id, get_global_size and
// get_work_dim with constant arguments, those become the item function's
// arguments and constants, and the work-item function runs kCoarsening
// work-items along x, one after another: the launcher then runs a range
// kCoarsening times narrower (Kernel::coarsening). Otherwise the item
// function takes the launcher's ids. Returns the factor.
unsigned Kernel::State::coarsen(const uint64_t global[3], unsigned work_dim, bool allowed) {
  // Runs after the optimiser has inlined the kernel into item, since calls left in other functions
  // cannot reach item's arguments. Where the conditions fail, it returns 1 with entry's body
  // unchanged.
  llvm::Function* item = module->getFunction(kItem);
  llvm::Function* entry = module->getFunction(kEntry);
  // Removed in either case, so that the next optimisation can inline item into entry with or
  // without the loop.
  item->removeFnAttr(llvm::Attribute::NoInline);
  static const char* const kWorkItemFunctions[] = {
      "_Z13get_global_idj", "_Z15get_global_sizej", "_Z12get_work_dimv", "_Z12get_local_idj",
      "_Z14get_local_sizej", "_Z12get_group_idj", "_Z14get_num_groupsj", "_Z17get_global_offsetj",
      "_Z23get_enqueued_local_sizej", "_Z20get_global_linear_idv", "_Z19get_local_linear_idv"};
  std::vector<llvm::CallInst*> calls;
  bool ok = allowed && item;
  for (llvm::Function& f : *module)
    for (llvm::BasicBlock& bb : f)
      for (llvm::Instruction& inst : bb) {
        auto* call = llvm::dyn_cast<llvm::CallInst>(&inst);
        llvm::Function* callee = call ? call->getCalledFunction() : nullptr;
        // entry's own get_global_id calls do not count: they ask for the launcher's ids and go
        // away with its old body.
        if (!callee || &f == entry) continue;
        bool work_item = false;
        for (const char* n : kWorkItemFunctions) work_item |= callee->getName() == n;
        if (!work_item) continue;
        const bool served = callee->getName() == "_Z12get_work_dimv" ||
                            ((callee->getName() == kGlobalId || callee->getName() == "_Z15get_global_sizej") &&
                             llvm::isa<llvm::ConstantInt>(call->getArgOperand(0)));
        // One call outside item, or one that is not served, rules out coarsening for the whole
        // kernel. An id asked for with a variable dimension is such a call.
        ok &= &f == item && served;
        calls.push_back(call);
      }
  // No call has been rewritten up to here, so giving up leaves a valid module.
  if (!ok) return 1;
  llvm::LLVMContext& c = ctx();
  llvm::Type* i64 = llvm::Type::getInt64Ty(c);
  for (llvm::CallInst* call : calls) {
    llvm::Value* v;
    const llvm::StringRef callee = call->getCalledFunction()->getName();
    if (callee == "_Z12get_work_dimv") {
      v = llvm::ConstantInt::get(call->getType(), work_dim);
    } else {
      // Dimensions out of range follow OpenCL: id 0 and size 1. With work_dim 2 and a range of 640
      // x 480, get_global_size(1) becomes 480 and get_global_size(2) becomes 1.
      const uint64_t k = llvm::cast<llvm::ConstantInt>(call->getArgOperand(0))->getZExtValue();
      if (callee == kGlobalId)
        v = k < 3 ? static_cast<llvm::Value*>(item->getArg(unsigned(k))) : llvm::ConstantInt::get(i64, 0);
      else
        v = llvm::ConstantInt::get(i64, k < work_dim ? global[k] : 1);
    }
    call->replaceAllUsesWith(v);
    call->eraseFromParent();
  }
  // The work-item function: ids x = gx * kCoarsening ... up to the range's end.
  entry->deleteBody();
  llvm::BasicBlock* start = llvm::BasicBlock::Create(c, "entry", entry);
  llvm::BasicBlock* loop = llvm::BasicBlock::Create(c, "loop", entry);
  llvm::BasicBlock* done = llvm::BasicBlock::Create(c, "done", entry);
  llvm::IRBuilder<> b(start);
  llvm::FunctionCallee id = module->getOrInsertFunction(kGlobalId, i64, llvm::Type::getInt32Ty(c));
  llvm::Value* gx = b.CreateCall(id, {b.getInt32(0)});
  llvm::Value* gy = b.CreateCall(id, {b.getInt32(1)});
  llvm::Value* gz = b.CreateCall(id, {b.getInt32(2)});
  llvm::Value* first = b.CreateMul(gx, b.getInt64(kCoarsening));
  llvm::Value* bound = b.CreateAdd(first, b.getInt64(kCoarsening));
  // Clips the last group. For a range of 100, gx = 6 gives first = 96 and bound = 112, so end =
  // 100 and the loop runs x = 96 to 99.
  llvm::Value* end = b.CreateSelect(b.CreateICmpULT(bound, b.getInt64(global[0])), bound, b.getInt64(global[0]));
  b.CreateBr(loop);
  // The condition is tested after the call, so at least one work-item always runs. The launcher
  // must therefore keep gx * kCoarsening below global[0]: for 100 that means gx from 0 to 6.
  b.SetInsertPoint(loop);
  llvm::PHINode* x = b.CreatePHI(i64, 2);
  x->addIncoming(first, start);
  b.CreateCall(item, {x, gy, gz});
  llvm::Value* next = b.CreateAdd(x, b.getInt64(1));
  x->addIncoming(next, loop);
  b.CreateCondBr(b.CreateICmpULT(next, end), loop, done);
  b.SetInsertPoint(done);
  b.CreateRetVoid();
  return kCoarsening;
}

// The order of steps matters: constant arguments and a first optimisation give the descriptor
// loads constant addresses, folding them makes callbacks direct, and only then can coarsen see
// which work-item functions are really used. The module is printed and verified before it moves
// into the JIT.
bool Kernel::build(const std::vector<Binding>& bindings,
                   const std::vector<std::pair<uint64_t, uint64_t>>& descriptors, const uint64_t global[3],
                   unsigned work_dim, bool coarsen, std::string* error) {
  State& s = *s_;
  // A static initialiser runs once per process, however many kernels are built.
  static const bool initialised = [] {
    llvm::InitializeNativeTarget();
    llvm::InitializeNativeTargetAsmPrinter();
    llvm::InitializeNativeTargetAsmParser();  // the library pins some operations with inline assembly
    return true;
  }();
  (void)initialised;
  if (!s.make_entry(bindings, error)) return false;
  const auto keep = [](const llvm::GlobalValue& g) { return g.getName() == kEntry || g.getName() == kItem; };
  // Gives the other definitions internal linkage, so the optimiser may drop them once they are
  // inlined. entry and item stay visible, which also keeps item's three arguments.
  llvm::internalizeModule(*s.module, keep);

  llvm::orc::JITTargetMachineBuilder jtmb(llvm::Triple(s.module->getTargetTriple()));
  // The same architecture name as clang's -march, so wrapper and kernel are compiled for one CPU.
  jtmb.setCPU(s.options.arch);
  jtmb.setCodeGenOptLevel(llvm::CodeGenOpt::Aggressive);
  auto tm = jtmb.createTargetMachine();
  if (!tm) {
    *error = "no target machine for " + s.options.arch + ": " + llvm::toString(tm.takeError());
    return false;
  }
  s.module->setDataLayout((*tm)->createDataLayout());
  s.optimise(tm->get());
  // Folding the descriptors makes calls direct; inlining them brings new
  // loads of the descriptors; a few rounds reach the fixed point.
  for (int round = 0; s.options.specialise && round < 4; ++round) {
    const unsigned folded = s.fold_descriptor_loads(descriptors, error);
    if (folded == ~0u) return false;
    if (folded == 0) break;
    // Functions linked in during this round would otherwise stay external and be kept after
    // inlining.
    llvm::internalizeModule(*s.module, keep);
    s.optimise(tm->get());
  }
  s.coarsening = s.coarsen(global, work_dim, coarsen);
  // item has served its purpose for coarsen; as an internal function it can vanish into entry.
  s.module->getFunction(kItem)->setLinkage(llvm::GlobalValue::InternalLinkage);
  // Inlines item into the new loop, where the work-items along x can be optimised together.
  s.optimise(tm->get());
  // verifyModule returns true for a broken module and prints the details to standard error.
  if (llvm::verifyModule(*s.module, &llvm::errs())) {
    *error = "the optimised kernel does not verify";
    return false;
  }
  if (!s.options.emit_llvm.empty()) {
    std::error_code ec;
    llvm::raw_fd_ostream out(s.options.emit_llvm, ec);
    if (ec) {
      *error = "cannot write '" + s.options.emit_llvm + "': " + ec.message();
      return false;
    }
    s.module->print(out, nullptr);
  }

  auto jit = llvm::orc::LLJITBuilder().setJITTargetMachineBuilder(std::move(jtmb)).create();
  if (!jit) {
    *error = "cannot start the JIT: " + llvm::toString(jit.takeError());
    return false;
  }
  s.jit = std::move(*jit);
  // Resolves what the module still only declares, such as get_global_id, among the symbols of this
  // process. The prefix is the character the platform puts before C names, if it has one.
  auto generator = llvm::orc::DynamicLibrarySearchGenerator::GetForCurrentProcess(
      s.jit->getDataLayout().getGlobalPrefix());
  if (!generator) {
    *error = llvm::toString(generator.takeError());
    return false;
  }
  s.jit->getMainJITDylib().addGenerator(std::move(*generator));
  // The JIT rejects a module whose data layout differs from its own.
  s.module->setDataLayout(s.jit->getDataLayout());
  // s.module is null from here on. The context is shared with the JIT, which may still need it to
  // compile.
  if (auto e = s.jit->addIRModule(llvm::orc::ThreadSafeModule(std::move(s.module), s.context))) {
    *error = "cannot compile the kernel: " + llvm::toString(std::move(e));
    return false;
  }
  // The lookup is what triggers compilation, so errors in code generation or unresolved symbols
  // show up here rather than when the module is added.
  auto symbol = s.jit->lookup(kEntry);
  if (!symbol) {
    *error = "cannot compile the kernel: " + llvm::toString(symbol.takeError());
    return false;
  }
  s.item = reinterpret_cast<void (*)(void*)>(symbol->getAddress());
  return true;
}

}  // namespace run
