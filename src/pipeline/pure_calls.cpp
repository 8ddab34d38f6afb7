// Marks the calls the optimiser may hoist out of the work-item loop and merge:
// see mark_pure_calls in passes.h.
#include "llvm/IR/Function.h"
#include "llvm/IR/Module.h"
#include "passes.h"
#include "texelcall/work_items.h"

namespace texelcall::pipeline {

namespace {

// SLEEF's functions whose parameters and result are values compute from
// their arguments alone, for every argument, and always return.
bool is_pure_sleef(const llvm::Function& f) {
  if (!f.getName().startswith("Sleef_") || f.getReturnType()->isPointerTy()) return false;
  for (const llvm::Argument& a : f.args())
    if (a.getType()->isPointerTy()) return false;
  return true;
}

// The work-item functions are const only within one work-item: left as the
// header declares them.
bool is_work_item(llvm::StringRef name) {
#define TEXELCALL_WORK_ITEM_IS(NAME, MANGLED, TAKES_DIMENSION) name == MANGLED ||
  return TEXELCALL_WORK_ITEMS(TEXELCALL_WORK_ITEM_IS) false;
#undef TEXELCALL_WORK_ITEM_IS
}

}  // namespace

unsigned mark_pure_calls(llvm::Module& m) {
  unsigned marked = 0;
  for (llvm::Function& f : m) {
    if (f.isIntrinsic() || f.willReturn()) continue;
    const bool sleef = f.isDeclaration() && is_pure_sleef(f);
    // A built-in the kernel's header declares const and nothing defines.
    const bool declared_const =
        f.isDeclaration() && f.doesNotAccessMemory() && f.getName().startswith("_Z") && !is_work_item(f.getName());
    if (!sleef && !declared_const) continue;
    f.setDoesNotAccessMemory();
    f.setDoesNotThrow();
    f.addFnAttr(llvm::Attribute::WillReturn);
    // SLEEF's are total as well (every argument gives a result, no trap), so
    // a call behind a work-item's bounds test is hoisted too.
    if (sleef) f.addFnAttr(llvm::Attribute::Speculatable);
    ++marked;
  }
  return marked;
}

}  // namespace texelcall::pipeline
