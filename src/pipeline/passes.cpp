/*
 * Turns a module holding an OpenCL kernel into code for one launch: it reads the kernel's metadata
 * into parameter descriptions, builds an entry function that calls the kernel, and folds values
 * that the launch fixes into constants. bind_arguments bakes the bound values in and puts the
 * kernel call in a separate work-item function; bind_arguments_from_context loads the arguments at
 * run time and creates no such function. coarsen rewrites the entry into a loop over the work-item
 * function, so it has to follow bind_arguments. The steps find these functions by name in the
 * module they share.
 */
#include "passes.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

#include "llvm/ADT/APInt.h"
#include "llvm/Demangle/Demangle.h"
#include "llvm/IR/Constants.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/Metadata.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/PassManager.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Transforms/IPO/GlobalDCE.h"
#include "llvm/Transforms/IPO/Internalize.h"
#include "texelcall/work_items.h"

namespace texelcall::pipeline {

namespace {

// The work-item functions' link names, by OpenCL C name.
#define TEXELCALL_WORK_ITEM_ENUM(NAME, MANGLED, TAKES_DIMENSION) NAME,
enum WorkItem { TEXELCALL_WORK_ITEMS(TEXELCALL_WORK_ITEM_ENUM) };
#undef TEXELCALL_WORK_ITEM_ENUM
#define TEXELCALL_WORK_ITEM_MANGLED(NAME, MANGLED, TAKES_DIMENSION) MANGLED,
// Expanded from the same list as the enum above, so an enumerator indexes its own link name; both
// must keep using that one list.
constexpr const char* kWorkItems[] = {TEXELCALL_WORK_ITEMS(TEXELCALL_WORK_ITEM_MANGLED)};
#undef TEXELCALL_WORK_ITEM_MANGLED
constexpr const char* k_get_global_id = kWorkItems[get_global_id];
constexpr const char* k_get_global_size = kWorkItems[get_global_size];
constexpr const char* k_get_work_dim = kWorkItems[get_work_dim];
constexpr const char* k_get_local_size = kWorkItems[get_local_size];
constexpr const char* k_get_enqueued_local_size = kWorkItems[get_enqueued_local_size];
constexpr const char* k_get_num_groups = kWorkItems[get_num_groups];

bool is_work_item(llvm::StringRef name) {
  for (const char* w : kWorkItems)
    if (name == w) return true;
  return false;
}

std::string describe(llvm::StringRef mangled) {
  const std::string d = llvm::demangle(mangled.str());
  return d == mangled ? d : d + " (" + mangled.str() + ")";
}

// A missing node, a short node and a non-string operand give the same empty string, so callers
// need no check of their own.
std::string md_string(const llvm::MDNode* node, unsigned i) {
  if (!node || i >= node->getNumOperands()) return "";
  if (auto* s = llvm::dyn_cast<llvm::MDString>(node->getOperand(i))) return s->getString().str();
  return "";
}

// Returns -1 when there is no such constant. read_params matches that to no address space, so a
// pointer or scalar whose space is unknown is refused.
int md_int(const llvm::MDNode* node, unsigned i) {
  if (!node || i >= node->getNumOperands()) return -1;
  if (auto* c = llvm::mdconst::dyn_extract<llvm::ConstantInt>(node->getOperand(i))) return int(c->getSExtValue());
  return -1;
}

// "float4", "uint", or clang's spelling of a vector base type,
// "float __attribute__((ext_vector_type(4)))".
bool parse_element(std::string element, Param* p) {
  int lanes = 1;
  const std::string vector = " __attribute__((ext_vector_type(";
  const size_t at = element.find(vector);
  if (at != std::string::npos) {
    // atoi stops at the closing bracket after the lane count; cutting the string at the match
    // leaves the bare element name.
    lanes = std::atoi(element.c_str() + at + vector.size());
    element.resize(at);
  } else {
    // Walks back over trailing digits: float4 stops after float and yields 4 lanes, while uint has
    // no digits and keeps one lane.
    size_t digits = element.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(element[digits - 1]))) --digits;
    if (digits < element.size()) lanes = std::atoi(element.c_str() + digits);
    element.resize(digits);
  }
  static const struct {
    const char* name;
    int bits;
    bool is_float, is_signed;
  } kElements[] = {{"char", 8, false, true},
                   {"uchar", 8, false, false},
                   {"short", 16, false, true},
                   {"ushort", 16, false, false},
                   {"int", 32, false, true},
                   {"uint", 32, false, false},
                   {"long", 64, false, true},
                   {"ulong", 64, false, false},
                   {"half", 16, true, true},
                   {"float", 32, true, true},
                   {"double", 64, true, true},
                   {"unsigned char", 8, false, false},
                   {"unsigned short", 16, false, false},
                   {"unsigned int", 32, false, false},
                   {"unsigned long", 64, false, false}};
  // Lane counts outside the OpenCL vector sizes fail, including the 0 that atoi gives for text
  // without a number.
  if (!(lanes == 1 || lanes == 2 || lanes == 3 || lanes == 4 || lanes == 8 || lanes == 16)) return false;
  for (const auto& e : kElements)
    if (element == e.name) {
      // Written on success alone, so after a failed attempt on the type name read_params can retry
      // with the base type on an untouched Param.
      p->element_bits = e.bits, p->is_float = e.is_float, p->is_signed = e.is_signed, p->lanes = lanes;
      return true;
    }
  return false;
}

}  // namespace

// make is called once the analyses are registered and builds the pipeline from the same
// PassBuilder. tm may be null, in which case the passes run without target-specific knowledge.
void run_module_passes(llvm::Module& m, llvm::TargetMachine* tm,
                       const std::function<llvm::ModulePassManager(llvm::PassBuilder&)>& make) {
  // The order of the four managers matters: they are destroyed in reverse, and results held by the
  // outer ones refer to the inner ones.
  llvm::LoopAnalysisManager lam;
  llvm::FunctionAnalysisManager fam;
  llvm::CGSCCAnalysisManager cgam;
  llvm::ModuleAnalysisManager mam;
  llvm::PassBuilder pb(tm);
  pb.registerModuleAnalyses(mam);
  pb.registerCGSCCAnalyses(cgam);
  pb.registerFunctionAnalyses(fam);
  pb.registerLoopAnalyses(lam);
  // Lets a pass at one level reach the analyses of another, and carries invalidation between the
  // levels.
  pb.crossRegisterProxies(lam, fam, cgam, mam);
  llvm::ModulePassManager mpm = make(pb);
  mpm.run(m, mam);
}

// A kernel is recognised by having a body and kernel_arg_addr_space metadata, not by its calling
// convention. The pointers stay valid as long as the module keeps the functions.
std::vector<llvm::Function*> kernels_of(llvm::Module& m) {
  std::vector<llvm::Function*> kernels;
  for (llvm::Function& f : m)
    if (!f.isDeclaration() && f.getMetadata("kernel_arg_addr_space")) kernels.push_back(&f);
  return kernels;
}

KernelAttributes read_attributes(const llvm::Function& f) {
  KernelAttributes a;
  const auto sizes = [&](const char* kind, uint64_t(&into)[3]) {
    const llvm::MDNode* md = f.getMetadata(kind);
    // Without the metadata, or with other than three operands, the sizes keep their defaults and
    // nothing is added to the text.
    if (!md || md->getNumOperands() != 3) return;
    for (unsigned i = 0; i < 3; ++i)
      if (auto* c = llvm::mdconst::dyn_extract<llvm::ConstantInt>(md->getOperand(i))) into[i] = c->getZExtValue();
    // Sizes 8, 8 and 1 append reqd_work_group_size(8,8,1) for that kind, after a space if text is
    // already there.
    a.text += std::string(a.text.empty() ? "" : " ") + kind + "(" + std::to_string(into[0]) + "," +
              std::to_string(into[1]) + "," + std::to_string(into[2]) + ")";
  };
  sizes("reqd_work_group_size", a.required_size);
  sizes("work_group_size_hint", a.size_hint);
  // vec_type_hint: an undefined value of the type, and whether it is signed.
  if (const llvm::MDNode* md = f.getMetadata("vec_type_hint"); md && md->getNumOperands() == 2) {
    llvm::Type* t = llvm::cast<llvm::ValueAsMetadata>(md->getOperand(0))->getType();
    const auto* is_signed = llvm::mdconst::dyn_extract<llvm::ConstantInt>(md->getOperand(1));
    unsigned lanes = 1;
    if (auto* v = llvm::dyn_cast<llvm::FixedVectorType>(t)) {
      lanes = v->getNumElements();
      t = v->getElementType();
    }
    std::string name;
    if (t->isHalfTy()) name = "half";
    if (t->isFloatTy()) name = "float";
    if (t->isDoubleTy()) name = "double";
    // IR integers carry no sign, so the second operand decides: four 32-bit lanes with 0 there
    // give uint4, and with 1 they give int4.
    if (t->isIntegerTy()) {
      static const std::pair<unsigned, const char*> ints[] = {{8, "char"}, {16, "short"}, {32, "int"}, {64, "long"}};
      for (const auto& [bits, n] : ints)
        if (t->getIntegerBitWidth() == bits) name = std::string(is_signed && is_signed->isZero() ? "u" : "") + n;
    }
    // An element type outside these names leaves both the hint and the text as they were.
    if (!name.empty()) {
      a.vector_type_hint = name + (lanes > 1 ? std::to_string(lanes) : "");
      a.text += std::string(a.text.empty() ? "" : " ") + "vec_type_hint(" + a.vector_type_hint + ")";
    }
  }
  return a;
}

// Classifies the arguments from their metadata, and the order of the tests matters: images and
// samplers are known by type name before pointers are looked at, and aggregates are taken out
// before built-in types are parsed. The first parameter that fits nowhere ends the read with a
// failure.
Result<std::vector<Param>> read_params(const llvm::Function& f) {
  const llvm::MDNode* spaces = f.getMetadata("kernel_arg_addr_space");
  const llvm::MDNode* access = f.getMetadata("kernel_arg_access_qual");
  const llvm::MDNode* types = f.getMetadata("kernel_arg_type");
  const llvm::MDNode* base = f.getMetadata("kernel_arg_base_type");
  const llvm::MDNode* quals = f.getMetadata("kernel_arg_type_qual");
  const llvm::MDNode* names = f.getMetadata("kernel_arg_name");
  std::vector<Param> params;
  for (unsigned i = 0; i < f.arg_size(); ++i) {
    Param p;
    p.name = md_string(names, i);
    // Numbered from one, so an unnamed first parameter is reported as #1.
    if (p.name.empty()) p.name = "#" + std::to_string(i + 1);
    p.type = md_string(types, i);
    p.base_type = md_string(base, i);
    p.access = md_string(access, i);
    p.type_qual = md_string(quals, i);
    p.address_space = md_int(spaces, i);
    const std::string what = "kernel '" + f.getName().str() + "': parameter '" + p.name + "' (" + p.type + ")";
    if (p.type.rfind("image", 0) == 0) {
      p.kind = ParamKind::image;
    } else if (p.type == "sampler_t") {
      p.kind = ParamKind::sampler;
    } else if (!p.type.empty() && p.type.back() == '*') {
      // Spaces 1 and 2 become buffers and 3 becomes __local memory; other numbers, and the -1 for
      // missing metadata, are refused.
      if (p.address_space != 1 && p.address_space != 2 && p.address_space != 3)
        return Status::failure(what + " is a pointer into memory no argument can bind");
      p.kind = p.address_space == 3 ? ParamKind::local : ParamKind::buffer;
    } else if (f.hasParamAttribute(i, llvm::Attribute::ByVal) || f.getArg(i)->getType()->isAggregateType()) {
      // A struct or union by value: in memory (byval) or, where the ABI
      // coerces it, as one first-class aggregate.
      llvm::Type* t = f.hasParamAttribute(i, llvm::Attribute::ByVal) ? f.getParamByValType(i) : f.getArg(i)->getType();
      // The allocation size includes tail padding, and bind_arguments demands exactly this many
      // bytes.
      p.bytes = f.getParent()->getDataLayout().getTypeAllocSize(t);
      p.kind = ParamKind::aggregate;
    } else {
      // A scalar or vector of a built-in type: char, uchar, ..., float4, by
      // its name or (typedefs) its base type's.
      if ((!parse_element(p.type, &p) && !parse_element(p.base_type, &p)) || p.address_space != 0)
        return Status::failure(what + " is of a kind no argument can bind");
      p.kind = ParamKind::scalar;
    }
    params.push_back(p);
  }
  return params;
}

// Clang turns a constant sampler into a call to this function with the sampler's bits as its
// argument. Replacing the call by those bits cast to a pointer gives the same form in which
// bind_arguments passes a pointer-typed sampler.
unsigned fold_sampler_initialisers(llvm::Module& m) {
  llvm::Function* init = m.getFunction("__translate_sampler_initializer");
  if (!init) return 0;
  // Collected first, since erasing a call changes the use list of init.
  std::vector<llvm::CallInst*> calls;
  for (llvm::User* u : init->users())
    if (auto* call = llvm::dyn_cast<llvm::CallInst>(u))
      if (call->getCalledFunction() == init && call->arg_size() == 1) calls.push_back(call);
  for (llvm::CallInst* call : calls) {
    llvm::IRBuilder<> b(call);
    llvm::Value* wide = b.CreateZExt(call->getArgOperand(0), b.getInt64Ty());
    call->replaceAllUsesWith(b.CreateIntToPtr(wide, call->getType()));
    call->eraseFromParent();
  }
  return unsigned(calls.size());
}

// Has to run before the arguments are bound: an entry function created earlier would lose its
// external linkage here and be deleted as unreachable.
void keep_only(llvm::Module& m, llvm::StringRef kernel) {
  // The callback returns true for symbols that stay external. Other definitions become internal,
  // which is what allows the dead-code pass to delete whatever the kernel does not reach.
  llvm::internalizeModule(m, [&](const llvm::GlobalValue& g) { return g.getName() == kernel; });
  run_module_passes(m, nullptr, [](llvm::PassBuilder&) {
    llvm::ModulePassManager mpm;
    mpm.addPass(llvm::GlobalDCEPass());
    return mpm;
  });
}

// Gathers the whole list before failing, so that one message names the missing functions together.
Status check_served(const llvm::Module& m, llvm::StringRef kernel,
                    const std::function<bool(llvm::StringRef)>& provided) {
  const std::string who = "kernel '" + kernel.str() + "'";
  std::vector<std::string> missing;
  for (const llvm::Function& f : m) {
    // Intrinsics are left to the code generator, and a declaration without uses needs no
    // definition.
    if (!f.isDeclaration() || f.isIntrinsic() || f.use_empty()) continue;
    if (!provided(f.getName())) missing.push_back(describe(f.getName()));
  }
  if (missing.empty()) return Status();
  std::string names;
  for (const std::string& n : missing) names += (names.empty() ? "" : ", ") + n;
  return Status::failure(who + " calls built-ins that neither texelcall nor the launcher provides: " + names +
                         " (--link LIB.bc brings a library of your own)");
}

// Builds two functions: the entry, which asks for the three global ids, and the work-item
// function, which receives them and calls the kernel with fixed arguments. The kernel does not
// take the ids; they are there for coarsen to put in place of the kernel's own id queries.
Status bind_arguments(llvm::Module& m, llvm::StringRef name, const std::vector<Param>& params,
                      const std::vector<Binding>& bindings) {
  llvm::LLVMContext& c = m.getContext();
  llvm::Function* kernel = m.getFunction(name);
  if (!kernel || kernel->arg_size() != params.size() || bindings.size() != params.size())
    return Status::failure("kernel '" + name.str() + "' takes " + std::to_string(params.size()) + " arguments, " +
                           std::to_string(bindings.size()) + " were bound");
  llvm::Type* i8p = llvm::Type::getInt8PtrTy(c);
  llvm::Type* i64 = llvm::Type::getInt64Ty(c);
  auto* type = llvm::FunctionType::get(llvm::Type::getVoidTy(c), {i8p}, false);
  llvm::Function* entry = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, kEntryName, m);
  llvm::Function* item =
      llvm::Function::Create(llvm::FunctionType::get(llvm::Type::getVoidTy(c), {i64, i64, i64}, false),
                             llvm::GlobalValue::ExternalLinkage, kItemName, m);
  // Kept whole (not inlined, external, its arguments unused but kept) until
  // the work-item values are known (coarsen).
  item->addFnAttr(llvm::Attribute::NoInline);
  // The inliner refuses a callee whose target features do not fit the caller's, so the new
  // functions take over the kernel's.
  for (const char* a : {"target-cpu", "target-features", "tune-cpu"})
    if (kernel->hasFnAttribute(a)) {
      entry->addFnAttr(kernel->getFnAttribute(a));
      item->addFnAttr(kernel->getFnAttribute(a));
    }
  {
    llvm::IRBuilder<> e(llvm::BasicBlock::Create(c, "entry", entry));
    llvm::FunctionCallee id = m.getOrInsertFunction(k_get_global_id, i64, llvm::Type::getInt32Ty(c));
    e.CreateCall(item, {e.CreateCall(id, {e.getInt32(0)}), e.CreateCall(id, {e.getInt32(1)}),
                        e.CreateCall(id, {e.getInt32(2)})});
    e.CreateRetVoid();
  }
  llvm::IRBuilder<> b(llvm::BasicBlock::Create(c, "entry", item));
  std::vector<llvm::Value*> args;
  const llvm::DataLayout& dl = m.getDataLayout();
  for (unsigned i = 0; i < kernel->arg_size(); ++i) {
    llvm::Type* t = kernel->getArg(i)->getType();
    const Binding& v = bindings[i];
    if (params[i].kind == ParamKind::local) {
      args.push_back(llvm::Constant::getNullValue(t));  // lay_out_local_memory gives its place in the block
      continue;
    }
    if (params[i].kind == ParamKind::aggregate) {
      // The bytes in a constant global of the kernel's alignment: passed by
      // its address (byval) or loaded as the coerced aggregate.
      if (v.bytes.size() != params[i].bytes)
        return Status::failure("kernel '" + name.str() + "': parameter '" + params[i].name + "' (" + params[i].type +
                               ") is " + std::to_string(params[i].bytes) + " bytes, " + std::to_string(v.bytes.size()) +
                               " were bound");
      llvm::Constant* init = llvm::ConstantDataArray::get(c, llvm::ArrayRef<uint8_t>(v.bytes.data(), v.bytes.size()));
      auto* g = new llvm::GlobalVariable(m, init->getType(), true, llvm::GlobalValue::PrivateLinkage, init);
      // At least 16 bytes, and more where the parameter asks for more; a parameter without a
      // stated alignment counts as 1.
      g->setAlignment(llvm::Align(std::max<uint64_t>(16, kernel->getParamAlign(i).valueOrOne().value())));
      if (kernel->hasParamAttribute(i, llvm::Attribute::ByVal))
        args.push_back(llvm::ConstantExpr::getBitCast(g, t));
      else
        args.push_back(b.CreateLoad(t, llvm::ConstantExpr::getBitCast(g, t->getPointerTo())));
      continue;
    }
    if (params[i].kind != ParamKind::scalar) {
      // A buffer, image or sampler becomes a fixed value, so the code is good for this binding
      // alone. An inttoptr constant is also the shape that fold_descriptor_loads searches for.
      llvm::Constant* addr = llvm::ConstantInt::get(i64, v.pointer);
      args.push_back(t->isPointerTy() ? llvm::ConstantExpr::getIntToPtr(addr, t)
                                      : llvm::ConstantExpr::getTruncOrBitCast(addr, t));
      continue;
    }
    // A scalar or vector: its bytes as one integer, cast to the parameter's
    // type (or, passed by value in memory, a constant global holding them).
    llvm::Type* value_type = kernel->hasParamAttribute(i, llvm::Attribute::ByVal) ? kernel->getParamByValType(i) : t;
    const uint64_t bits = dl.getTypeSizeInBits(value_type);
    // The extra 32 bits cover one more lane: twelve bound bytes admit up to 12 * 8 + 32 = 128
    // bits, a vector of four 32-bit lanes.
    if (bits == 0 || bits > v.bytes.size() * 8 + 32)  // a 3-lane vector is padded to 4 lanes
      return Status::failure("kernel '" + name.str() + "': parameter '" + params[i].name +
                             "' is passed in a form no argument can bind");
    // Rounded up to whole 64-bit words, so 128 bits take two and 32 bits take one. The words start
    // at zero, which is what a padding lane then holds.
    std::vector<uint64_t> words((bits + 63) / 64, 0);
    // The smaller of the two sizes is copied, so neither the bound bytes nor the words are
    // overrun. On a little-endian host the first byte becomes the integer's lowest.
    std::memcpy(words.data(), v.bytes.data(), std::min<size_t>(v.bytes.size(), words.size() * 8));
    llvm::Constant* raw = llvm::ConstantInt::get(c, llvm::APInt(unsigned(bits), words));
    llvm::Constant* value = value_type->isIntegerTy() ? raw : llvm::ConstantExpr::getBitCast(raw, value_type);
    if (value_type != t) {
      auto* g = new llvm::GlobalVariable(m, value_type, true, llvm::GlobalValue::PrivateLinkage, value);
      args.push_back(llvm::ConstantExpr::getBitCast(g, t));
    } else {
      args.push_back(value);
    }
  }
  llvm::CallInst* call = b.CreateCall(kernel, args);
  // LLVM treats a call whose convention differs from the callee's as undefined behaviour, so the
  // kernel's is copied.
  call->setCallingConv(kernel->getCallingConv());
  b.CreateRetVoid();
  // The kernel may now be inlined into the work-item function, which is where coarsen has to find
  // the kernel's id queries.
  kernel->removeFnAttr(llvm::Attribute::NoInline);
  return Status();
}

// The entry's argument points to a block holding the kernel arguments at the given byte offsets,
// so the compiled code can run with different argument values. A __local slot holds an offset into
// the work-group's block; buffers, images and samplers hold a 64-bit value; scalars and aggregates
// hold their own bytes. local_bytes is the size promised for the work-group's block.
Status bind_arguments_from_context(llvm::Module& m, llvm::StringRef name, const std::vector<Param>& params,
                                   const std::vector<size_t>& offsets, uint64_t local_bytes) {
  llvm::LLVMContext& c = m.getContext();
  llvm::Function* kernel = m.getFunction(name);
  if (!kernel || kernel->arg_size() != params.size() || offsets.size() != params.size())
    return Status::failure("kernel '" + name.str() + "' takes " + std::to_string(params.size()) + " arguments");
  llvm::Type* i8p = llvm::Type::getInt8PtrTy(c);
  llvm::Type* i64 = llvm::Type::getInt64Ty(c);
  auto* type = llvm::FunctionType::get(llvm::Type::getVoidTy(c), {i8p}, false);
  llvm::Function* entry = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, kEntryName, m);
  for (const char* a : {"target-cpu", "target-features", "tune-cpu"})
    if (kernel->hasFnAttribute(a)) entry->addFnAttr(kernel->getFnAttribute(a));
  llvm::IRBuilder<> b(llvm::BasicBlock::Create(c, "entry", entry));
  llvm::Value* block = entry->getArg(0);
  llvm::Value* local = nullptr;  // the work-group's block, for __local parameters
  std::vector<llvm::Value*> args;
  for (unsigned i = 0; i < kernel->arg_size(); ++i) {
    llvm::Type* t = kernel->getArg(i)->getType();
    llvm::Value* at = b.CreateConstInBoundsGEP1_64(b.getInt8Ty(), block, offsets[i]);
    if (params[i].kind == ParamKind::local) {
      // Requested once, at the first __local parameter, and shared by later ones. block_in puts
      // the call at the start of the entry, ahead of the code being appended here.
      if (!local) local = block_in(*entry, local_bytes);
      llvm::Value* offset = b.CreateAlignedLoad(i64, b.CreateBitCast(at, i64->getPointerTo()), llvm::MaybeAlign(8));
      args.push_back(b.CreatePointerBitCastOrAddrSpaceCast(b.CreateInBoundsGEP(b.getInt8Ty(), local, offset), t));
    } else if (params[i].kind != ParamKind::scalar && params[i].kind != ParamKind::aggregate) {
      llvm::Value* v = b.CreateAlignedLoad(i64, b.CreateBitCast(at, i64->getPointerTo()), llvm::MaybeAlign(8));
      args.push_back(t->isPointerTy() ? b.CreateIntToPtr(v, t) : b.CreateTruncOrBitCast(v, t));
    } else if (kernel->hasParamAttribute(i, llvm::Attribute::ByVal)) {
      // A copy of the kernel's alignment (the block's slots are 16-byte aligned).
      llvm::Type* value_type = kernel->getParamByValType(i);
      const llvm::Align align(std::max<uint64_t>(16, kernel->getParamAlign(i).valueOrOne().value()));
      llvm::AllocaInst* copy = b.CreateAlloca(value_type);
      copy->setAlignment(align);
      b.CreateMemCpy(copy, align, at, llvm::Align(16), m.getDataLayout().getTypeAllocSize(value_type));
      args.push_back(b.CreateBitCast(copy, t));
    } else {
      // The load claims 16-byte alignment, so the block itself and the offset of such an argument
      // must be multiples of 16.
      args.push_back(b.CreateAlignedLoad(t, b.CreateBitCast(at, t->getPointerTo()), llvm::MaybeAlign(16)));
    }
  }
  llvm::CallInst* call = b.CreateCall(kernel, args);
  call->setCallingConv(kernel->getCallingConv());
  b.CreateRetVoid();
  kernel->removeFnAttr(llvm::Attribute::NoInline);
  return Status();
}

// Replaces loads from known addresses with the bytes found there now, reading this process's own
// memory. The ranges must therefore be readable, and their contents must not change while the
// compiled code is in use. One call makes one round; result.declared tells the caller that new
// function declarations need their definitions.
Folded fold_descriptor_loads(llvm::Module& m, llvm::ArrayRef<std::pair<uint64_t, uint64_t>> ranges,
                             const std::map<uint64_t, std::string>& functions,
                             llvm::ArrayRef<const llvm::Module*> library) {
  const llvm::DataLayout& dl = m.getDataLayout();
  llvm::LLVMContext& c = m.getContext();
  std::vector<std::pair<llvm::LoadInst*, llvm::Constant*>> folds;
  Folded result;
  for (llvm::Function& f : m)
    for (llvm::BasicBlock& bb : f)
      for (llvm::Instruction& inst : bb) {
        auto* li = llvm::dyn_cast<llvm::LoadInst>(&inst);
        // Volatile loads have to stay as real memory accesses.
        if (!li || li->isVolatile()) continue;
        llvm::APInt offset(64, 0);
        // Constant offsets are peeled off the pointer and summed, so a field reached through
        // several steps ends at its base. The tests that follow require that base to be a constant
        // integer cast to a pointer.
        const llvm::Value* base = li->getPointerOperand()->stripAndAccumulateConstantOffsets(dl, offset, true);
        auto* ce = llvm::dyn_cast<llvm::ConstantExpr>(base);
        if (!ce || ce->getOpcode() != llvm::Instruction::IntToPtr) continue;
        auto* ci = llvm::dyn_cast<llvm::ConstantInt>(ce->getOperand(0));
        if (!ci) continue;
        // Unsigned addition wraps, so a negative offset, held as its 64-bit two's complement,
        // still lands on the right address.
        const uint64_t addr = ci->getZExtValue() + offset.getZExtValue();
        llvm::Type* t = li->getType();
        const uint64_t bytes = dl.getTypeStoreSize(t);
        bool inside = false;
        // A range is a start and a length, and the whole load must fit in one range. For start
        // 1000 and length 64, eight bytes at 1056 end at 1064 and pass, while eight bytes at 1060
        // do not.
        for (const auto& r : ranges) inside |= addr >= r.first && addr + bytes <= r.first + r.second;
        if (!inside || !(t->isIntOrIntVectorTy() || t->isFPOrFPVectorTy() || t->isPointerTy())) continue;
        const unsigned bits = unsigned(dl.getTypeSizeInBits(t));
        // Rounded up to whole words, with the unread tail at zero: a 12-byte load fills one and a
        // half of two words.
        std::vector<uint64_t> words((bytes + 7) / 8, 0);
        std::memcpy(words.data(), reinterpret_cast<const void*>(addr), bytes);
        llvm::Constant* value;
        if (t->isPointerTy()) {
          // A stored pointer that matches a known function address becomes a reference to that
          // function, so an indirect call can turn into a direct one. Other pointers stay constant
          // addresses, and loads through them can be folded in a later round.
          const auto it = functions.find(words[0]);
          llvm::Function* fn = it == functions.end() ? nullptr : m.getFunction(it->second);
          if (it != functions.end() && !fn) {
            // Declared with the type of its definition in the library; the
            // definition is linked in after this round.
            for (const llvm::Module* lib : library)
              if (const llvm::Function* def = lib->getFunction(it->second); def && !fn)
                fn = llvm::Function::Create(def->getFunctionType(), llvm::GlobalValue::ExternalLinkage, it->second, m);
            result.declared |= fn != nullptr;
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
  // Done after the walk, since erasing a load would disturb the iteration. The replacements are
  // constants, so none refers to a load that is erased here.
  for (auto& [li, value] : folds) {
    li->replaceAllUsesWith(value);
    li->eraseFromParent();
  }
  result.loads = unsigned(folds.size());
  return result;
}

// An early return of 1 means that the module was left as it was and items are still entered one by
// one. Otherwise one entry call covers up to factor items along x, and the launch has to shrink
// its x range to global[0] / factor, rounded up.
unsigned coarsen(llvm::Module& m, const uint64_t global[3], unsigned work_dim, unsigned factor) {
  llvm::Function* item = m.getFunction(kItemName);
  llvm::Function* entry = m.getFunction(kEntryName);
  if (!item || !entry) return 1;
  std::vector<llvm::CallInst*> calls;
  for (llvm::Function& f : m)
    for (llvm::BasicBlock& bb : f)
      for (llvm::Instruction& inst : bb) {
        auto* call = llvm::dyn_cast<llvm::CallInst>(&inst);
        llvm::Function* callee = call ? call->getCalledFunction() : nullptr;
        // The entry is skipped because its id queries are the ones bind_arguments put there to
        // feed the work-item function.
        if (!callee || &f == entry || !is_work_item(callee->getName())) continue;
        const bool served = callee->getName() == k_get_work_dim ||
                            ((callee->getName() == k_get_global_id || callee->getName() == k_get_global_size) &&
                             llvm::isa<llvm::ConstantInt>(call->getArgOperand(0)));
        // A query in another function, of another kind, or with a dimension not known at compile
        // time stops the change. No rewriting has begun at this point, so returning is harmless.
        if (&f != item || !served) return 1;
        calls.push_back(call);
      }
  llvm::LLVMContext& c = m.getContext();
  llvm::Type* i64 = llvm::Type::getInt64Ty(c);
  for (llvm::CallInst* call : calls) {
    llvm::Value* v;
    const llvm::StringRef callee = call->getCalledFunction()->getName();
    if (callee == k_get_work_dim) {
      v = llvm::ConstantInt::get(call->getType(), work_dim);
    } else {
      const uint64_t k = llvm::cast<llvm::ConstantInt>(call->getArgOperand(0))->getZExtValue();
      // Ids 0 to 2 come from the work-item function's parameters. Beyond them the id is 0, and a
      // size at or past work_dim is 1, as OpenCL defines for dimensions out of range.
      if (callee == k_get_global_id)
        v = k < 3 ? static_cast<llvm::Value*>(item->getArg(unsigned(k))) : llvm::ConstantInt::get(i64, 0);
      else
        v = llvm::ConstantInt::get(i64, k < work_dim ? global[k] : 1);
    }
    call->replaceAllUsesWith(v);
    call->eraseFromParent();
  }
  // The work-item function: ids x = gx * factor ... up to the range's end.
  entry->deleteBody();
  llvm::BasicBlock* start = llvm::BasicBlock::Create(c, "entry", entry);
  llvm::BasicBlock* loop = llvm::BasicBlock::Create(c, "loop", entry);
  llvm::BasicBlock* done = llvm::BasicBlock::Create(c, "done", entry);
  llvm::IRBuilder<> b(start);
  llvm::FunctionCallee id = m.getOrInsertFunction(k_get_global_id, i64, llvm::Type::getInt32Ty(c));
  llvm::Value* gx = b.CreateCall(id, {b.getInt32(0)});
  llvm::Value* gy = b.CreateCall(id, {b.getInt32(1)});
  llvm::Value* gz = b.CreateCall(id, {b.getInt32(2)});
  llvm::Value* first = b.CreateMul(gx, b.getInt64(factor));
  llvm::Value* bound = b.CreateAdd(first, b.getInt64(factor));
  // The last stretch is cut at the range's end: with global[0] = 10 and factor 4, gx = 2 gives
  // first 8, bound 12 and end 10, so items 8 and 9 run.
  llvm::Value* end = b.CreateSelect(b.CreateICmpULT(bound, b.getInt64(global[0])), bound, b.getInt64(global[0]));
  b.CreateBr(loop);
  b.SetInsertPoint(loop);
  // x is first on entry and next on the way back; the incoming blocks must match the two branches
  // into the loop.
  llvm::PHINode* x = b.CreatePHI(i64, 2);
  x->addIncoming(first, start);
  b.CreateCall(item, {x, gy, gz});
  llvm::Value* next = b.CreateAdd(x, b.getInt64(1));
  x->addIncoming(next, loop);
  // The test follows the call, so at least one item runs; gx must be small enough that first lies
  // below global[0].
  b.CreateCondBr(b.CreateICmpULT(next, end), loop, done);
  b.SetInsertPoint(done);
  b.CreateRetVoid();
  return factor;
}

// Folds the queries whose answer the launch fixes and returns how many it folded. local must be
// nonzero in the used dimensions, because it is a divisor below.
unsigned fold_work_group_sizes(llvm::Module& m, const uint64_t global[3], const uint64_t local[3], unsigned work_dim) {
  std::vector<std::pair<llvm::CallInst*, uint64_t>> folds;
  for (llvm::Function& f : m)
    for (llvm::BasicBlock& bb : f)
      for (llvm::Instruction& inst : bb) {
        auto* call = llvm::dyn_cast<llvm::CallInst>(&inst);
        llvm::Function* callee = call ? call->getCalledFunction() : nullptr;
        if (!callee || call->arg_size() != 1) continue;
        auto* dim = llvm::dyn_cast<llvm::ConstantInt>(call->getArgOperand(0));
        // A dimension chosen at run time leaves the call in place.
        if (!dim) continue;
        const uint64_t k = dim->getZExtValue();
        const bool used = k < work_dim && k < 3;
        const llvm::StringRef name = callee->getName();
        // The enqueued size is the same for all groups. The group count rounds up: 10 items in
        // groups of 4 make 3. get_local_size differs in a short last group, so with 10 and 4 the
        // call stays, while 12 and 4 fold to 4. Unused dimensions give 1.
        if (name == k_get_enqueued_local_size)
          folds.emplace_back(call, used ? local[k] : 1);
        else if (name == k_get_num_groups)
          folds.emplace_back(call, used ? (global[k] + local[k] - 1) / local[k] : 1);
        else if (name == k_get_local_size && (!used || global[k] % local[k] == 0))
          folds.emplace_back(call, used ? local[k] : 1);
      }
  for (auto& [call, v] : folds) {
    call->replaceAllUsesWith(llvm::ConstantInt::get(call->getType(), v));
    call->eraseFromParent();
  }
  return unsigned(folds.size());
}

// mark_pure_calls goes first so that the O3 pipeline can make use of what it marks; tm, when
// given, supplies the target's costs.
void optimise(llvm::Module& m, llvm::TargetMachine* tm) {
  mark_pure_calls(m);
  run_module_passes(
      m, tm, [](llvm::PassBuilder& pb) { return pb.buildPerModuleDefaultPipeline(llvm::OptimizationLevel::O3); });
}

}  // namespace texelcall::pipeline
