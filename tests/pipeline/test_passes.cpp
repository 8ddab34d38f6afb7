// The kernel pipeline's passes on small hand-written modules: what each
// folds, keeps or refuses, and what it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "llvm/Analysis/ConstantFolding.h"
#include "llvm/ADT/Triple.h"
#include "llvm/Analysis/TargetLibraryInfo.h"
#include "llvm/AsmParser/Parser.h"
#include "llvm/IR/Constants.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/LLVMContext.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/Verifier.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/raw_ostream.h"
#include "pipeline/passes.h"

namespace tp = texelcall::pipeline;

namespace {

class Passes : public ::testing::Test {
 protected:
  std::unique_ptr<llvm::Module> parse(const std::string& ir) {
    llvm::SMDiagnostic diag;
    std::unique_ptr<llvm::Module> m = llvm::parseAssemblyString(ir, diag, context_);
    if (!m) ADD_FAILURE() << diag.getMessage().str() << " at line " << diag.getLineNo() << ":\n" << ir;
    return m;
  }
  static std::string text(const llvm::Module& m) {
    std::string s;
    llvm::raw_string_ostream out(s);
    m.print(out, nullptr);
    return out.str();
  }
  static std::string address(const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }
  // The calls in `f`, by callee name (an indirect call as "").
  static std::vector<const llvm::CallInst*> calls(const llvm::Function& f) {
    std::vector<const llvm::CallInst*> out;
    for (const llvm::BasicBlock& bb : f)
      for (const llvm::Instruction& i : bb)
        if (auto* c = llvm::dyn_cast<llvm::CallInst>(&i)) out.push_back(c);
    return out;
  }
  static std::string callee(const llvm::CallInst* c) {
    const llvm::Function* f = c->getCalledFunction();
    return f ? f->getName().str() : "";
  }
  llvm::LLVMContext context_;
};

TEST_F(Passes, SamplerInitialisersBecomeTheirValue) {
  auto m = parse(R"(
%opencl.sampler_t = type opaque
declare %opencl.sampler_t addrspace(2)* @__translate_sampler_initializer(i32)
declare void @use(%opencl.sampler_t addrspace(2)*)
define void @k(i32 %v) {
  %a = call %opencl.sampler_t addrspace(2)* @__translate_sampler_initializer(i32 18)
  call void @use(%opencl.sampler_t addrspace(2)* %a)
  %b = call %opencl.sampler_t addrspace(2)* @__translate_sampler_initializer(i32 %v)
  call void @use(%opencl.sampler_t addrspace(2)* %b)
  ret void
})");
  ASSERT_TRUE(m);
  EXPECT_EQ(tp::fold_sampler_initialisers(*m), 2u);
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  std::vector<const llvm::CallInst*> c = calls(*m->getFunction("k"));
  ASSERT_EQ(c.size(), 2u);
  // A constant initialiser is the constant sampler pointer; a variable one
  // its zero-extended value.
  auto* folded = llvm::dyn_cast<llvm::ConstantExpr>(c[0]->getArgOperand(0));
  ASSERT_NE(folded, nullptr);
  EXPECT_EQ(folded->getOpcode(), llvm::Instruction::IntToPtr);
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(folded->getOperand(0))->getZExtValue(), 18u);
  auto* cast = llvm::dyn_cast<llvm::IntToPtrInst>(c[1]->getArgOperand(0));
  ASSERT_NE(cast, nullptr);
  EXPECT_TRUE(llvm::isa<llvm::ZExtInst>(cast->getOperand(0)));
  EXPECT_EQ(tp::fold_sampler_initialisers(*m), 0u);
}

// One program, five kernels: each is judged by what it reaches alone, and
// only a kernel that calls barrier waits for its work-group. A kernel-scope
// __local variable is internal and uninitialised (@c.tile, as clang-14
// gives it for x86-64), or in address space 3 (@e.tile, targets with address
// spaces); every other variable has an initialiser.
const char kProgram[] = R"(
@c.tile = internal global [64 x float] undef, align 16
@e.tile = internal addrspace(3) global [64 x float] undef, align 4
@table = internal constant [2 x i32] [i32 1, i32 2]
@b.count = internal global i32 0, align 4
declare void @_Z7barrierj(i32)
declare i32 @_Z3fooi(i32)
declare float @_Z3barf(float)
declare i32 @provided(i32)
define internal i32 @helper(i32 %x) {
  %r = call i32 @_Z3fooi(i32 %x)
  ret i32 %r
}
define void @a(i32 addrspace(1)* %p) {
  store i32 1, i32 addrspace(1)* %p
  call void @_Z7barrierj(i32 1)
  ret void
}
define void @b(i32 addrspace(1)* %p) {
  %t = load i32, i32* getelementptr ([2 x i32], [2 x i32]* @table, i64 0, i64 1)
  %v = call i32 @provided(i32 %t)
  store i32 %v, i32* @b.count
  store i32 %v, i32 addrspace(1)* %p
  ret void
}
define void @c(float addrspace(1)* %p) {
  store float 1.0, float* getelementptr ([64 x float], [64 x float]* @c.tile, i64 0, i64 3)
  %v = load float, float* getelementptr ([64 x float], [64 x float]* @c.tile, i64 0, i64 5)
  store float %v, float addrspace(1)* %p
  ret void
}
define void @e(float addrspace(1)* %p) {
  %v = load float, float addrspace(3)* getelementptr ([64 x float], [64 x float] addrspace(3)* @e.tile, i64 0, i64 5)
  store float %v, float addrspace(1)* %p
  ret void
}
define void @d(i32 addrspace(1)* %p) {
  %v = call i32 @helper(i32 3)
  %f = call float @_Z3barf(float 1.0)
  store i32 %v, i32 addrspace(1)* %p
  ret void
}
)";

TEST_F(Passes, EachKernelIsCheckedForWhatItReachesAlone) {
  const auto provided = [](llvm::StringRef name) { return name == "provided"; };
  const struct {
    const char* kernel;
    const char* message;  // empty: served
    bool barriers;
    const char* local;  // the __local variable it keeps, or ""
  } kCases[] = {
      {"a", "kernel 'a' calls built-ins that neither texelcall nor the launcher provides: barrier(unsigned int)", true,
       ""},
      {"b", "", false, ""},
      {"c", "", false, "c.tile"},
      {"e", "", false, "e.tile"},
      {"d",
       "kernel 'd' calls built-ins that neither texelcall nor the launcher provides: foo(int) (_Z3fooi), "
       "bar(float) (_Z3barf)",
       false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kernel);
    auto m = parse(kProgram);
    ASSERT_TRUE(m);
    tp::keep_only(*m, c.kernel);
    EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
    // The kernel stays external; the other kernels are gone.
    ASSERT_NE(m->getFunction(c.kernel), nullptr);
    EXPECT_TRUE(m->getFunction(c.kernel)->hasExternalLinkage());
    for (const char* other : {"a", "b", "c", "d", "e"})
      if (std::string(other) != c.kernel) {
        EXPECT_EQ(m->getFunction(other), nullptr) << other;
      }
    EXPECT_EQ(tp::needs_barriers(*m), c.barriers);
    size_t locals = 0;
    for (const llvm::GlobalVariable& g : m->globals()) locals += tp::is_local_variable(g);
    EXPECT_EQ(locals, *c.local ? 1u : 0u);
    if (*c.local) {
      EXPECT_TRUE(tp::is_local_variable(*m->getGlobalVariable(c.local, true)));
    }
    const tp::Status s = tp::check_served(*m, c.kernel, provided);
    if (*c.message == 0) {
      EXPECT_TRUE(s.ok()) << s.message();
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.message().rfind(c.message, 0), 0u) << s.message();
      EXPECT_EQ(s.message().find('\n'), std::string::npos);
    }
  }
}

TEST_F(Passes, ParametersComeFromTheArgumentMetadata) {
  auto m = parse(R"IR(
%opencl.image2d_ro_t = type opaque
%opencl.sampler_t = type opaque
define void @k(i32 %n, <4 x float> %v, float addrspace(1)* %p, %opencl.image2d_ro_t addrspace(1)* %i,
               %opencl.sampler_t addrspace(2)* %s, i16 %h)
    !kernel_arg_addr_space !0 !kernel_arg_access_qual !1 !kernel_arg_type !2 !kernel_arg_base_type !3
    !kernel_arg_type_qual !4 !kernel_arg_name !5 {
  ret void
}
define void @l(i32 addrspace(1)* %p, i32 addrspace(3)* %t)
    !kernel_arg_addr_space !6 !kernel_arg_access_qual !7 !kernel_arg_type !8 !kernel_arg_base_type !8
    !kernel_arg_type_qual !9 !kernel_arg_name !10 {
  ret void
}
define void @helper() {
  ret void
}
!0 = !{i32 0, i32 0, i32 1, i32 1, i32 0, i32 0}
!1 = !{!"none", !"none", !"none", !"read_only", !"none", !"none"}
!2 = !{!"uint", !"float4", !"float*", !"image2d_t", !"sampler_t", !"my_short"}
!3 = !{!"uint", !"float __attribute__((ext_vector_type(4)))", !"float*", !"image2d_t", !"sampler_t", !"short"}
!4 = !{!"", !"", !"const", !"", !"", !""}
!5 = !{!"n", !"v", !"p", !"i", !"s", !"h"}
!6 = !{i32 1, i32 3}
!7 = !{!"none", !"none"}
!8 = !{!"int*", !"int*"}
!9 = !{!"", !""}
!10 = !{!"p", !"t"}
)IR");
  ASSERT_TRUE(m);
  std::vector<llvm::Function*> kernels = tp::kernels_of(*m);
  ASSERT_EQ(kernels.size(), 2u);
  EXPECT_EQ(kernels[0]->getName(), "k");
  EXPECT_EQ(kernels[1]->getName(), "l");
  tp::Result<std::vector<tp::Param>> k = tp::read_params(*kernels[0]);
  ASSERT_TRUE(k.ok()) << k.message();
  ASSERT_EQ(k->size(), 6u);
  const struct {
    const char* name;
    tp::ParamKind kind;
    int bits, lanes;
    bool is_float, is_signed;
  } kWant[] = {{"n", tp::ParamKind::scalar, 32, 1, false, false}, {"v", tp::ParamKind::scalar, 32, 4, true, true},
               {"p", tp::ParamKind::buffer, 0, 1, false, false},  {"i", tp::ParamKind::image, 0, 1, false, false},
               {"s", tp::ParamKind::sampler, 0, 1, false, false}, {"h", tp::ParamKind::scalar, 16, 1, false, true}};
  for (size_t i = 0; i < 6; ++i) {
    const tp::Param& p = (*k)[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.name, kWant[i].name);
    EXPECT_EQ(p.kind, kWant[i].kind);
    EXPECT_EQ(p.element_bits, kWant[i].bits);
    EXPECT_EQ(p.lanes, kWant[i].lanes);
    EXPECT_EQ(p.is_float, kWant[i].is_float);
    EXPECT_EQ(p.is_signed, kWant[i].is_signed);
  }
  EXPECT_EQ((*k)[2].type_qual, "const");
  EXPECT_EQ((*k)[3].access, "read_only");
  tp::Result<std::vector<tp::Param>> l = tp::read_params(*kernels[1]);
  ASSERT_TRUE(l.ok()) << l.message();
  EXPECT_EQ((*l)[0].kind, tp::ParamKind::buffer);
  EXPECT_EQ((*l)[1].kind, tp::ParamKind::local);
}

TEST_F(Passes, DescriptorLoadsInsideTheRangesBecomeTheirBytes) {
  alignas(16) static uint32_t descriptor[4] = {7, 0x11223344u, 9, 10};
  alignas(16) static uint64_t slots[2] = {0xC0FFEE, 0xBAD};
  const std::string d = address(descriptor), s = address(slots),
                    end = std::to_string(reinterpret_cast<uintptr_t>(descriptor) + 12);
  auto m = parse(R"(
declare void @sink(i32, i32, i32, i64)
define void @f() {
  %a = load i32, i32* inttoptr (i64 )" +
                 d + R"( to i32*)
  %b = load i32, i32* getelementptr (i32, i32* inttoptr (i64 )" +
                 d + R"( to i32*), i64 1)
  %v = load volatile i32, i32* inttoptr (i64 )" +
                 d + R"( to i32*)
  %w = load i64, i64* inttoptr (i64 )" +
                 end + R"( to i64*)
  call void @sink(i32 %a, i32 %b, i32 %v, i64 %w)
  %fp = load void ()*, void ()** inttoptr (i64 )" +
                 s + R"( to void ()**)
  call void %fp()
  %gp = load void ()*, void ()** getelementptr (void ()*, void ()** inttoptr (i64 )" +
                 s + R"( to void ()**), i64 1)
  call void %gp()
  ret void
})");
  auto library = parse("define void @callee() {\n  ret void\n}\n");
  ASSERT_TRUE(m && library);
  const std::map<uint64_t, std::string> functions = {{0xC0FFEE, "callee"}};
  const std::vector<std::pair<uint64_t, uint64_t>> ranges = {{reinterpret_cast<uint64_t>(descriptor), 16},
                                                             {reinterpret_cast<uint64_t>(slots), 16}};
  const tp::Folded folded = tp::fold_descriptor_loads(*m, ranges, functions, {library.get()});
  // Two words and two pointers; the volatile load and the load that runs
  // past the range's end stay.
  EXPECT_EQ(folded.loads, 4u);
  EXPECT_TRUE(folded.declared);
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  ASSERT_NE(m->getFunction("callee"), nullptr);
  EXPECT_TRUE(m->getFunction("callee")->isDeclaration());
  std::vector<const llvm::CallInst*> c = calls(*m->getFunction("f"));
  ASSERT_EQ(c.size(), 3u);
  auto value = [](const llvm::Value* v) -> int64_t {
    auto* ci = llvm::dyn_cast<llvm::ConstantInt>(v);
    return ci ? int64_t(ci->getZExtValue()) : -1;
  };
  EXPECT_EQ(value(c[0]->getArgOperand(0)), 7);
  EXPECT_EQ(value(c[0]->getArgOperand(1)), 0x11223344);
  EXPECT_TRUE(llvm::isa<llvm::LoadInst>(c[0]->getArgOperand(2)));
  EXPECT_TRUE(llvm::isa<llvm::LoadInst>(c[0]->getArgOperand(3)));
  // A library function's address becomes a direct call; any other pointer
  // its constant value.
  EXPECT_EQ(callee(c[1]), "callee");
  auto* other = llvm::dyn_cast<llvm::ConstantExpr>(c[2]->getCalledOperand());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(value(other->getOperand(0)), 0xBAD);

  // Outside every range nothing is folded.
  auto again = parse(text(*m));
  ASSERT_TRUE(again);
  EXPECT_EQ(tp::fold_descriptor_loads(*again, {}, functions, {library.get()}).loads, 0u);
}

// The entry and item of bind_arguments, around a kernel that asks for its
// global id and size.
const char kWorkItems[] = R"(
declare i64 @_Z13get_global_idj(i32)
declare i64 @_Z15get_global_sizej(i32)
declare i64 @_Z12get_local_idj(i32)
declare i32 @_Z12get_work_dimv()
declare void @sink(i64, i64, i32)
define void @k(i32 %n, float addrspace(1)* %out) {
  ret void
}
define void @__texelcall_work_item(i8* %ctx) {
  %x = call i64 @_Z13get_global_idj(i32 0)
  %y = call i64 @_Z13get_global_idj(i32 1)
  %z = call i64 @_Z13get_global_idj(i32 2)
  call void @__texelcall_item(i64 %x, i64 %y, i64 %z)
  ret void
}
define void @__texelcall_item(i64 %x, i64 %y, i64 %z) {
  %g = call i64 @_Z13get_global_idj(i32 0)
  %s = call i64 @_Z15get_global_sizej(i32 1)
  %d = call i32 @_Z12get_work_dimv()
  call void @sink(i64 %g, i64 %s, i32 %d)
  EXTRA
  ret void
}
)";

std::string work_items(const std::string& extra) {
  std::string ir = kWorkItems;
  ir.replace(ir.find("EXTRA"), 5, extra);
  return ir;
}

TEST_F(Passes, CoarseningTakesTheIdsFromTheItemsArguments) {
  auto m = parse(work_items(""));
  ASSERT_TRUE(m);
  const uint64_t global[3] = {100, 7, 1};
  EXPECT_EQ(tp::coarsen(*m, global, 2, 16), 16u);
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  const llvm::Function* item = m->getFunction(tp::kItemName);
  std::vector<const llvm::CallInst*> c = calls(*item);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->getArgOperand(0), item->getArg(0));
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(c[0]->getArgOperand(1))->getZExtValue(), 7u);
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(c[0]->getArgOperand(2))->getZExtValue(), 2u);
  // The entry: x = gx * 16 up to min(gx * 16 + 16, 100), a loop around the item.
  const llvm::Function* entry = m->getFunction(tp::kEntryName);
  int item_calls = 0, id_calls = 0;
  for (const llvm::CallInst* call : calls(*entry)) {
    item_calls += callee(call) == tp::kItemName;
    id_calls += callee(call) == "_Z13get_global_idj";
  }
  EXPECT_EQ(item_calls, 1);
  EXPECT_EQ(id_calls, 3);
  const std::string ir = text(*m);
  EXPECT_NE(ir.find("mul i64 %0, 16"), std::string::npos) << ir;
  EXPECT_NE(ir.find("icmp ult i64 %4, 100"), std::string::npos) << ir;
}

TEST_F(Passes, CoarseningLeavesKernelsThatAskForMore) {
  const char* const kCases[] = {
      "%l = call i64 @_Z12get_local_idj(i32 0)\n  call void @sink(i64 %l, i64 0, i32 0)",
      "%t = trunc i64 %x to i32\n  %v = call i64 @_Z13get_global_idj(i32 %t)\n  call void @sink(i64 %v, i64 0, i32 0)",
  };
  const uint64_t global[3] = {100, 7, 1};
  for (const char* extra : kCases) {
    SCOPED_TRACE(extra);
    auto m = parse(work_items(extra));
    ASSERT_TRUE(m);
    const std::string before = text(*m);
    EXPECT_EQ(tp::coarsen(*m, global, 2, 16), 1u);
    EXPECT_EQ(text(*m), before);
  }
  // A work-item value asked for outside the item.
  std::string ir = work_items("");
  ir += "define i64 @elsewhere() {\n  %g = call i64 @_Z13get_global_idj(i32 0)\n  ret i64 %g\n}\n";
  auto m = parse(ir);
  ASSERT_TRUE(m);
  EXPECT_EQ(tp::coarsen(*m, global, 2, 16), 1u);
}

TEST_F(Passes, ArgumentsAreBoundAsConstants) {
  auto m = parse(R"(
define void @k(i32 %n, <3 x float> %v, double %d, float addrspace(1)* %out, i8 addrspace(2)* %s) {
  ret void
}
)");
  ASSERT_TRUE(m);
  std::vector<tp::Param> params(5);
  params[0].name = "n", params[1].name = "v", params[2].name = "d";
  params[3].kind = params[4].kind = tp::ParamKind::buffer;
  std::vector<tp::Binding> bindings(5);
  bindings[0].bytes = {5, 0, 0, 0};
  const float v[4] = {1.0f, -2.0f, 0.5f, 0.0f};
  bindings[1].bytes.resize(16);
  std::memcpy(bindings[1].bytes.data(), v, 16);
  const double d = -0.0;
  bindings[2].bytes.resize(8);
  std::memcpy(bindings[2].bytes.data(), &d, 8);
  bindings[3].pointer = 0x1000;
  bindings[4].pointer = 0x20;
  ASSERT_TRUE(tp::bind_arguments(*m, "k", params, bindings).ok());
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  std::vector<const llvm::CallInst*> c = calls(*m->getFunction(tp::kItemName));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(callee(c[0]), "k");
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(c[0]->getArgOperand(0))->getZExtValue(), 5u);
  // The vector's bytes as a constant of its type (folded by the optimiser).
  auto* vec = llvm::dyn_cast<llvm::Constant>(c[0]->getArgOperand(1));
  ASSERT_NE(vec, nullptr);
  vec = llvm::ConstantFoldConstant(vec, m->getDataLayout());
  for (unsigned i = 0; i < 3; ++i) {
    auto* lane = llvm::dyn_cast_or_null<llvm::ConstantFP>(vec->getAggregateElement(i));
    ASSERT_NE(lane, nullptr) << i;
    EXPECT_EQ(lane->getValueAPF().bitcastToAPInt().getZExtValue(), llvm::APFloat(v[i]).bitcastToAPInt().getZExtValue());
  }
  auto* dv = llvm::dyn_cast<llvm::ConstantFP>(c[0]->getArgOperand(2));
  ASSERT_NE(dv, nullptr);
  EXPECT_TRUE(dv->isNegative() && dv->isZero());
  for (unsigned i : {3u, 4u}) {
    auto* p = llvm::dyn_cast<llvm::ConstantExpr>(c[0]->getArgOperand(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(llvm::cast<llvm::ConstantInt>(p->getOperand(0))->getZExtValue(), bindings[i].pointer);
  }
  // Too few bytes for a value, and a wrong number of bindings, are refused.
  auto again = parse("define void @k(i64 %n) {\n  ret void\n}\n");
  std::vector<tp::Binding> short_value(1);
  short_value[0].bytes = {1};
  const tp::Status s = tp::bind_arguments(*again, "k", std::vector<tp::Param>(1), short_value);
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(tp::bind_arguments(*again, "k", std::vector<tp::Param>(1), {}).ok());
}

// Structs and unions by value: read as aggregates of their layout's size,
// bound as a constant global of their bytes, passed by its address (byval)
// or loaded whole where the ABI coerces them into one aggregate value.
TEST_F(Passes, AggregatesBindFromTheirBytes) {
  const std::string ir = R"IR(
target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
%struct.S = type { i32, double, <4 x float> }
define spir_kernel void @k(%struct.S* byval(%struct.S) align 16 %s, [2 x i64] %c) !kernel_arg_addr_space !1
    !kernel_arg_access_qual !2 !kernel_arg_type !3 !kernel_arg_base_type !3 !kernel_arg_type_qual !4
    !kernel_arg_name !5 {
  ret void
}
!1 = !{i32 0, i32 0}
!2 = !{!"none", !"none"}
!3 = !{!"S", !"C"}
!4 = !{!"", !""}
!5 = !{!"s", !"c"}
)IR";
  auto m = parse(ir);
  ASSERT_TRUE(m);
  tp::Result<std::vector<tp::Param>> params = tp::read_params(*m->getFunction("k"));
  ASSERT_TRUE(params.ok()) << params.message();
  ASSERT_EQ(params->size(), 2u);
  EXPECT_EQ((*params)[0].kind, tp::ParamKind::aggregate);
  EXPECT_EQ((*params)[0].bytes, 32u);
  EXPECT_EQ((*params)[1].kind, tp::ParamKind::aggregate);
  EXPECT_EQ((*params)[1].bytes, 16u);
  std::vector<tp::Binding> bindings(2);
  for (unsigned char k = 0; k < 32; ++k) bindings[0].bytes.push_back(uint8_t(k * 7 + 1));
  for (unsigned char k = 0; k < 16; ++k) bindings[1].bytes.push_back(uint8_t(200 - k));
  ASSERT_TRUE(tp::bind_arguments(*m, "k", *params, bindings).ok());
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  std::vector<const llvm::CallInst*> c = calls(*m->getFunction(tp::kItemName));
  ASSERT_EQ(c.size(), 1u);
  // Each argument reaches a constant global holding the bytes: the byval
  // one as its address, the coerced one through a load of the whole value.
  for (unsigned i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const llvm::Value* v = c[0]->getArgOperand(i);
    if (const auto* load = llvm::dyn_cast<llvm::LoadInst>(v)) {
      EXPECT_EQ(i, 1u);
      v = load->getPointerOperand();
    }
    const auto* g = llvm::dyn_cast<llvm::GlobalVariable>(v->stripPointerCasts());
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isConstant());
    EXPECT_GE(g->getAlignment(), 16u);
    const auto* data = llvm::dyn_cast<llvm::ConstantDataArray>(g->getInitializer());
    ASSERT_NE(data, nullptr);
    const llvm::StringRef raw = data->getRawDataValues();
    EXPECT_EQ(std::vector<unsigned char>(raw.begin(), raw.end()), bindings[i].bytes);
  }
  // A file of another size is refused with both sizes.
  auto again = parse(ir);
  ASSERT_TRUE(again);
  bindings[1].bytes.pop_back();
  EXPECT_EQ(tp::bind_arguments(*again, "k", *params, bindings).message(),
            "kernel 'k': parameter 'c' (C) is 16 bytes, 15 were bound");
}

// Three kernel-scope __local variables (one reached through a helper, one
// through a constant expression) and two __local parameters: the variables
// at their alignment from 0, the parameters at 128-byte steps after them.
const char kLocals[] = R"(
@k.a = internal global [3 x i8] undef, align 1
@k.b = internal global [4 x float] undef, align 16
@k.c = internal global double undef, align 8
define internal void @helper() {
  store double 2.0, double* @k.c
  ret void
}
define void @k(i8* %t, i8* %u) {
  store i8 1, i8* getelementptr ([3 x i8], [3 x i8]* @k.a, i64 0, i64 2)
  store float 1.0, float* getelementptr ([4 x float], [4 x float]* @k.b, i64 0, i64 1)
  call void @helper()
  store i8 3, i8* %t
  store i8 4, i8* %u
  ret void
}
)";

// Where each store of `f` goes: its offset from the __local block's start,
// or -1 where it is not in the block.
std::vector<int64_t> store_offsets(const llvm::Function& f) {
  std::vector<int64_t> out;
  for (const llvm::BasicBlock& bb : f)
    for (const llvm::Instruction& i : bb)
      if (auto* s = llvm::dyn_cast<llvm::StoreInst>(&i)) {
        llvm::APInt offset(64, 0);
        const llvm::Value* base =
            s->getPointerOperand()->stripAndAccumulateConstantOffsets(f.getParent()->getDataLayout(), offset, true);
        auto* call = llvm::dyn_cast<llvm::CallInst>(base);
        const bool in_block =
            call && call->getCalledFunction() && call->getCalledFunction()->getName() == "texelcall_local_memory";
        out.push_back(in_block ? offset.getSExtValue() : -1);
      }
  return out;
}

TEST_F(Passes, LocalMemoryIsOneBlockOfVariablesThenParameters) {
  auto m = parse(kLocals);
  ASSERT_TRUE(m);
  std::vector<tp::Param> params(2);
  params[0].name = "t", params[1].name = "u";
  params[0].kind = params[1].kind = tp::ParamKind::local;
  std::vector<tp::Binding> bindings(2);
  bindings[0].local_bytes = 10, bindings[1].local_bytes = 5;
  ASSERT_TRUE(tp::bind_arguments(*m, "k", params, bindings).ok());
  const tp::Result<uint64_t> bytes = tp::lay_out_local_memory(*m, "k", params, bindings);
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  EXPECT_EQ(*bytes, 256u + 5u);
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  for (const char* g : {"k.a", "k.b", "k.c"}) EXPECT_EQ(m->getGlobalVariable(g, true), nullptr) << g;
  EXPECT_EQ(store_offsets(*m->getFunction("k")), (std::vector<int64_t>{2, 16 + 4, -1, -1}));
  EXPECT_EQ(store_offsets(*m->getFunction("helper")), (std::vector<int64_t>{32}));
  // The item hands the parameters their places.
  std::vector<const llvm::CallInst*> c = calls(*m->getFunction(tp::kItemName));
  ASSERT_EQ(callee(c.back()), "k");
  for (unsigned i = 0; i < 2; ++i) {
    llvm::APInt offset(64, 0);
    auto* base = llvm::dyn_cast<llvm::CallInst>(
        c.back()->getArgOperand(i)->stripAndAccumulateConstantOffsets(m->getDataLayout(), offset, true));
    ASSERT_NE(base, nullptr) << i;
    EXPECT_EQ(callee(base), "texelcall_local_memory");
    EXPECT_EQ(offset.getZExtValue(), 128u * (i + 1)) << i;
  }
  // Its declaration lets LLVM merge the calls: it reads and writes nothing.
  EXPECT_TRUE(m->getFunction("texelcall_local_memory")->doesNotAccessMemory());
}

TEST_F(Passes, LocalMemoryRefusesNoSizeAndMoreThanAWorkGroupHas) {
  std::vector<tp::Param> params(2);
  params[0].name = "t", params[1].name = "u";
  params[0].kind = params[1].kind = tp::ParamKind::local;
  const struct {
    uint64_t t, u;
    const char* message;
  } kCases[] = {
      {0, 5, "kernel 'k': parameter 't' is __local memory and needs its size in bytes"},
      {tp::kMaxLocalMemory - 256, 128, ""},  // t at 128, u at 65408: the block is full to the byte
      {tp::kMaxLocalMemory - 256, 129, "kernel 'k' needs 65537 bytes of __local memory, more than the 65536"},
      {1, uint64_t(1) << 62, "kernel 'k' needs "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    auto m = parse(kLocals);
    ASSERT_TRUE(m);
    std::vector<tp::Binding> bindings(2);
    bindings[0].local_bytes = c.t, bindings[1].local_bytes = c.u;
    ASSERT_TRUE(tp::bind_arguments(*m, "k", params, bindings).ok());
    const tp::Result<uint64_t> bytes = tp::lay_out_local_memory(*m, "k", params, bindings);
    if (*c.message == 0) {
      ASSERT_TRUE(bytes.ok()) << bytes.message();
      EXPECT_EQ(*bytes, tp::kMaxLocalMemory);
    } else {
      ASSERT_FALSE(bytes.ok());
      EXPECT_EQ(bytes.message().rfind(c.message, 0), 0u) << bytes.message();
    }
  }
}

TEST_F(Passes, KernelsWithoutLocalMemoryAreLeftAsTheyWere) {
  auto m = parse("define void @k(i32* %p) {\n  store i32 1, i32* %p\n  ret void\n}\n");
  ASSERT_TRUE(m);
  std::vector<tp::Param> params(1);
  params[0].kind = tp::ParamKind::buffer;
  std::vector<tp::Binding> bindings(1);
  ASSERT_TRUE(tp::bind_arguments(*m, "k", params, bindings).ok());
  const std::string before = text(*m);
  const tp::Result<uint64_t> bytes = tp::lay_out_local_memory(*m, "k", params, bindings);
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  EXPECT_EQ(*bytes, 0u);
  EXPECT_EQ(text(*m), before);
}

// The work-group sizes of a 2D range of 100 x 64 in 16 x 16 groups: the
// enqueued size and the group counts everywhere, the local size only along
// y, which 16 divides; beyond the used dimensions, 1; a dimension not known
// until the kernel runs is left a call.
TEST_F(Passes, WorkGroupSizesBecomeConstantsWhereTheyAreTheSameForEveryGroup) {
  auto m = parse(R"(
declare i64 @_Z14get_local_sizej(i32)
declare i64 @_Z23get_enqueued_local_sizej(i32)
declare i64 @_Z14get_num_groupsj(i32)
declare void @sink(i64)
define void @k(i32 %d) {
  %a = call i64 @_Z14get_local_sizej(i32 0)
  call void @sink(i64 %a)
  %b = call i64 @_Z14get_local_sizej(i32 1)
  call void @sink(i64 %b)
  %c = call i64 @_Z14get_local_sizej(i32 2)
  call void @sink(i64 %c)
  %e = call i64 @_Z23get_enqueued_local_sizej(i32 0)
  call void @sink(i64 %e)
  %f = call i64 @_Z14get_num_groupsj(i32 0)
  call void @sink(i64 %f)
  %g = call i64 @_Z14get_num_groupsj(i32 1)
  call void @sink(i64 %g)
  %h = call i64 @_Z14get_local_sizej(i32 %d)
  call void @sink(i64 %h)
  ret void
}
)");
  ASSERT_TRUE(m);
  const uint64_t global[3] = {100, 64, 1}, local[3] = {16, 16, 0};
  EXPECT_EQ(tp::fold_work_group_sizes(*m, global, local, 2), 5u);
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  std::vector<std::string> sunk;
  for (const llvm::CallInst* c : calls(*m->getFunction("k")))
    if (callee(c) == "sink") {
      auto* v = llvm::dyn_cast<llvm::ConstantInt>(c->getArgOperand(0));
      sunk.push_back(v ? std::to_string(v->getZExtValue()) : callee(llvm::cast<llvm::CallInst>(c->getArgOperand(0))));
    }
  EXPECT_EQ(sunk, (std::vector<std::string>{"_Z14get_local_sizej", "16", "1", "16", "7", "4", "_Z14get_local_sizej"}));
}

// Every call of a barrier or work-group function is marked not to be
// copied; other calls are not.
TEST_F(Passes, BarrierCallsAreNotToBeCopied) {
  auto m = parse(R"(
declare void @_Z7barrierj(i32) convergent
declare i32 @_Z21work_group_reduce_addi(i32) convergent
declare void @other(i32)
define void @k(i32 %v) {
  call void @_Z7barrierj(i32 1)
  %s = call i32 @_Z21work_group_reduce_addi(i32 %v)
  call void @_Z7barrierj(i32 2)
  call void @other(i32 %s)
  ret void
}
)");
  ASSERT_TRUE(m);
  EXPECT_EQ(tp::keep_barrier_calls_single(*m), 3u);
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  for (const llvm::CallInst* c : calls(*m->getFunction("k"))) {
    SCOPED_TRACE(callee(c));
    EXPECT_EQ(c->cannotDuplicate(), callee(c) != "other");
  }
}

// The region form: the item of a kernel with a barrier in a loop becomes
// the region function (it returns the barrier it stopped at) and the entry
// loops over the work-items; the value carried round the loop and the
// private array read after the barrier get the work-group's storage, the
// local id is recomputed. A barrier in another function, or more storage
// than the limit, is refused, the first leaving the module as it was.
TEST_F(Passes, BarriersSplitTheItemIntoRegionsOfTheWorkGroupFunction) {
  const std::string kernel = R"(
@out = global [64 x i64] zeroinitializer
declare void @_Z7barrierj(i32) convergent
declare i64 @_Z12get_local_idj(i32)
declare i64 @_Z13get_global_idj(i32)
define void @__texelcall_work_item(i8* %ctx) {
  %x = call i64 @_Z13get_global_idj(i32 0)
  call void @__texelcall_item(i64 %x, i64 0, i64 0)
  ret void
}
define void @__texelcall_item(i64 %x, i64 %y, i64 %z) {
entry:
  %a = alloca [4 x i64], align 16
  %l = call i64 @_Z12get_local_idj(i32 0)
  %slot = getelementptr [4 x i64], [4 x i64]* %a, i64 0, i64 %z
  store i64 %l, i64* %slot
  br label %loop
loop:
  %i = phi i32 [ 0, %entry ], [ %i1, %loop ]
  %acc = phi i64 [ %l, %entry ], [ %acc1, %loop ]
  call void @_Z7barrierj(i32 1)
  %old = load i64, i64* %slot
  %acc1 = add i64 %acc, %old
  %i1 = add i32 %i, 1
  %again = icmp ult i32 %i1, 4
  br i1 %again, label %loop, label %done
done:
  %to = getelementptr [64 x i64], [64 x i64]* @out, i64 0, i64 %l
  store i64 %acc1, i64* %to
  ret void
}
)";
  auto m = parse(kernel);
  ASSERT_TRUE(m);
  const tp::Result<uint64_t> split = tp::split_into_regions(*m, 64, 100);
  ASSERT_TRUE(split.ok()) << split.message();
  EXPECT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  const llvm::Function* item = m->getFunction(tp::kItemName);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->getReturnType()->isIntegerTy(32));
  EXPECT_TRUE(item->hasFnAttribute(llvm::Attribute::AlwaysInline));
  for (const llvm::CallInst* c : calls(*item)) EXPECT_NE(callee(c), "_Z12get_local_idj");  // the loops' ids
  std::vector<std::string> called;
  for (const llvm::CallInst* c : calls(*m->getFunction(tp::kEntryName))) called.push_back(callee(c));
  // Region 0 from the start, region 1 from the barrier, and the report.
  EXPECT_EQ(std::count(called.begin(), called.end(), tp::kItemName), 2);
  EXPECT_EQ(std::count(called.begin(), called.end(), "texelcall_work_group_diverged"), 1);
  EXPECT_EQ(m->getFunction("_Z7barrierj")->getNumUses(), 0u);
  // The work-group's block: the 100 bytes of __local memory, then at 128
  // the storage, for each of the 64 work-items: the array (32 bytes), the
  // loop's value and counter (8 and 4) and the pointer into the array (8);
  // then where each work-item stopped (4).
  EXPECT_EQ(*split, 128u + 64 * (32 + 8 + 4 + 8) + 64 * 4);

  auto large = parse(kernel);
  ASSERT_TRUE(large);
  const tp::Result<uint64_t> refused = tp::split_into_regions(*large, 32768, 0);  // 1.6 MiB
  EXPECT_EQ(refused.message().rfind("kept as fibers: 52 bytes per work-item", 0), 0u) << refused.message();
  EXPECT_EQ(large->getFunction("_Z7barrierj")->getNumUses(), 1u);

  std::string helper = kernel;
  helper.replace(helper.find("  call void @_Z7barrierj(i32 1)\n"), 31, "  call void @wait()\n");
  helper += "define internal void @wait() {\n  call void @_Z7barrierj(i32 1)\n  ret void\n}\n";
  auto elsewhere = parse(helper);
  ASSERT_TRUE(elsewhere);
  const std::string before = text(*elsewhere);
  const tp::Result<uint64_t> outside = tp::split_into_regions(*elsewhere, 64, 0);
  EXPECT_EQ(outside.message(), "kept as fibers: _Z7barrierj is reached from outside the kernel's work-item");
  EXPECT_EQ(text(*elsewhere), before);
}

}  // namespace

// SLEEF's value functions and the header's const built-ins that nothing
// defines are marked; pointer-taking ones, the header's others, work-item
// functions (const as the header declares them) and definitions are left.
// The optimiser then hoists an invariant call out of a loop and merges it
// with its twin, but never folds a constant call: LLVM knows none of these
// names as C library functions.
TEST_F(Passes, PureCallsAreMarkedHoistedAndNeverFolded) {
  auto m = parse(R"(
declare float @Sleef_cosf_u10(float)
declare <8 x float> @Sleef_sinf8_u10avx2(<8 x float>)
declare void @Sleef_sincosf_u10(float, float*)
declare float @_Z3tanf(float) readnone nounwind
declare float @_Z4fabsf(float)
declare i64 @_Z13get_global_idj(i32) readnone nounwind
define float @_Z3cosf(float %x) {
  %r = call float @Sleef_cosf_u10(float %x)
  ret float %r
}
define void @k(float* %out, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %next, %loop ]
  %c = call float @_Z3cosf(float 0x3FE6666660000000)
  %t = call float @_Z3tanf(float 0x3FE6666660000000)
  %again = call float @_Z3cosf(float 0x3FE6666660000000)
  %s = fadd float %c, %t
  %s2 = fadd float %s, %again
  %p = getelementptr float, float* %out, i64 %i
  store float %s2, float* %p
  %next = add i64 %i, 1
  %more = icmp ult i64 %next, %n
  br i1 %more, label %loop, label %done
done:
  ret void
}
define void @guarded(float* %out, i64 %n, i64 %w) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %next, %latch ]
  %inside = icmp ult i64 %i, %w
  br i1 %inside, label %body, label %latch
body:
  %c = call float @Sleef_cosf_u10(float 0x3FE6666660000000)
  %p = getelementptr float, float* %out, i64 %i
  store float %c, float* %p
  br label %latch
latch:
  %next = add i64 %i, 1
  %more = icmp ult i64 %next, %n
  br i1 %more, label %loop, label %done
done:
  ret void
}
)");
  ASSERT_TRUE(m);
  EXPECT_EQ(tp::mark_pure_calls(*m), 3u);
  for (const char* name : {"Sleef_cosf_u10", "Sleef_sinf8_u10avx2", "_Z3tanf"}) {
    const llvm::Function* f = m->getFunction(name);
    EXPECT_TRUE(f->doesNotAccessMemory() && f->doesNotThrow() && f->willReturn()) << name;
  }
  // SLEEF's are total: speculatable, so that a call behind a bounds test is hoisted too.
  EXPECT_TRUE(m->getFunction("Sleef_cosf_u10")->isSpeculatable());
  EXPECT_FALSE(m->getFunction("_Z3tanf")->isSpeculatable());
  for (const char* name : {"Sleef_sincosf_u10", "_Z4fabsf", "_Z13get_global_idj", "_Z3cosf"})
    EXPECT_FALSE(m->getFunction(name)->willReturn()) << name;
  EXPECT_EQ(tp::mark_pure_calls(*m), 0u);  // once marked, left alone

  llvm::TargetLibraryInfoImpl tli{llvm::Triple("x86_64-pc-linux-gnu")};
  llvm::LibFunc lib;
  for (const char* name : {"_Z3cosf", "_Z3tanf", "Sleef_cosf_u10"}) EXPECT_FALSE(tli.getLibFunc(name, lib)) << name;

  tp::optimise(*m, nullptr);
  ASSERT_FALSE(llvm::verifyModule(*m, &llvm::errs()));
  const llvm::Function& k = *m->getFunction("k");
  unsigned cos_calls = 0, tan_calls = 0;
  for (const llvm::BasicBlock& bb : k)
    for (const llvm::Instruction& i : bb)
      if (auto* c = llvm::dyn_cast<llvm::CallInst>(&i)) {
        EXPECT_EQ(&bb, &k.getEntryBlock()) << "a call left in the loop: " << text(*m);
        cos_calls += callee(c) == "Sleef_cosf_u10";
        tan_calls += callee(c) == "_Z3tanf";
      }
  EXPECT_EQ(cos_calls, 1u) << text(*m);  // inlined, merged, not folded
  EXPECT_EQ(tan_calls, 1u) << text(*m);
  const llvm::Function& g = *m->getFunction("guarded");
  for (const llvm::BasicBlock& bb : g)
    for (const llvm::Instruction& i : bb)
      if (llvm::isa<llvm::CallInst>(&i)) {
        EXPECT_EQ(&bb, &g.getEntryBlock()) << "a guarded call left in the loop: " << text(*m);
      }
}
