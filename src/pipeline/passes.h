// The kernel pipeline's steps over one llvm::Module, each a free function
// (texelcall/pipeline.h composes them; tests/pipeline runs them on small
// hand-written modules).
#ifndef TEXELCALL_PIPELINE_PASSES_H
#define TEXELCALL_PIPELINE_PASSES_H

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/IR/PassManager.h"
#include "texelcall/pipeline.h"

namespace llvm {
class Function;
class PassBuilder;
class Value;
class GlobalVariable;
class Module;
class TargetMachine;
class Value;
}  // namespace llvm

namespace texelcall::pipeline {

// The work-item function the launcher calls, void (void* ctx), and the
// kernel at one work-item, void (i64 x, i64 y, i64 z), x, y, z its global id.
inline constexpr char kEntryName[] = "__texelcall_work_item";
inline constexpr char kItemName[] = "__texelcall_item";
// Work-items per call of a coarsened work-item function.
inline constexpr unsigned kCoarsening = 16;

// The kernels of a module: definitions with argument metadata, in order.
std::vector<llvm::Function*> kernels_of(llvm::Module& m);

// A kernel's parameters from its argument metadata; refuses (naming the
// kernel and the parameter) kinds nothing binds.
Result<std::vector<Param>> read_params(const llvm::Function& kernel);

// What a kernel's declaration asks of its launches, from the metadata clang
// gives its attributes.
KernelAttributes read_attributes(const llvm::Function& kernel);

// Calls of __translate_sampler_initializer(i32 v) become v as the sampler
// pointer (the library's definition returns its argument, which no optimiser
// folds through clang's sampler type). Returns the calls replaced.
unsigned fold_sampler_initialisers(llvm::Module& m);

// Keeps only `kernel` and what it reaches: every other definition becomes
// internal and the unused ones are dropped.
void keep_only(llvm::Module& m, llvm::StringRef kernel);

// What `kernel` (alone in `m`, after keep_only and linking) calls that is not
// served: the functions neither defined in `m` nor `provided` (listed
// together). The message names the kernel.
Status check_served(const llvm::Module& m, llvm::StringRef kernel,
                    const std::function<bool(llvm::StringRef)>& provided);

// Adds the entry and item functions: the item calls `kernel` with the bound
// values as constants (scalars and vectors from their bytes, the others as
// pointer-sized values), the entry calls the item with the global id.
Status bind_arguments(llvm::Module& m, llvm::StringRef kernel, const std::vector<Param>& params,
                      const std::vector<Binding>& bindings);

// Adds the entry function alone, which calls `kernel` with its arguments
// read from the block its context points to, parameter i at `offsets[i]`
// (context_offsets): pointer-sized values, scalars and vectors as bytes; a
// __local pointer parameter's value is its offset in the work-group's block
// (which is at least `local_bytes` long).
Status bind_arguments_from_context(llvm::Module& m, llvm::StringRef kernel, const std::vector<Param>& params,
                                   const std::vector<size_t>& offsets, uint64_t local_bytes = 0);

// Loads at constant addresses inside `ranges` (start, bytes), which stay
// unchanged, become the bytes stored there. A loaded pointer that is the
// address of a function in `functions` becomes that function of `m`; where
// `m` lacks it, it is declared with the type of its definition in one of
// `library` and `declared` is set (the caller links the library again).
struct Folded {
  unsigned loads = 0;
  bool declared = false;
};
Folded fold_descriptor_loads(llvm::Module& m, llvm::ArrayRef<std::pair<uint64_t, uint64_t>> ranges,
                             const std::map<uint64_t, std::string>& functions,
                             llvm::ArrayRef<const llvm::Module*> library);

// Where no function but the item asks for a work-item value, and the item
// asks only for get_global_id and get_global_size with constant dimensions
// and get_work_dim, those become the item's arguments and the range's
// constants, and the entry runs `factor` work-items along x, one after
// another (ids x = gx * factor ... up to global[0]). Returns `factor`, or 1
// where the module is left as it was.
unsigned coarsen(llvm::Module& m, const uint64_t global[3], unsigned work_dim, unsigned factor);

// The work-group's __local block (local_memory.cpp).
//
// Whether `g` is a kernel-scope __local variable.
bool is_local_variable(const llvm::GlobalVariable& g);
// The work-group's block (`bytes` of it) in `f`, called once at its entry.
// The declaration says the call reads and writes nothing, so LLVM merges
// the calls that inlining brings together: a work-item's work-group does not
// change while it runs.
llvm::Value* block_in(llvm::Function& f, uint64_t bytes);
// The kernel-scope __local variables `m` uses, each with its offset in the
// block (each at its alignment, in order); `bytes` is their end.
std::vector<std::pair<llvm::GlobalVariable*, uint64_t>> local_variables(llvm::Module& m, uint64_t* bytes);
// The uses of each variable (local_variables) become the block's start plus
// its offset in the block, `bytes` long; the variables are removed.
Status place_local_variables(llvm::Module& m, llvm::StringRef kernel,
                             const std::vector<std::pair<llvm::GlobalVariable*, uint64_t>>& variables, uint64_t bytes);
// The __local pointer parameters placed after `bytes` (the variables' end),
// each its binding's local_bytes at kLocalAlignment: (parameter, offset)
// each, `bytes` moved to their end.
std::vector<std::pair<unsigned, uint64_t>> local_parameters(const std::vector<Param>& params,
                                                            const std::vector<Binding>& bindings, uint64_t* bytes);
// Whether `m` calls barrier, work_group_barrier or a work-group function.
bool needs_barriers(const llvm::Module& m);
// The OpenCL C name of what `f` declares ("barrier", "work_group_barrier",
// "work_group_reduce_add", ...) when a call of it waits for the work-group,
// else empty.
llvm::StringRef work_group_wait(const llvm::Function& f);
// Each call of those is marked as not to be copied: the launcher tells
// barriers apart by the address they return to, and LLVM copies calls
// (unrolling a loop with a barrier whose rounds it knows, then merging the
// branches around the copies) into paths that different work-items of one
// work-group take. Returns the calls marked.
unsigned keep_barrier_calls_single(llvm::Module& m);
// After bind_arguments: the kernel-scope __local variables `m` uses, each at
// its alignment, then the __local pointer parameters, each its binding's
// local_bytes at kLocalAlignment, laid out in one block; their uses become
// texelcall_local_memory() + offset (one call at each using function's
// entry, which LLVM may merge) and the item passes the parameters theirs.
// Returns the block's bytes (0: `m` is left as it was); refuses more than
// kMaxLocalMemory and a __local parameter bound to no bytes.
Result<uint64_t> lay_out_local_memory(llvm::Module& m, llvm::StringRef kernel, const std::vector<Param>& params,
                                      const std::vector<Binding>& bindings);

// Work-groups as loops (regions.cpp): after bind_arguments, once the kernel
// is inlined into the item and before fold_work_group_sizes, the item is
// split at its barriers into regions free of them and the entry becomes a
// work-group function (TEXELCALL_LAUNCH_WORK_GROUPS) that runs each region
// as a loop over the work-group's local ids, at most `items` of them. Values
// and private memory a work-item uses across a barrier live in the
// work-group's storage, one array per value, in the work-group's block after
// its `local_memory` bytes of __local memory: returns the block's new size. A work-group function
// (work_group_reduce_add, ...) is a barrier with a value: its call hands the
// value to the launcher before the barrier, the work-group function has the
// launcher combine them (texelcall_work_group_combine, the fibers' combine
// in the same order) and each work-item reads its result after it. Refused
// where that storage would exceed kMaxRegionStorage, or where the item is
// not all the work-group waits in: barriers or the work-item ids asked for
// in other functions, memory allocated at run time. A refused module is the
// same kernel (the first refusals leave it as it was; a refusal for its
// storage leaves its blocks split at the barriers and its work-item calls at
// the item's start).
inline constexpr uint64_t kMaxRegionStorage = 1024 * 1024;
Result<uint64_t> split_into_regions(llvm::Module& m, uint64_t items, uint64_t local_memory);

// With the work-group size `local` (each at least 1 in the `work_dim` used
// dimensions) of a range `global`: get_enqueued_local_size and
// get_num_groups of constant dimensions become constants, get_local_size
// too where `local` divides `global` (else the last work-group is smaller).
// Returns the calls replaced. Not for a coarsened module, whose launch is
// narrower.
unsigned fold_work_group_sizes(llvm::Module& m, const uint64_t global[3], const uint64_t local[3], unsigned work_dim);

// Declarations that compute from their values alone become readnone nounwind
// willreturn, so that the optimiser hoists their calls out of the work-item
// loop and merges equal ones: SLEEF's functions whose parameters and result
// are values (what the library's maths functions call; total, so also
// speculatable: a call behind a bounds test moves too; the library's other
// pure built-ins are readnone already, and LLVM infers the SLEEF callers'
// attributes from them), and the built-ins a kernel's header declares const
// that nothing in `m` defines. Their names (_Z3cosf, Sleef_cosf_u10) are no C
// library calls to LLVM, so it never folds them with the host's libm: a
// constant argument still gives the library's bits. The work-item functions
// (const within one work-item only) are left as they are. Returns the
// functions marked.
unsigned mark_pure_calls(llvm::Module& m);

// LLVM's O3 pipeline for `tm`, after mark_pure_calls.
void optimise(llvm::Module& m, llvm::TargetMachine* tm);

// Runs the module passes `make` builds, with every analysis registered.
void run_module_passes(llvm::Module& m, llvm::TargetMachine* tm,
                       const std::function<llvm::ModulePassManager(llvm::PassBuilder&)>& make);

// Work-items in SIMD lanes (vectorise.cpp).
//
// Before the first optimise: the image built-ins that widen_image_calls
// serves are kept from the inliner (and, by the caller, external, so that
// their parameters stay). Returns the built-ins kept: 0 where the module
// calls no read of them.
bool is_lane_builtin(llvm::StringRef name);
unsigned keep_image_calls(llvm::Module& m);
// What widen_image_calls made of the kept calls: per read, the built-in,
// its 16-lane read, the image's and sampler's values, whether the image is
// a 2D array (its placeholders take the layer coordinate too); the write's
// built-in and image.
struct LaneRead {
  std::string builtin, soa;
  uint64_t image = 0, sampler = 0;
  bool array = false;
};
struct LaneWrite {
  std::string builtin;
  uint64_t image = 0;
};
struct Lanes {
  std::vector<LaneRead> reads;
  std::optional<LaneWrite> write;
};
// After coarsen (kCoarsening work-items): every kept read of a constant 2D
// image or 2D array (inside `ranges`) whose rows are the default pair, with a constant
// sampler that has a 16-lane read (`names`: the library's functions by
// address), becomes four channel calls with 16-lane variants; at most one
// write, reached once by every work-item, becomes a call that writes nothing
// and gives a token the work-item returns; the loop asks for 16 lanes and
// the item is scalarised. Refuses (the module then unusable: the caller
// builds again without) where any kept call is not served so.
Result<Lanes> widen_image_calls(llvm::Module& m, llvm::ArrayRef<std::pair<uint64_t, uint64_t>> ranges,
                                const std::map<uint64_t, std::string>& names, llvm::TargetMachine* tm);
// After O3: the 16-lane channel calls of one read become one call of its
// 16-lane read, the 16-lane write the scalar write of each lane, the scalar
// placeholders the scalar built-ins again; the functions called are declared
// from `library` (the caller links it). Returns the 16-lane calls fused (0:
// the loop was not vectorised).
Result<unsigned> fuse_vector_calls(llvm::Module& m, const Lanes& lanes, llvm::ArrayRef<const llvm::Module*> library);

}  // namespace texelcall::pipeline

#endif
