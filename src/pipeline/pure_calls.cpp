// Marks the calls the optimiser may hoist out of the work-item loop and merge:
// see mark_pure_calls in passes.h.
#include "llvm/IR/Function.h"
#include "llvm/IR/Module.h"
#include "passes.h"

namespace texelcall::pipeline {

namespace {

// SLEEF's functions whose parameters and result are values compute from
// their arguments alone and always return.
bool is_pure_sleef(const llvm::Function& f) {
  if (!f.getName().startswith("Sleef_") || f.getReturnType()->isPointerTy()) return false;
  for (const llvm::Argument& a : f.args())
    if (a.getType()->isPointerTy()) return false;
  return true;
}

}  // namespace

unsigned mark_pure_calls(llvm::Module& m) {
  unsigned marked = 0;
  for (llvm::Function& f : m) {
    if (f.isIntrinsic() || f.willReturn()) continue;
    const bool sleef = f.isDeclaration() && is_pure_sleef(f);
    // A built-in the kernel's header declares const and nothing defines.
    const bool declared_const = f.isDeclaration() && f.doesNotAccessMemory() && f.getName().startswith("_Z");
    if (!sleef && !declared_const) continue;
    f.setDoesNotAccessMemory();
    f.setDoesNotThrow();
    f.addFnAttr(llvm::Attribute::WillReturn);
    ++marked;
  }
  return marked;
}

}  // namespace texelcall::pipeline
