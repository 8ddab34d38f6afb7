// Work-items in SIMD lanes: the coarsened work-item loop through LLVM's loop
// vectoriser, its 2D sampled reads as the library's 16-lane reads.
//
// LLVM 14's loop vectoriser widens a call only through the
// vector-function-abi-variant mapping of a call whose parameters are all
// vectors, and it refuses loops with vector-typed values and calls that
// write memory. So, once the work-item's values are known (coarsen):
//   - each read_image{f,i,ui}(image2d_ro, sampler, float2) of a constant
//     image and sampler becomes four per-channel placeholder calls
//     (x, y) -> channel, which read nothing the kernel writes (a read_only
//     image) and are marked readnone, with 16-lane variants; a read of an
//     image2d_array_ro at float4 coordinates takes (x, y, layer);
//   - the one write_image{f,i,ui}(image2d_wo, int2, colour) that every run
//     of the work-item reaches becomes a readnone placeholder whose token
//     the work-item returns and the loop ORs together (kept alive by a sink
//     after the loop), so that the vectoriser sees no memory write;
//   - the item is scalarised, and the loop asks for 16 lanes.
// After O3, fuse_vector_calls turns the 16-lane placeholders of one read
// into one call of soa16_sample_*, the write into 16 scalar writes, and the
// scalar placeholders (a loop remainder) back into the scalar built-ins. A
// 16-lane array read tests at run time whether its 16 layers are one: then
// the 16-lane 2D read of that layer (the array's descriptor is a 2D one, its
// layer's pixels passed as the read's data), else the scalar read per lane.
#include <array>
#include <map>
#include <optional>
#include <tuple>

#include "llvm/ADT/SmallVector.h"
#include "llvm/Analysis/LoopInfo.h"
#include "llvm/Analysis/PostDominators.h"
#include "llvm/IR/Constants.h"
#include "llvm/IR/Dominators.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/Module.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Transforms/Scalar/Scalarizer.h"
#include "llvm/Transforms/Utils/ModuleUtils.h"
#include "passes.h"
#include "texelcall/image.h"
#include "texelcall/runtime.h"

namespace texelcall::pipeline {

namespace {

// The image built-ins served in lanes, by link name (clang-14's mangling):
// the sampled reads with float coordinates, and those with integer ones,
// with a sampler and without.
constexpr const char* kReads[] = {"_Z11read_imagef14ocl_image2d_ro11ocl_samplerDv2_f",
                                  "_Z11read_imagei14ocl_image2d_ro11ocl_samplerDv2_f",
                                  "_Z12read_imageui14ocl_image2d_ro11ocl_samplerDv2_f",
                                  "_Z11read_imagef14ocl_image2d_ro11ocl_samplerDv2_i",
                                  "_Z11read_imagei14ocl_image2d_ro11ocl_samplerDv2_i",
                                  "_Z12read_imageui14ocl_image2d_ro11ocl_samplerDv2_i",
                                  "_Z11read_imagef14ocl_image2d_roDv2_i",
                                  "_Z11read_imagei14ocl_image2d_roDv2_i",
                                  "_Z12read_imageui14ocl_image2d_roDv2_i",
                                  "_Z11read_imagef20ocl_image2d_array_ro11ocl_samplerDv4_f",
                                  "_Z11read_imagei20ocl_image2d_array_ro11ocl_samplerDv4_f",
                                  "_Z12read_imageui20ocl_image2d_array_ro11ocl_samplerDv4_f"};
// A read of a 2D array: the 2D read of layer clamp(rint(z), 0, layers - 1).
bool reads_layers(llvm::StringRef read) { return read.contains("ocl_image2d_array_ro"); }
// The float-coordinate read of the same result type as `read`.
constexpr char kImage[] = "14ocl_image2d_ro";
std::string float_read(llvm::StringRef read) {
  return read.substr(0, read.find(kImage) + sizeof kImage - 1).str() + "11ocl_samplerDv2_f";
}
constexpr const char* kWrites[] = {"_Z12write_imagef14ocl_image2d_woDv2_iDv4_f",
                                   "_Z12write_imagei14ocl_image2d_woDv2_iDv4_i",
                                   "_Z13write_imageui14ocl_image2d_woDv2_iDv4_j"};
constexpr char kPlaceholder[] = "__texelcall_lanes.";
constexpr char kSink[] = "__texelcall_lanes.sink";

template <size_t N>
bool listed(llvm::StringRef name, const char* const (&list)[N]) {
  for (const char* l : list)
    if (name == l) return true;
  return false;
}

// The function a call calls, through a cast of the callee (a kernel's
// declaration and the built-in's definition differ in how they pass vectors).
llvm::Function* callee_of(const llvm::Instruction& i) {
  const auto* call = llvm::dyn_cast<llvm::CallInst>(&i);
  return call ? llvm::dyn_cast<llvm::Function>(call->getCalledOperand()->stripPointerCasts()) : nullptr;
}

// `v` as a value of type `t` of the same size (a float2 passed as a double).
llvm::Value* as(llvm::IRBuilder<>& b, llvm::Value* v, llvm::Type* t) {
  if (v->getType() == t) return v;
  if (v->getType()->isPointerTy()) return b.CreatePointerCast(v, t);
  return b.CreateBitCast(v, t);
}

// The address a constant pointer operand holds (inttoptr of a constant).
std::optional<uint64_t> constant_address(const llvm::Value* v) {
  v = v->stripPointerCasts();
  if (const auto* e = llvm::dyn_cast<llvm::ConstantExpr>(v))
    if (e->getOpcode() == llvm::Instruction::IntToPtr)
      if (const auto* c = llvm::dyn_cast<llvm::ConstantInt>(e->getOperand(0))) return c->getZExtValue();
  if (llvm::isa<llvm::ConstantPointerNull>(v)) return uint64_t(0);
  return std::nullopt;
}

bool inside(llvm::ArrayRef<std::pair<uint64_t, uint64_t>> ranges, uint64_t at, uint64_t bytes) {
  for (const auto& [start, n] : ranges)
    if (at >= start && at - start <= n && bytes <= n - (at - start)) return true;
  return false;
}

// The name of the 16-lane read of `image` under sampler value `value`, or ""
// where there is none or the image's rows are not the default pair the
// 16-lane reads give the bits of.
std::string lane_read(const ImageDescriptor* image, uint32_t value, const std::map<uint64_t, std::string>& names) {
  const texelcall_image_record* r = texelcall_record_of_const(image);
  texelcall_sampler sampler;
  // A 2D array's descriptor is a 2D image's (2D sizes, pitches and border
  // test): only the data address of its layer differs. Its layers below 2^24,
  // so that the layer's float bound and its int32 conversion are exact.
  const bool layers = r->image_type == TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY && r->array_size < (1u << 24);
  if ((r->image_type != TEXELCALL_CL_MEM_OBJECT_IMAGE2D && !layers) ||
      texelcall_clk_decode(value, &sampler) != TEXELCALL_OK)
    return "";
  texelcall_callbacks pair;
  texelcall_fn read = nullptr;
  if (!texelcall_select(r->channel_order, r->channel_type, 2, sampler, 0, &pair) ||
      texelcall_try_select_sample(r->channel_order, r->channel_type, sampler, kCoarsening, &read) != TEXELCALL_OK)
    return "";
  const texelcall_sampler_row& row = r->samplers[value & (TEXELCALL_SAMPLER_ROWS - 1)];
  if (row.read != pair.read || (row.translate != pair.translate && row.translate != pair.translate_corners)) return "";
  const auto name = names.find(reinterpret_cast<uint64_t>(read));
  return name == names.end() ? "" : name->second;
}

// A placeholder and its 16-lane variant; the vectoriser finds the variant
// through the attribute on the call (see call_placeholder).
llvm::Function* placeholder(llvm::Module& m, const std::string& name, llvm::Type* result,
                            llvm::ArrayRef<llvm::Type*> params) {
  llvm::Function* f = llvm::Function::Create(llvm::FunctionType::get(result, params, false),
                                             llvm::GlobalValue::ExternalLinkage, kPlaceholder + name, m);
  f->setDoesNotAccessMemory();
  f->setDoesNotThrow();
  f->addFnAttr(llvm::Attribute::WillReturn);
  // Its 16-lane variant, all parameters vectors (what LLVM 14 looks up).
  llvm::SmallVector<llvm::Type*, 6> wide;
  for (llvm::Type* t : params) wide.push_back(llvm::FixedVectorType::get(t, kCoarsening));
  const std::string vector_name = f->getName().str() + ".v" + std::to_string(kCoarsening);
  llvm::Function* v =
      llvm::Function::Create(llvm::FunctionType::get(llvm::FixedVectorType::get(result, kCoarsening), wide, false),
                             llvm::GlobalValue::ExternalLinkage, vector_name, m);
  v->setDoesNotAccessMemory();
  v->setDoesNotThrow();
  llvm::appendToCompilerUsed(m, {v});
  f->addFnAttr("vector-function-abi-variant", "_ZGV_LLVM_N" + std::to_string(kCoarsening) +
                                                  std::string(params.size(), 'v') + "_" + f->getName().str() + "(" +
                                                  vector_name + ")");
  return f;
}

// The layers of 16 float layer coordinates, as the array reads take them:
// NaN and negatives 0, beyond the last layer the last, the others rounded to
// nearest even (fewer than 2^24 layers: the bound and the conversion exact).
llvm::Value* layers_of(llvm::IRBuilder<>& b, llvm::Value* z, uint32_t layers) {
  auto* t = llvm::cast<llvm::FixedVectorType>(z->getType());
  llvm::Value* zero = llvm::ConstantFP::get(t, 0.0);
  llvm::Value* last = llvm::ConstantFP::get(t, double(layers - 1));
  llvm::Value* l = b.CreateSelect(b.CreateFCmpOGT(z, zero), z, zero);
  l = b.CreateSelect(b.CreateFCmpOLT(l, last), l, last);
  l = b.CreateUnaryIntrinsic(llvm::Intrinsic::roundeven, l);
  return b.CreateFPToSI(l, llvm::FixedVectorType::get(b.getInt32Ty(), t->getNumElements()));
}

llvm::CallInst* call_placeholder(llvm::IRBuilder<>& b, llvm::Function* f, llvm::ArrayRef<llvm::Value*> args) {
  llvm::CallInst* call = b.CreateCall(f, args);
  call->addFnAttr(f->getFnAttribute("vector-function-abi-variant"));
  return call;
}

}  // namespace

bool is_lane_builtin(llvm::StringRef name) { return listed(name, kReads) || listed(name, kWrites); }

unsigned keep_image_calls(llvm::Module& m) {
  std::vector<llvm::Function*> kept;
  bool reads = false;
  for (llvm::Function& f : m)
    if (!f.isDeclaration() && !f.use_empty() && is_lane_builtin(f.getName())) {
      kept.push_back(&f);
      reads |= listed(f.getName(), kReads);
    }
  if (!reads) return 0;  // nothing to read in lanes
  for (llvm::Function* f : kept) f->addFnAttr(llvm::Attribute::NoInline);
  return unsigned(kept.size());
}

Result<Lanes> widen_image_calls(llvm::Module& m, llvm::ArrayRef<std::pair<uint64_t, uint64_t>> ranges,
                                const std::map<uint64_t, std::string>& names, llvm::TargetMachine* tm) {
  llvm::LLVMContext& c = m.getContext();
  llvm::Type* i32 = llvm::Type::getInt32Ty(c);
  llvm::Function* old_item = m.getFunction(kItemName);
  llvm::Function* entry = m.getFunction(kEntryName);
  if (!old_item || !entry) return Status::failure("no work-item function");
  // Every kept call must be one served here, in the item: the others would
  // stay uninlined.
  std::vector<llvm::CallInst*> reads, writes;
  for (llvm::Function& f : m)
    for (llvm::BasicBlock& bb : f)
      for (llvm::Instruction& i : bb) {
        llvm::Function* callee = callee_of(i);
        if (!callee || !callee->hasFnAttribute(llvm::Attribute::NoInline)) continue;
        const bool read = listed(callee->getName(), kReads), write = listed(callee->getName(), kWrites);
        if (!read && !write) continue;
        if (&f != old_item) return Status::failure("an image call outside the work-item");
        (read ? reads : writes).push_back(llvm::cast<llvm::CallInst>(&i));
      }
  for (llvm::Function& f : m)
    if (is_lane_builtin(f.getName())) f.removeFnAttr(llvm::Attribute::NoInline);
  if (reads.empty() || writes.size() > 1) return Status::failure("no lone write or no read");
  Lanes lanes;
  for (llvm::CallInst* call : reads) {
    const std::optional<uint64_t> image = constant_address(call->getArgOperand(0));
    std::optional<uint64_t> sampler =
        call->arg_size() == 3 ? constant_address(call->getArgOperand(1)) : uint64_t(TEXELCALL_CLK_FILTER_NEAREST);
    if (!image || !sampler || !inside(ranges, *image, sizeof(ImageDescriptor)) || *sampler > 0xFFFFFFFFu)
      return Status::failure("an image or sampler that is not constant");
    // Integer coordinates read the pixel there, clamped to the edge under
    // CLAMP_TO_EDGE and the border colour outside otherwise: what the
    // unnormalised nearest read of CLAMP_TO_EDGE or NONE gives at the same
    // coordinates as floats, exact below 2^24, and beyond that on the same
    // side outside an image narrower than 2^24.
    const bool integer = llvm::StringRef(callee_of(*call)->getName()).endswith("Dv2_i");
    if (integer) {
      texelcall_sampler valid;
      const texelcall_image_record* r = texelcall_record_of_const(reinterpret_cast<const ImageDescriptor*>(*image));
      if (texelcall_clk_decode(uint32_t(*sampler), &valid) != TEXELCALL_OK || r->width >= (1u << 24) ||
          r->height >= (1u << 24))
        return Status::failure("an integer read beyond the float coordinates");
      // A lone one of an integer format is a copy: its scalar read is one
      // load, and the lanes' writes, one lane after another, cost more than
      // the lanes save (a 256 x 256 copy: 117 us in lanes, 85 us not).
      if (reads.size() == 1 && r->result_type != TEXELCALL_RESULT_FLOAT)
        return Status::failure("a copy of integer pixels");
      sampler = TEXELCALL_CLK_FILTER_NEAREST |
                (texelcall_clk_clamps_to_edge(uint32_t(*sampler)) ? TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE
                                                                  : TEXELCALL_CLK_ADDRESS_NONE);
    }
    const auto* colour = llvm::dyn_cast<llvm::FixedVectorType>(call->getType());
    if (!colour || colour->getNumElements() != 4) return Status::failure("a read of another shape");
    const std::string soa = lane_read(reinterpret_cast<const ImageDescriptor*>(*image), uint32_t(*sampler), names);
    if (soa.empty()) return Status::failure("no 16-lane read");
    const llvm::StringRef name = callee_of(*call)->getName();
    const bool array = reads_layers(name);
    lanes.reads.push_back(LaneRead{array ? name.str() : float_read(name), soa, *image, *sampler, array});
  }
  if (!writes.empty()) {
    llvm::DominatorTree dt(*old_item);
    llvm::LoopInfo loops(dt);
    llvm::PostDominatorTree pdt(*old_item);
    llvm::BasicBlock* at = writes[0]->getParent();
    if (loops.getLoopFor(at) || !pdt.dominates(at, &old_item->getEntryBlock()))
      return Status::failure("a write not every work-item reaches once");
    const std::optional<uint64_t> image = constant_address(writes[0]->getArgOperand(0));
    if (!image) return Status::failure("an image that is not constant");
    // The placeholders are free to move past each other: the image written
    // must be none of those read.
    for (const LaneRead& r : lanes.reads)
      if (r.image == *image) return Status::failure("an image both read and written");
  }
  // The item again, returning the write's token.
  old_item->setName(std::string(kItemName) + ".old");
  llvm::Function* item = llvm::Function::Create(
      llvm::FunctionType::get(i32, old_item->getFunctionType()->params(), false), old_item->getLinkage(), kItemName, m);
  item->copyAttributesFrom(old_item);
  item->getBasicBlockList().splice(item->end(), old_item->getBasicBlockList());
  for (unsigned k = 0; k < item->arg_size(); ++k) old_item->getArg(k)->replaceAllUsesWith(item->getArg(k));
  llvm::Value* token = llvm::ConstantInt::get(i32, 0);
  for (size_t n = 0; n < reads.size(); ++n) {
    llvm::CallInst* call = reads[n];
    llvm::IRBuilder<> b(call);
    auto* result = llvm::cast<llvm::FixedVectorType>(call->getType());
    llvm::Type* f32 = llvm::Type::getFloatTy(c);
    llvm::Value* at = call->getArgOperand(call->arg_size() - 1);
    llvm::Value *x, *y, *layer = nullptr;
    if (lanes.reads[n].array) {
      llvm::Value* c = as(b, at, llvm::FixedVectorType::get(f32, 4));
      x = b.CreateExtractElement(c, uint64_t(0));
      y = b.CreateExtractElement(c, uint64_t(1));
      layer = b.CreateExtractElement(c, uint64_t(2));
    } else if (llvm::StringRef(callee_of(*call)->getName()).endswith("Dv2_i")) {
      llvm::Value* xy = as(b, at, llvm::FixedVectorType::get(i32, 2));
      x = b.CreateSIToFP(b.CreateExtractElement(xy, uint64_t(0)), f32);
      y = b.CreateSIToFP(b.CreateExtractElement(xy, uint64_t(1)), f32);
    } else {
      llvm::Value* xy = as(b, at, llvm::FixedVectorType::get(f32, 2));
      x = b.CreateExtractElement(xy, uint64_t(0));
      y = b.CreateExtractElement(xy, uint64_t(1));
    }
    llvm::SmallVector<llvm::Value*, 3> xyz{x, y};
    if (layer) xyz.push_back(layer);
    const llvm::SmallVector<llvm::Type*, 3> params(xyz.size(), f32);
    llvm::Value* v = llvm::UndefValue::get(result);
    for (unsigned k = 0; k < 4; ++k) {
      llvm::Function* channel =
          placeholder(m, "read" + std::to_string(n) + ".c" + std::to_string(k), result->getElementType(), params);
      v = b.CreateInsertElement(v, call_placeholder(b, channel, xyz), uint64_t(k));
    }
    call->replaceAllUsesWith(v);
    call->eraseFromParent();
  }
  if (!writes.empty()) {
    llvm::CallInst* call = writes[0];
    llvm::IRBuilder<> b(call);
    llvm::Value* xy = as(b, call->getArgOperand(1), llvm::FixedVectorType::get(i32, 2));
    llvm::Value* colour = call->getArgOperand(2);
    llvm::Type* e = llvm::cast<llvm::FixedVectorType>(colour->getType())->getElementType();
    llvm::Function* w = placeholder(m, "write0", i32, {i32, i32, e, e, e, e});
    llvm::SmallVector<llvm::Value*, 6> args{b.CreateExtractElement(xy, uint64_t(0)),
                                            b.CreateExtractElement(xy, uint64_t(1))};
    for (unsigned k = 0; k < 4; ++k) args.push_back(b.CreateExtractElement(colour, uint64_t(k)));
    token = call_placeholder(b, w, args);
    lanes.write = LaneWrite{callee_of(*call)->getName().str(), *constant_address(call->getArgOperand(0))};
    call->eraseFromParent();
  }
  for (llvm::BasicBlock& bb : *item)
    if (auto* ret = llvm::dyn_cast<llvm::ReturnInst>(bb.getTerminator())) {
      llvm::ReturnInst::Create(c, token, ret);
      ret->eraseFromParent();
    }
  // The loop: the tokens ORed together and handed to the sink, 16 lanes asked for.
  llvm::CallInst* run = nullptr;
  for (llvm::User* u : old_item->users())
    if (auto* call = llvm::dyn_cast<llvm::CallInst>(u); call && call->getFunction() == entry) run = call;
  if (!run || old_item->getNumUses() != 1) return Status::failure("no work-item loop");
  llvm::BasicBlock* loop = run->getParent();
  auto* br = llvm::dyn_cast<llvm::BranchInst>(loop->getTerminator());
  if (!br || !br->isConditional()) return Status::failure("no work-item loop");
  llvm::BasicBlock* done = br->getSuccessor(0) == loop ? br->getSuccessor(1) : br->getSuccessor(0);
  llvm::IRBuilder<> b(&loop->front());
  llvm::PHINode* acc = b.CreatePHI(i32, 2);
  b.SetInsertPoint(run);
  llvm::SmallVector<llvm::Value*, 3> args(run->args());
  llvm::Value* all = b.CreateOr(acc, b.CreateCall(item, args));
  for (llvm::BasicBlock* pred : llvm::predecessors(loop)) acc->addIncoming(pred == loop ? all : b.getInt32(0), pred);
  run->eraseFromParent();
  old_item->eraseFromParent();
  llvm::Function* sink = llvm::Function::Create(llvm::FunctionType::get(llvm::Type::getVoidTy(c), {i32}, false),
                                                llvm::GlobalValue::ExternalLinkage, kSink, m);
  sink->setOnlyAccessesInaccessibleMemory();
  sink->setDoesNotThrow();
  llvm::PHINode* out = llvm::PHINode::Create(i32, 1, "", done->getFirstNonPHI());
  out->addIncoming(all, loop);
  b.SetInsertPoint(done->getFirstNonPHI());
  b.CreateCall(sink, {out});
  llvm::Metadata* hints[] = {nullptr,
                             llvm::MDNode::get(c, {llvm::MDString::get(c, "llvm.loop.vectorize.width"),
                                                   llvm::ConstantAsMetadata::get(b.getInt32(kCoarsening))}),
                             llvm::MDNode::get(c, {llvm::MDString::get(c, "llvm.loop.interleave.count"),
                                                   llvm::ConstantAsMetadata::get(b.getInt32(1))}),
                             llvm::MDNode::get(c, {llvm::MDString::get(c, "llvm.loop.unroll.disable")})};
  llvm::MDNode* id = llvm::MDNode::getDistinct(c, hints);
  id->replaceOperandWith(0, id);
  br->setMetadata(llvm::LLVMContext::MD_loop, id);
  // The vectoriser takes no vector-typed values: the item in scalars.
  run_module_passes(m, tm, [](llvm::PassBuilder&) {
    llvm::ModulePassManager mpm;
    mpm.addPass(llvm::createModuleToFunctionPassAdaptor(llvm::ScalarizerPass()));
    return mpm;
  });
  return lanes;
}

Result<unsigned> fuse_vector_calls(llvm::Module& m, const Lanes& lanes, llvm::ArrayRef<const llvm::Module*> library) {
  llvm::LLVMContext& c = m.getContext();
  llvm::Type* i64 = llvm::Type::getInt64Ty(c);
  unsigned fused = 0;
  // The declaration of a library function, of its definition's type.
  const auto declare = [&](const std::string& name) -> llvm::Function* {
    for (const llvm::Module* l : library)
      if (const llvm::GlobalValue* g = l->getNamedValue(name)) {
        const auto* def = llvm::dyn_cast<llvm::Function>(g->getAliaseeObject());
        if (!def) continue;
        llvm::Function* f = m.getFunction(name);
        if (!f) {
          f = llvm::Function::Create(def->getFunctionType(), llvm::GlobalValue::ExternalLinkage, name, m);
          f->copyAttributesFrom(def);
          f->setLinkage(llvm::GlobalValue::ExternalLinkage);
          f->setVisibility(llvm::GlobalValue::DefaultVisibility);
        }
        return f;
      }
    return nullptr;
  };
  const auto pointer = [&](uint64_t at, llvm::Type* t) {
    return llvm::ConstantExpr::getIntToPtr(llvm::ConstantInt::get(i64, at), t);
  };
  // Reads: the channels of one read with the same coordinates, together.
  using Coordinates = std::tuple<size_t, llvm::Value*, llvm::Value*, llvm::Value*, bool>;
  std::map<Coordinates, std::array<llvm::CallInst*, 4>> groups;
  std::vector<llvm::CallInst*> writes;
  for (llvm::Function& f : m)
    for (llvm::BasicBlock& bb : f)
      for (llvm::Instruction& i : bb) {
        llvm::Function* callee = callee_of(i);
        if (!callee || !callee->getName().startswith(kPlaceholder)) continue;
        auto* call = llvm::cast<llvm::CallInst>(&i);
        llvm::StringRef name = callee->getName().drop_front(sizeof kPlaceholder - 1);
        if (name.startswith("write")) writes.push_back(call);
        if (!name.consume_front("read")) continue;
        size_t n = 0;
        unsigned k = 0;
        name.consumeInteger(10, n);
        name.consume_front(".c");
        name.consumeInteger(10, k);
        const bool wide = name.startswith(".v");
        llvm::Value* layer = call->arg_size() > 2 ? call->getArgOperand(2) : nullptr;
        groups[{n, call->getArgOperand(0), call->getArgOperand(1), layer, wide}][k] = call;
      }
  // Each read at its first channel's place, where every operand is defined;
  // found before any read splits a block.
  std::vector<std::pair<const Coordinates*, llvm::CallInst*>> at;
  for (const auto& [key, channels] : groups) {
    llvm::CallInst* first = nullptr;
    for (llvm::CallInst* ch : channels)
      if (ch && (!first || (ch->getParent() == first->getParent() && ch->comesBefore(first)))) first = ch;
    for (llvm::CallInst* ch : channels)
      if (ch && ch->getParent() != first->getParent()) return Status::failure("a read's channels apart");
    at.emplace_back(&key, first);
  }
  // The scalar read at (x, y) or, of an array, (x, y, layer), its colour as
  // four `channel`s.
  const auto scalar_read = [&](llvm::IRBuilder<>& b, const LaneRead& r, llvm::Value* x, llvm::Value* y,
                               llvm::Value* layer, llvm::Type* channel) -> llvm::Value* {
    llvm::Function* scalar = declare(r.builtin);
    if (!scalar) return nullptr;
    llvm::FunctionType* t = scalar->getFunctionType();
    llvm::Value* xy = llvm::UndefValue::get(llvm::FixedVectorType::get(x->getType(), layer ? 4 : 2));
    xy = b.CreateInsertElement(b.CreateInsertElement(xy, x, uint64_t(0)), y, uint64_t(1));
    if (layer)
      xy = b.CreateInsertElement(b.CreateInsertElement(xy, layer, uint64_t(2)),
                                 llvm::ConstantFP::get(x->getType(), 0.0), uint64_t(3));
    llvm::Value* colour = b.CreateCall(scalar, {pointer(r.image, t->getParamType(0)),
                                                pointer(r.sampler, t->getParamType(1)), as(b, xy, t->getParamType(2))});
    return as(b, colour, llvm::FixedVectorType::get(channel, 4));
  };
  for (const auto& [key, first] : at) {
    const auto& [n, x, y, layer, wide] = *key;
    const std::array<llvm::CallInst*, 4>& channels = groups[*key];
    const LaneRead& r = lanes.reads[n];
    llvm::IRBuilder<> b(first);
    llvm::Value* results[4];
    if (wide) {
      llvm::Function* soa = declare(r.soa);
      if (!soa) return Status::failure("no definition of " + r.soa);
      llvm::Function* f = first->getFunction();
      llvm::IRBuilder<> a(&f->getEntryBlock().front());
      auto* v = llvm::cast<llvm::FixedVectorType>(first->getType());
      llvm::SmallVector<llvm::Value*, 8> args;
      llvm::Value* out[4];
      for (unsigned k = 0; k < 4; ++k) {
        out[k] = a.CreateAlloca(v);
        llvm::cast<llvm::AllocaInst>(out[k])->setAlignment(llvm::Align(64));
      }
      const auto* d = reinterpret_cast<const ImageDescriptor*>(r.image);
      llvm::Value* data = pointer(reinterpret_cast<uint64_t>(d->pixels), b.getInt8PtrTy());
      // An array's 16 layers: where they are one, the 16-lane read of that
      // layer's pixels, else the scalar read of each lane.
      llvm::BasicBlock *one = nullptr, *mixed = nullptr, *join = nullptr;
      llvm::Value* each[4];
      const texelcall_image_record* record = texelcall_record_of_const(d);
      if (r.array && record->array_size > 1) {
        llvm::Value* l = layers_of(b, layer, record->array_size);
        llvm::Value* l0 = b.CreateExtractElement(l, uint64_t(0));
        llvm::Value* same = b.CreateICmpEQ(l, b.CreateVectorSplat(kCoarsening, l0));
        llvm::Value* all = b.CreateICmpEQ(b.CreateBitCast(same, b.getIntNTy(kCoarsening)),
                                          llvm::Constant::getAllOnesValue(b.getIntNTy(kCoarsening)));
        data = b.CreateGEP(b.getInt8Ty(), data, b.CreateMul(b.CreateZExt(l0, i64), b.getInt64(record->slice_pitch)));
        llvm::BasicBlock* head = first->getParent();
        join = head->splitBasicBlock(first, "layers.join");
        one = llvm::BasicBlock::Create(c, "layers.one", f, join);
        mixed = llvm::BasicBlock::Create(c, "layers.mixed", f, join);
        head->getTerminator()->eraseFromParent();
        llvm::BranchInst::Create(one, mixed, all, head);
        llvm::IRBuilder<> s(mixed);
        for (unsigned k = 0; k < 4; ++k) each[k] = llvm::UndefValue::get(v);
        for (unsigned lane = 0; lane < kCoarsening; ++lane) {
          llvm::Value* colour = scalar_read(s, r, s.CreateExtractElement(x, lane), s.CreateExtractElement(y, lane),
                                            s.CreateExtractElement(layer, lane), v->getElementType());
          if (!colour) return Status::failure("no definition of " + r.builtin);
          for (unsigned k = 0; k < 4; ++k)
            each[k] = s.CreateInsertElement(each[k], s.CreateExtractElement(colour, uint64_t(k)), lane);
        }
        s.CreateBr(join);
        b.SetInsertPoint(llvm::BranchInst::Create(join, one));
      }
      llvm::Value* in[] = {x, y};
      for (unsigned p = 0; p < soa->arg_size(); ++p) {
        llvm::Type* t = soa->getFunctionType()->getParamType(p);
        llvm::Value* arg;
        if (p < 2) {
          if (llvm::Type* by = soa->getParamByValType(p)) {
            llvm::AllocaInst* slot = a.CreateAlloca(by);
            slot->setAlignment(llvm::Align(64));
            b.CreateStore(b.CreateBitCast(in[p], by), slot);
            arg = b.CreatePointerCast(slot, t);
          } else {
            arg = b.CreateBitCast(in[p], t);
          }
        } else if (p == 2) {
          arg = pointer(r.image, t);
        } else if (p == 3) {
          arg = b.CreatePointerCast(data, t);
        } else {
          arg = b.CreatePointerCast(out[p - 4], t);
        }
        args.push_back(arg);
      }
      b.CreateCall(soa, args);
      for (unsigned k = 0; k < 4; ++k) results[k] = b.CreateAlignedLoad(v, out[k], llvm::Align(64));
      if (join)
        for (unsigned k = 0; k < 4; ++k) {
          llvm::PHINode* phi = llvm::PHINode::Create(v, 2, "", &join->front());
          phi->addIncoming(results[k], one);
          phi->addIncoming(each[k], mixed);
          results[k] = phi;
        }
      ++fused;
    } else {
      llvm::Value* colour = scalar_read(b, r, x, y, layer, first->getType());
      if (!colour) return Status::failure("no definition of " + r.builtin);
      for (unsigned k = 0; k < 4; ++k) results[k] = b.CreateExtractElement(colour, uint64_t(k));
    }
    for (unsigned k = 0; k < 4; ++k)
      if (channels[k]) {
        channels[k]->replaceAllUsesWith(results[k]);
        channels[k]->eraseFromParent();
      }
  }
  // The write: each lane by the scalar built-in.
  for (llvm::CallInst* call : writes) {
    llvm::Function* scalar = declare(lanes.write->builtin);
    if (!scalar) return Status::failure("no definition of " + lanes.write->builtin);
    llvm::FunctionType* t = scalar->getFunctionType();
    llvm::IRBuilder<> b(call);
    const bool wide = call->getType()->isVectorTy();
    const unsigned n = wide ? kCoarsening : 1;
    llvm::Value* image = pointer(lanes.write->image, t->getParamType(0));
    for (unsigned lane = 0; lane < n; ++lane) {
      const auto at = [&](unsigned p) {
        llvm::Value* v = call->getArgOperand(p);
        return wide ? b.CreateExtractElement(v, uint64_t(lane)) : v;
      };
      llvm::Value* xy = llvm::UndefValue::get(llvm::FixedVectorType::get(at(0)->getType(), 2));
      xy = b.CreateInsertElement(b.CreateInsertElement(xy, at(0), uint64_t(0)), at(1), uint64_t(1));
      llvm::Value* colour = llvm::UndefValue::get(llvm::FixedVectorType::get(at(2)->getType(), 4));
      for (unsigned k = 0; k < 4; ++k) colour = b.CreateInsertElement(colour, at(2 + k), uint64_t(k));
      b.CreateCall(scalar, {image, as(b, xy, t->getParamType(1)), as(b, colour, t->getParamType(2))});
    }
    call->replaceAllUsesWith(llvm::Constant::getNullValue(call->getType()));
    call->eraseFromParent();
    fused += wide;
  }
  // The sink and the placeholders go.
  if (llvm::Function* sink = m.getFunction(kSink)) {
    for (llvm::User* u : llvm::make_early_inc_range(sink->users())) llvm::cast<llvm::Instruction>(u)->eraseFromParent();
    sink->eraseFromParent();
  }
  if (llvm::GlobalVariable* used = m.getGlobalVariable("llvm.compiler.used")) {
    std::vector<llvm::Constant*> keep;
    if (auto* list = llvm::dyn_cast<llvm::ConstantArray>(used->getInitializer()))
      for (llvm::Use& u : list->operands())
        if (!llvm::cast<llvm::Constant>(u)->stripPointerCasts()->getName().startswith(kPlaceholder))
          keep.push_back(llvm::cast<llvm::Constant>(u));
    llvm::Type* t = used->getValueType()->getArrayElementType();
    used->eraseFromParent();
    if (!keep.empty()) {
      auto* type = llvm::ArrayType::get(t, keep.size());
      auto* g = new llvm::GlobalVariable(m, type, false, llvm::GlobalValue::AppendingLinkage,
                                         llvm::ConstantArray::get(type, keep), "llvm.compiler.used");
      g->setSection("llvm.metadata");
    }
  }
  for (llvm::Function& f : llvm::make_early_inc_range(m))
    if (f.getName().startswith(kPlaceholder) && f.use_empty()) f.eraseFromParent();
  return fused;
}

}  // namespace texelcall::pipeline
