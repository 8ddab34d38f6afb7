// The work-group's __local block: kernel-scope __local variables and
// __local pointer parameters laid out in the one block the launcher gives
// each work-group in flight (texelcall_local_memory()), and what makes a
// kernel wait for its work-group.
#include <map>
#include <set>

#include "llvm/IR/Constants.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/ReplaceConstant.h"
#include "passes.h"

namespace texelcall::pipeline {

namespace {

constexpr char kLocalMemory[] = "texelcall_local_memory";

// Rounds up by division, so a need not be a power of two, but it must not be zero: with a = 8, 13
// gives 16 and 16 stays 16.
uint64_t align_up(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

}  // namespace

// Puts a call to the block function at the start of f's entry block, so that the returned address
// dominates the rest of f and callers can build offsets from it anywhere later.
llvm::Value* block_in(llvm::Function& f, uint64_t bytes) {
  llvm::Module& m = *f.getParent();
  llvm::LLVMContext& c = m.getContext();
  llvm::FunctionCallee callee = m.getOrInsertFunction(kLocalMemory, llvm::Type::getInt8PtrTy(c));
  auto* decl = llvm::cast<llvm::Function>(callee.getCallee());
  // Declaring that the call accesses no memory, does not throw and returns lets the optimiser
  // merge repeated calls or drop unused ones. That holds as long as the address stays the same
  // while the function runs.
  decl->setDoesNotAccessMemory();
  decl->setDoesNotThrow();
  decl->setWillReturn();
  llvm::IRBuilder<> b(&*f.getEntryBlock().getFirstInsertionPt());
  llvm::CallInst* call = b.CreateCall(callee);
  call->addRetAttr(llvm::Attribute::NonNull);
  call->addRetAttr(llvm::Attribute::getWithAlignment(c, llvm::Align(kLocalAlignment)));
  // A zero count is skipped because the dereferenceable attribute needs a size above zero.
  if (bytes) call->addRetAttr(llvm::Attribute::getWithDereferenceableBytes(c, bytes));
  return call;
}

namespace {

// The instructions that use `c`, directly or through constant expressions.
void instructions_reaching(llvm::Constant* c, std::set<llvm::Instruction*>* out) {
  // Constant expressions can nest, so the search recurses through them; the set keeps one entry
  // for an instruction reached by several paths.
  for (llvm::User* u : c->users()) {
    if (auto* inst = llvm::dyn_cast<llvm::Instruction>(u))
      out->insert(inst);
    else if (auto* ce = llvm::dyn_cast<llvm::ConstantExpr>(u))
      instructions_reaching(ce, out);
  }
}

}  // namespace

bool is_local_variable(const llvm::GlobalVariable& g) {
  // clang gives a kernel-scope __local variable internal linkage and an
  // undefined initialiser (any other variable is initialised, to zero if
  // nothing else), in address space 3 on targets that have one.
  return g.getAddressSpace() == 3 ||
         (g.hasLocalLinkage() && g.hasInitializer() && llvm::isa<llvm::UndefValue>(g.getInitializer()));
}

// _Z<length><name>...: barrier, work_group_barrier and every other
// work-group function waits for the whole work-group.
llvm::StringRef work_group_wait(const llvm::Function& f) {
  // A function with a body is ordinary code, so only declarations count. For _Z7barrierj the
  // length read is 7 and the identifier is barrier; the parameter letter after it is ignored.
  if (!f.isDeclaration()) return {};
  llvm::StringRef name = f.getName();
  if (!name.consume_front("_Z")) return {};
  unsigned length = 0;
  // consumeInteger returns true when it fails, so a name without a length is turned away here.
  if (name.consumeInteger(10, length)) return {};
  const llvm::StringRef identifier = name.take_front(length);
  return identifier == "barrier" || identifier.startswith("work_group_") ? identifier : llvm::StringRef();
}

namespace {

bool is_barrier(const llvm::Function& f) { return !f.use_empty() && !work_group_wait(f).empty(); }

}  // namespace

bool needs_barriers(const llvm::Module& m) {
  for (const llvm::Function& f : m)
    if (is_barrier(f)) return true;
  return false;
}

// Marks the direct barrier calls noduplicate, so that later passes do not copy one barrier into
// several places, and returns how many it marked.
unsigned keep_barrier_calls_single(llvm::Module& m) {
  unsigned marked = 0;
  for (llvm::Function& f : m)
    if (is_barrier(f))
      for (llvm::User* u : f.users())
        if (auto* call = llvm::dyn_cast<llvm::CallInst>(u); call && call->getCalledFunction() == &f) {
          call->setCannotDuplicate();
          ++marked;
        }
  return marked;
}

// Assigns offsets in module order and leaves the running end in *bytes, where local_parameters
// continues. A 4-byte variable followed by one aligned to 16 gets offsets 0 and 16.
std::vector<std::pair<llvm::GlobalVariable*, uint64_t>> local_variables(llvm::Module& m, uint64_t* bytes) {
  const llvm::DataLayout& dl = m.getDataLayout();
  std::vector<std::pair<llvm::GlobalVariable*, uint64_t>> variables;
  *bytes = 0;
  for (llvm::GlobalVariable& g : m.globals()) {
    if (!is_local_variable(g) || g.use_empty()) continue;
    *bytes = align_up(*bytes, dl.getPreferredAlign(&g).value());
    variables.emplace_back(&g, *bytes);
    *bytes += dl.getTypeAllocSize(g.getValueType());
  }
  return variables;
}

// Does not reset *bytes: the parameters follow whatever the caller has already laid out. The first
// of each pair is the parameter's index, which is also its argument number in the kernel call.
std::vector<std::pair<unsigned, uint64_t>> local_parameters(const std::vector<Param>& params,
                                                            const std::vector<Binding>& bindings, uint64_t* bytes) {
  std::vector<std::pair<unsigned, uint64_t>> pointers;
  for (unsigned i = 0; i < params.size() && i < bindings.size(); ++i) {
    if (params[i].kind != ParamKind::local) continue;
    *bytes = align_up(*bytes, kLocalAlignment);
    pointers.emplace_back(i, *bytes);
    *bytes += bindings[i].local_bytes;
  }
  return pointers;
}

Status place_local_variables(llvm::Module&, llvm::StringRef name,
                             const std::vector<std::pair<llvm::GlobalVariable*, uint64_t>>& variables, uint64_t bytes) {
  for (auto& [g, offset] : variables) {
    // Constant expressions over the variable become instructions, so that
    // every use is in a function.
    std::vector<llvm::ConstantExpr*> expressions;
    // Gathered into a list first, because the conversion changes the use list being walked.
    for (llvm::User* u : g->users())
      if (auto* ce = llvm::dyn_cast<llvm::ConstantExpr>(u)) expressions.push_back(ce);
    for (llvm::ConstantExpr* ce : expressions) {
      std::set<llvm::Instruction*> users;
      instructions_reaching(ce, &users);
      for (llvm::Instruction* inst : users) llvm::convertConstantExprsToInstructions(inst, ce);
    }
    // Expressions left without users would still count as uses of g and trip the check below.
    g->removeDeadConstantUsers();
    std::map<llvm::Function*, llvm::Value*> blocks;
    std::vector<llvm::Instruction*> users;
    for (llvm::User* u : g->users())
      if (auto* inst = llvm::dyn_cast<llvm::Instruction>(u)) users.push_back(inst);
    // An instruction that names g in two operands is listed twice; the first visit replaces both,
    // and the second finds nothing to replace.
    for (llvm::Instruction* inst : users) {
      llvm::Function* f = inst->getFunction();
      llvm::Value*& block = blocks[f];
      if (!block) block = block_in(*f, bytes);
      // Placed right after the block call in the entry block, the address also reaches uses in phi
      // nodes, where nothing may be inserted directly before the use.
      llvm::IRBuilder<> b(llvm::cast<llvm::Instruction>(block)->getNextNode());
      llvm::Value* at = b.CreateConstInBoundsGEP1_64(b.getInt8Ty(), block, offset);
      inst->replaceUsesOfWith(g, b.CreatePointerBitCastOrAddrSpaceCast(at, g->getType()));
    }
    // Uses that remain are not in instructions, for example another global's initialiser.
    if (!g->use_empty())
      return Status::failure("kernel '" + name.str() + "': the __local variable '" + g->getName().str() +
                             "' is used where no work-group's block can reach");
    g->eraseFromParent();
  }
  return Status();
}

// Needs the work-item function that bind_arguments creates, with its direct call to the kernel
// still in place. Failures up to the size check leave the module unchanged.
Result<uint64_t> lay_out_local_memory(llvm::Module& m, llvm::StringRef name, const std::vector<Param>& params,
                                      const std::vector<Binding>& bindings) {
  llvm::Function* kernel = m.getFunction(name);
  llvm::Function* item = m.getFunction(kItemName);
  if (!kernel || !item || params.size() != kernel->arg_size() || bindings.size() != params.size())
    return Status::failure("kernel '" + name.str() + "': no bound kernel to lay __local memory out for");
  // The variables first, each at its alignment, then the parameters, each at
  // the block's alignment.
  uint64_t bytes = 0;
  const std::vector<std::pair<llvm::GlobalVariable*, uint64_t>> variables = local_variables(m, &bytes);
  for (unsigned i = 0; i < params.size(); ++i)
    if (params[i].kind == ParamKind::local && bindings[i].local_bytes == 0)
      return Status::failure("kernel '" + name.str() + "': parameter '" + params[i].name +
                             "' is __local memory and needs its size in bytes");
  const std::vector<std::pair<unsigned, uint64_t>> pointers = local_parameters(params, bindings, &bytes);
  if (bytes > kMaxLocalMemory)
    return Status::failure("kernel '" + name.str() + "' needs " + std::to_string(bytes) +
                           " bytes of __local memory, more than the " + std::to_string(kMaxLocalMemory) +
                           " a work-group has");
  if (bytes == 0) return uint64_t(0);

  if (Status placed = place_local_variables(m, name, variables, bytes); !placed) return placed;

  if (!pointers.empty()) {
    llvm::CallInst* call = nullptr;
    // bind_arguments passed null for these parameters; the call found here gets their real
    // addresses.
    for (llvm::User* u : kernel->users())
      if (auto* c = llvm::dyn_cast<llvm::CallInst>(u); c && c->getFunction() == item) call = c;
    if (!call) return Status::failure("kernel '" + name.str() + "': the work-item function does not call it");
    llvm::Value* block = block_in(*item, bytes);
    llvm::IRBuilder<> b(call);
    for (const auto& [i, offset] : pointers) {
      llvm::Value* at = b.CreateConstInBoundsGEP1_64(b.getInt8Ty(), block, offset);
      call->setArgOperand(i, b.CreatePointerBitCastOrAddrSpaceCast(at, kernel->getArg(i)->getType()));
    }
  }
  return bytes;
}

}  // namespace texelcall::pipeline
