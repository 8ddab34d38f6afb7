// Work-groups as loops: a kernel that waits at barriers, split at them into
// regions free of barriers, each region run as a loop over the work-group's
// work-items, so that a work-group is one call and no work-item needs a
// stack of its own.
//
// Every work-item of a work-group reaches the same barriers in the same
// order (a kernel whose work-items do not is in error, and is reported), so
// once every work-item has run from one barrier to the next, all wait at the
// same barrier and the region after it can start. The item becomes the
// region function: it runs one work-item from the barrier numbered `from`
// (0: the kernel's start) up to the next barrier and returns that one's
// number (0: the kernel returned). The values a work-item still needs after
// a barrier, and its private memory used across one, live in the
// work-group's storage, one array per value indexed by the local linear id.
// The entry becomes the work-group function: per region one nest of counted
// loops over the local ids (x innermost) calling the region function with
// its `from` constant, so that each loop holds only its region's code once
// the region function is inlined. The loops run the work-items of a region
// in local linear id order, as the fibers do (so even the order of their
// memory accesses is the fibers'), and after each region the work-group
// function checks that all stopped at the same barrier; after a work-group
// function's barrier it has the launcher combine the values handed over.
//
// The control flow needs no structure: a region is wherever the kernel's
// branches lead from one barrier, in loops and conditionals alike.
#include <algorithm>
#include <map>
#include <set>

#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/Constants.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/InstIterator.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/IntrinsicInst.h"
#include "llvm/IR/Module.h"
#include "llvm/Transforms/Utils/BasicBlockUtils.h"
#include "llvm/Transforms/Utils/Local.h"
#include "passes.h"
#include "texelcall/launch.h"
#include "texelcall/work_items.h"

namespace texelcall::pipeline {

namespace {

#define TC_REGIONS_NAME(NAME, MANGLED, TAKES_DIMENSION) [[maybe_unused]] constexpr char k_##NAME[] = MANGLED;
TEXELCALL_WORK_ITEMS(TC_REGIONS_NAME)
#undef TC_REGIONS_NAME

constexpr char kDiverged[] = "texelcall_work_group_diverged";
constexpr char kCombine[] = "texelcall_work_group_combine";
constexpr char kResult[] = "texelcall_work_group_result";

bool is_plain_barrier(llvm::StringRef wait) { return wait == "barrier" || wait == "work_group_barrier"; }

// The work-item functions whose value differs between the work-items of a
// work-group; the others are the work-group's and keep their calls.
bool varies_by_item(llvm::StringRef name) {
  return name == k_get_local_id || name == k_get_global_id || name == k_get_local_linear_id ||
         name == k_get_global_linear_id;
}

// Values that each region recomputes at its start rather than keeping them
// per work-item: the work-item functions, the __local block, and the
// arithmetic, comparisons, casts and offsets of those and constants that
// cannot trap (each region's copy keeps only those it uses).
bool is_recomputed(const llvm::Instruction& inst) {
  if (auto* call = llvm::dyn_cast<llvm::CallInst>(&inst)) {
    const llvm::Function* f = call->getCalledFunction();
    if (!f || !f->isDeclaration()) return false;
    const llvm::StringRef name = f->getName();
    bool recomputed = name == "texelcall_local_memory";
#define TC_REGIONS_WORK_ITEM(NAME, MANGLED, TAKES_DIMENSION) recomputed |= name == MANGLED;
    TEXELCALL_WORK_ITEMS(TC_REGIONS_WORK_ITEM)
#undef TC_REGIONS_WORK_ITEM
    if (!recomputed) return false;
  } else if (!llvm::isa<llvm::CastInst, llvm::GetElementPtrInst, llvm::BinaryOperator, llvm::CmpInst, llvm::SelectInst>(
                 inst) ||
             !llvm::isSafeToSpeculativelyExecute(&inst)) {
    return false;
  }
  for (const llvm::Value* op : inst.operands())
    if (!llvm::isa<llvm::Constant, llvm::Argument>(op) &&
        !(llvm::isa<llvm::Instruction>(op) &&
          llvm::cast<llvm::Instruction>(op)->getParent() == &inst.getFunction()->getEntryBlock()))
      return false;
  return true;
}

uint64_t align_up(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

// The blocks on whose entry `v` is live: from its uses back to its
// definition.
std::set<const llvm::BasicBlock*> live_in(const llvm::Instruction& v) {
  std::set<const llvm::BasicBlock*> live;
  std::vector<const llvm::BasicBlock*> work;
  const llvm::BasicBlock* def = v.getParent();
  const auto reach = [&](const llvm::BasicBlock* b) {
    if (b != def && live.insert(b).second) work.push_back(b);
  };
  for (const llvm::Use& u : v.uses()) {
    const auto* user = llvm::cast<llvm::Instruction>(u.getUser());
    // A phi's value is live at the end of the block it comes from.
    const auto* phi = llvm::dyn_cast<llvm::PHINode>(user);
    reach(phi ? phi->getIncomingBlock(u) : user->getParent());
  }
  while (!work.empty()) {
    const llvm::BasicBlock* b = work.back();
    work.pop_back();
    for (const llvm::BasicBlock* p : llvm::predecessors(b)) reach(p);
  }
  return live;
}

bool crosses(const llvm::Instruction& v, const std::vector<llvm::BasicBlock*>& barriers) {
  const std::set<const llvm::BasicBlock*> live = live_in(v);
  for (const llvm::BasicBlock* b : barriers)
    if (live.count(b)) return true;
  return false;
}

// Whether the private memory of `a` may be used on both sides of a barrier:
// a pointer into it is live into a barrier's block, or goes where its uses
// are not followed (stored, converted, passed to a call).
bool memory_crosses(llvm::AllocaInst& a, const std::vector<llvm::BasicBlock*>& barriers) {
  std::vector<llvm::Instruction*> work{&a};
  std::set<llvm::Instruction*> seen{&a};
  while (!work.empty()) {
    llvm::Instruction* p = work.back();
    work.pop_back();
    if (crosses(*p, barriers)) return true;
    for (llvm::User* u : p->users()) {
      auto* i = llvm::cast<llvm::Instruction>(u);
      if (llvm::isa<llvm::GetElementPtrInst, llvm::BitCastInst, llvm::AddrSpaceCastInst, llvm::PHINode,
                    llvm::SelectInst>(i)) {
        if (seen.insert(i).second) work.push_back(i);
      } else if (auto* store = llvm::dyn_cast<llvm::StoreInst>(i)) {
        if (store->getValueOperand() == p) return true;
      } else if (auto* intrinsic = llvm::dyn_cast<llvm::IntrinsicInst>(i)) {
        if (!intrinsic->isLifetimeStartOrEnd() && !llvm::isa<llvm::MemIntrinsic>(intrinsic)) return true;
      } else if (!llvm::isa<llvm::LoadInst>(i)) {
        return true;
      }
    }
  }
  return false;
}

// The lifetime markers of `a` (through casts): an array of the work-group's
// storage has no lifetime of its own.
void drop_lifetimes(llvm::Instruction& a) {
  std::vector<llvm::Instruction*> dead;
  std::vector<llvm::Instruction*> work{&a};
  while (!work.empty()) {
    llvm::Instruction* p = work.back();
    work.pop_back();
    for (llvm::User* u : p->users()) {
      auto* i = llvm::cast<llvm::Instruction>(u);
      if (auto* intrinsic = llvm::dyn_cast<llvm::IntrinsicInst>(i); intrinsic && intrinsic->isLifetimeStartOrEnd())
        dead.push_back(i);
      else if (llvm::isa<llvm::BitCastInst, llvm::AddrSpaceCastInst>(i))
        work.push_back(i);
    }
  }
  for (llvm::Instruction* i : dead) i->eraseFromParent();
}

// One array of the work-group's storage: `stride` bytes per work-item from
// `offset`.
struct Slot {
  llvm::AllocaInst* alloca;
  uint64_t offset, stride;
};

// A do-while loop of `count` (at least 1) rounds at the builder's place:
// `body` gets the counter and builds the round; the builder ends after the
// loop.
template <class Body>
void counted_loop(llvm::IRBuilder<>& b, llvm::Value* count, const char* name, const Body& body) {
  llvm::LLVMContext& c = b.getContext();
  llvm::Function* f = b.GetInsertBlock()->getParent();
  llvm::BasicBlock* before = b.GetInsertBlock();
  llvm::BasicBlock* head = llvm::BasicBlock::Create(c, name, f);
  b.CreateBr(head);
  b.SetInsertPoint(head);
  llvm::PHINode* i = b.CreatePHI(b.getInt64Ty(), 2, name);
  i->addIncoming(b.getInt64(0), before);
  body(i);
  llvm::Value* next = b.CreateAdd(i, b.getInt64(1), "", true, true);
  i->addIncoming(next, b.GetInsertBlock());
  llvm::BasicBlock* after = llvm::BasicBlock::Create(c, std::string(name) + ".done", f);
  b.CreateCondBr(b.CreateICmpULT(next, count), head, after);
  b.SetInsertPoint(after);
}

}  // namespace

Result<uint64_t> split_into_regions(llvm::Module& m, uint64_t items, uint64_t local_memory) {
  llvm::Function* item = m.getFunction(kItemName);
  llvm::Function* entry = m.getFunction(kEntryName);
  if (!item || !entry || item->isDeclaration()) return Status::failure("no bound kernel to split");
  const auto refuse = [](const std::string& why) { return Status::failure("kept as fibers: " + why); };
  if (items == 0) return Status::failure("no work-items to split for");

  // Every barrier and every work-item id is asked for in the item itself;
  // the work-group functions' results are what the launcher hands over.
  std::vector<llvm::CallInst*> barriers, ids;
  for (llvm::Function& f : m) {
    const llvm::StringRef wait = work_group_wait(f);
    const bool varies = f.isDeclaration() && varies_by_item(f.getName());
    if ((wait.empty() && !varies) || f.use_empty()) continue;
    if (!wait.empty() && !is_plain_barrier(wait)) {
      llvm::Type* t = f.getReturnType();
      if (!t->isIntegerTy(32) && !t->isIntegerTy(64) && !t->isFloatTy() && !t->isDoubleTy())
        return refuse("it calls " + wait.str() + " of a type the launcher does not exchange");
    }
    for (llvm::User* u : f.users()) {
      auto* call = llvm::dyn_cast<llvm::CallInst>(u);
      if (call && call->getCalledFunction() == &f && call->getFunction() == entry && varies) continue;
      if (!call || call->getCalledFunction() != &f || call->getFunction() != item)
        return refuse(f.getName().str() + " is reached from outside the kernel's work-item");
      (varies ? ids : barriers).push_back(call);
    }
  }
  for (llvm::Instruction& inst : llvm::instructions(*item))
    if (auto* a = llvm::dyn_cast<llvm::AllocaInst>(&inst); a && !a->isStaticAlloca())
      return refuse("it allocates private memory at run time");

  // Each barrier alone in a block of its own, between its predecessor and
  // the rest. A work-group function hands its value over before the
  // barrier (its call stays there) and reads its result after it.
  llvm::LLVMContext& c = m.getContext();
  llvm::Type* i32 = llvm::Type::getInt32Ty(c);
  llvm::Type* i64 = llvm::Type::getInt64Ty(c);
  std::vector<llvm::BasicBlock*> blocks;
  std::vector<bool> combines;
  for (llvm::CallInst* call : barriers) {
    const bool plain = is_plain_barrier(work_group_wait(*call->getCalledFunction()));
    llvm::BasicBlock* at = llvm::SplitBlock(call->getParent(), plain ? call : call->getNextNode());
    llvm::SplitBlock(at, plain ? call->getNextNode() : &at->front());
    blocks.push_back(at);
    combines.push_back(!plain);
  }
  // A new entry, which every region will pass: what it recomputes moves
  // there.
  llvm::BasicBlock* start = &item->getEntryBlock();
  llvm::BasicBlock* head = llvm::BasicBlock::Create(c, "regions", item, start);
  llvm::BranchInst::Create(start, head);
  for (bool moved = true; moved;) {
    moved = false;
    for (llvm::Instruction& inst : llvm::make_early_inc_range(llvm::instructions(*item)))
      if (inst.getParent() != head && is_recomputed(inst)) {
        inst.moveBefore(head->getTerminator());
        moved = true;
      }
  }

  // What crosses a barrier, and the storage it takes.
  const llvm::DataLayout& dl = m.getDataLayout();
  std::vector<llvm::AllocaInst*> memory;
  std::vector<llvm::Instruction*> values;
  uint64_t per_item = 0;
  std::vector<bool> results_cross(barriers.size(), false);
  for (size_t k = 0; k < barriers.size(); ++k) {
    // A work-group function's result, read after its own barrier, crosses
    // the others it is live across.
    std::vector<llvm::BasicBlock*> others(blocks);
    others.erase(others.begin() + long(k));
    if (combines[k] && (results_cross[k] = crosses(*barriers[k], others)))
      per_item += dl.getTypeAllocSize(barriers[k]->getType());
  }
  for (llvm::Instruction& inst : llvm::instructions(*item)) {
    if (inst.getParent() == head || std::count(barriers.begin(), barriers.end(), &inst)) continue;
    if (auto* a = llvm::dyn_cast<llvm::AllocaInst>(&inst)) {
      if (memory_crosses(*a, blocks)) {
        memory.push_back(a);
        per_item += align_up(dl.getTypeAllocSize(a->getAllocatedType()), a->getAlign().value());
      }
    } else if (!inst.getType()->isVoidTy() && crosses(inst, blocks)) {
      if (inst.getType()->isTokenTy()) return refuse("a token value lives across a barrier");
      values.push_back(&inst);
      per_item += dl.getTypeAllocSize(inst.getType());
    }
  }
  if (per_item * items > kMaxRegionStorage)
    return refuse(std::to_string(per_item) + " bytes per work-item live across barriers, more than " +
                  std::to_string(kMaxRegionStorage) + " for " + std::to_string(items) + " work-items");

  for (size_t k = 0; k < barriers.size(); ++k) {
    if (!combines[k]) continue;
    llvm::IRBuilder<> b(&blocks[k]->front());
    llvm::CallInst* lin = b.CreateCall(m.getOrInsertFunction(k_get_local_linear_id, i64));
    ids.push_back(lin);
    llvm::Value* bits = b.CreateCall(m.getOrInsertFunction(kResult, i64, i64), {lin});
    llvm::Type* t = barriers[k]->getType();
    const unsigned width = unsigned(t->getPrimitiveSizeInBits());
    if (width < 64) bits = b.CreateTrunc(bits, b.getIntNTy(width));
    llvm::Value* result = b.CreateBitCast(bits, t);
    barriers[k]->replaceAllUsesWith(result);
    if (results_cross[k]) values.push_back(llvm::cast<llvm::Instruction>(result));
  }

  // Demoted to memory: stored where they are made (a phi's after its
  // block's phis), loaded where they are used (a phi's incoming value at
  // the end of the block it comes from).
  for (llvm::Instruction* v : values) memory.push_back(llvm::DemoteRegToStack(*v));

  // The region function: the item's blocks behind a switch on `from`.
  llvm::Type* i8p = llvm::Type::getInt8PtrTy(c);
  auto* region_type = llvm::FunctionType::get(i32, {i32, i64, i64, i64, i64, i64, i64, i64, i8p}, false);
  llvm::Function* region = llvm::Function::Create(region_type, llvm::GlobalValue::InternalLinkage, "", m);
  for (const llvm::Attribute& a : item->getAttributes().getFnAttrs())
    if (a.isStringAttribute()) region->addFnAttr(a);
  region->addFnAttr(llvm::Attribute::AlwaysInline);
  llvm::Argument* from = region->getArg(0);
  llvm::Value* local_id[3] = {region->getArg(1), region->getArg(2), region->getArg(3)};
  llvm::Value* lin = region->getArg(4);
  llvm::Value* global_id[3] = {region->getArg(5), region->getArg(6), region->getArg(7)};
  llvm::Value* storage = region->getArg(8);
  for (unsigned d = 0; d < 3; ++d) item->getArg(d)->replaceAllUsesWith(global_id[d]);
  region->getBasicBlockList().splice(region->end(), item->getBasicBlockList());
  head->getTerminator()->eraseFromParent();
  llvm::IRBuilder<> b(head);
  // The private memory that stays the work-item's own moves to the new
  // entry, where allocations are static.
  for (llvm::Instruction& inst : llvm::make_early_inc_range(*start))
    if (llvm::isa<llvm::AllocaInst>(inst)) inst.moveBefore(*head, head->end());
  // The arrays of the work-group's storage.
  uint64_t bytes = 0;
  for (llvm::AllocaInst* a : memory) {
    const uint64_t align = std::max<uint64_t>(a->getAlign().value(), 16);
    const uint64_t stride = align_up(dl.getTypeAllocSize(a->getAllocatedType()), a->getAlign().value());
    bytes = align_up(bytes, std::max<uint64_t>(align, 64));
    drop_lifetimes(*a);
    llvm::Value* at = b.CreateInBoundsGEP(b.getInt8Ty(), storage,
                                          b.CreateAdd(b.getInt64(bytes), b.CreateMul(lin, b.getInt64(stride))));
    llvm::Value* slot = b.CreateBitCast(at, a->getType());
    a->replaceAllUsesWith(slot);
    a->eraseFromParent();
    bytes += stride * items;
  }
  // Each barrier: its predecessor returns the barrier's number, the switch
  // enters after it.
  llvm::SwitchInst* sw = b.CreateSwitch(from, start, unsigned(blocks.size()));
  for (size_t k = 0; k < blocks.size(); ++k) {
    llvm::BasicBlock* at = blocks[k];
    llvm::BasicBlock* before = at->getSinglePredecessor();
    before->getTerminator()->eraseFromParent();
    llvm::ReturnInst::Create(c, llvm::ConstantInt::get(i32, k + 1), before);
    if (!combines[k]) barriers[k]->eraseFromParent();
    sw->addCase(llvm::ConstantInt::get(llvm::cast<llvm::IntegerType>(i32), k + 1), at);
  }
  for (llvm::BasicBlock& bb : *region)
    if (auto* ret = llvm::dyn_cast<llvm::ReturnInst>(bb.getTerminator()); ret && !ret->getReturnValue()) {
      llvm::ReturnInst::Create(c, llvm::ConstantInt::get(i32, 0), &bb);
      ret->eraseFromParent();
    }
  // The work-item ids from the loops'.
  for (llvm::CallInst* call : ids) {
    b.SetInsertPoint(call);
    const llvm::StringRef name = call->getCalledFunction()->getName();
    llvm::Value* v;
    if (name == k_get_local_linear_id) {
      v = lin;
    } else if (name == k_get_global_linear_id) {
      llvm::FunctionCallee size = m.getOrInsertFunction(k_get_global_size, i64, i32);
      llvm::FunctionCallee offset = m.getOrInsertFunction(k_get_global_offset, i64, i32);
      v = b.getInt64(0);
      for (int d = 2; d >= 0; --d)
        v = b.CreateAdd(b.CreateMul(v, b.CreateCall(size, {b.getInt32(d)})),
                        b.CreateSub(global_id[d], b.CreateCall(offset, {b.getInt32(d)})));
    } else {
      // Dimensions beyond 2 give 0, as the launcher's functions do.
      llvm::Value* const* of = name == k_get_local_id ? local_id : global_id;
      llvm::Value* dim = call->getArgOperand(0);
      v = b.getInt64(0);
      for (int d = 2; d >= 0; --d) v = b.CreateSelect(b.CreateICmpEQ(dim, b.getInt32(d)), of[d], v);
    }
    call->replaceAllUsesWith(v);
    call->eraseFromParent();
  }
  const uint64_t storage_bytes = bytes;

  // The work-group function.
  entry->deleteBody();
  item->eraseFromParent();
  region->setName(kItemName);
  b.SetInsertPoint(llvm::BasicBlock::Create(c, "entry", entry));
  llvm::FunctionCallee size_of = m.getOrInsertFunction(k_get_local_size, i64, i32);
  llvm::FunctionCallee id_of = m.getOrInsertFunction(k_get_global_id, i64, i32);
  llvm::Value* size[3];
  llvm::Value* base[3];
  for (unsigned d = 0; d < 3; ++d) {
    size[d] = b.CreateCall(size_of, {b.getInt32(d)});
    base[d] = b.CreateCall(id_of, {b.getInt32(d)});  // the work-group's first work-item
  }
  // The storage and where each work-item stopped, after the __local memory.
  const uint64_t storage_from = align_up(local_memory, kLocalAlignment);
  const uint64_t reached_from = storage_from + align_up(storage_bytes, 64);
  const uint64_t block_bytes = reached_from + 4 * items;
  llvm::Value* block = block_in(*entry, block_bytes);
  // The storage is private memory to the address-space queries.
  bool queried = false;
#define TC_REGIONS_QUERY(MANGLED) queried |= m.getFunction(MANGLED) != nullptr;
  TEXELCALL_ADDRESS_SPACE_QUERIES(TC_REGIONS_QUERY)
#undef TC_REGIONS_QUERY
  if (queried && storage_bytes)
    b.CreateCall(m.getOrInsertFunction("texelcall_private_storage", b.getVoidTy(), i64), {b.getInt64(storage_from)});
  // Where the work-items stopped, their least and greatest numbers: in
  // memory, which the optimiser turns into registers.
  llvm::AllocaInst* lowest = b.CreateAlloca(i32);
  llvm::AllocaInst* highest = b.CreateAlloca(i32);
  llvm::Value* storage_at = b.CreateConstInBoundsGEP1_64(b.getInt8Ty(), block, storage_from);
  llvm::Value* reached_at =
      b.CreateBitCast(b.CreateConstInBoundsGEP1_64(b.getInt8Ty(), block, reached_from), i32->getPointerTo());
  llvm::BasicBlock* done = llvm::BasicBlock::Create(c, "done", entry);
  llvm::BasicBlock* diverged = llvm::BasicBlock::Create(c, "diverged", entry);
  std::vector<llvm::BasicBlock*> region_blocks, combine_blocks;
  for (size_t k = 0; k <= blocks.size(); ++k) {
    region_blocks.push_back(llvm::BasicBlock::Create(c, "region" + std::to_string(k), entry, done));
    combine_blocks.push_back(k ? llvm::BasicBlock::Create(c, "combine" + std::to_string(k), entry, done) : nullptr);
  }
  b.CreateBr(region_blocks[0]);
  for (size_t k = 0; k <= blocks.size(); ++k) {
    b.SetInsertPoint(region_blocks[k]);
    b.CreateStore(b.getInt32(~0u), lowest);
    b.CreateStore(b.getInt32(0), highest);
    counted_loop(b, size[2], "z", [&](llvm::Value* z) {
      counted_loop(b, size[1], "y", [&](llvm::Value* y) {
        llvm::Value* row = b.CreateMul(b.CreateAdd(b.CreateMul(z, size[1]), y), size[0]);
        counted_loop(b, size[0], "x", [&](llvm::Value* x) {
          llvm::Value* at = b.CreateAdd(row, x);
          llvm::Value* stop = b.CreateCall(region, {b.getInt32(unsigned(k)), x, y, z, at, b.CreateAdd(base[0], x),
                                                    b.CreateAdd(base[1], y), b.CreateAdd(base[2], z), storage_at});
          b.CreateStore(stop, b.CreateInBoundsGEP(i32, reached_at, at));
          llvm::Value* lo = b.CreateLoad(i32, lowest);
          llvm::Value* hi = b.CreateLoad(i32, highest);
          b.CreateStore(b.CreateSelect(b.CreateICmpULT(stop, lo), stop, lo), lowest);
          b.CreateStore(b.CreateSelect(b.CreateICmpUGT(stop, hi), stop, hi), highest);
        });
      });
    });
    llvm::Value* lo = b.CreateLoad(i32, lowest);
    llvm::BasicBlock* next = llvm::BasicBlock::Create(c, "next" + std::to_string(k), entry, done);
    b.CreateCondBr(b.CreateICmpEQ(lo, b.CreateLoad(i32, highest)), next, diverged);
    b.SetInsertPoint(next);
    llvm::SwitchInst* go = b.CreateSwitch(lo, done, unsigned(blocks.size()));
    for (size_t to = 1; to <= blocks.size(); ++to)
      go->addCase(llvm::ConstantInt::get(llvm::cast<llvm::IntegerType>(i32), to), combine_blocks[to]);
  }
  // After a work-group function's barrier the launcher combines the values.
  for (size_t to = 1; to <= blocks.size(); ++to) {
    b.SetInsertPoint(combine_blocks[to]);
    if (!combines[to - 1]) {
      b.CreateBr(region_blocks[to]);
      continue;
    }
    llvm::Value* failed = b.CreateCall(m.getOrInsertFunction(kCombine, i32));
    b.CreateCondBr(b.CreateICmpEQ(failed, b.getInt32(0)), region_blocks[to], done);
  }
  b.SetInsertPoint(diverged);
  llvm::FunctionCallee report = m.getOrInsertFunction(kDiverged, b.getVoidTy(), i32->getPointerTo(), i64);
  b.CreateCall(report, {reached_at, b.CreateMul(b.CreateMul(size[0], size[1]), size[2])});
  b.CreateRetVoid();
  b.SetInsertPoint(done);
  b.CreateRetVoid();
  return block_bytes;
}

}  // namespace texelcall::pipeline
