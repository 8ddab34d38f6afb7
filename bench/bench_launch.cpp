// The launcher's overhead: a launch of one empty work-item, an empty
// work-item function and a copy over 256 x 256 work-items (local 16 x 16),
// at one thread and at every hardware thread (Arg 0); and, with barriers,
// the cost of running work-items as fibers and of each barrier.
//
//   bench_launch --benchmark_filter=Copy --benchmark_repetitions=5
//
// The items call get_global_id as a compiled kernel does (into the
// archive). Times are wall-clock: every thread of the pool counts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "texelcall/launch.h"

namespace {

constexpr size_t kSide = 256;

struct Copy {
  const uint32_t* src;
  uint32_t* dst;
};

void empty_item(void*) {}

void copy_item(void* ctx) {
  const Copy* c = static_cast<const Copy*>(ctx);
  const size_t i = get_global_id(1) * kSide + get_global_id(0);
  c->dst[i] = c->src[i];
}

texelcall_ndrange square() { return texelcall_ndrange{2, {0, 0, 0}, {kSide, kSide, 1}, {16, 16, 1}}; }

void BM_LaunchOneItem(benchmark::State& state) {
  texelcall_ndrange range = texelcall::ndrange(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(texelcall_launch(&range, empty_item, nullptr, unsigned(state.range(0))));
}
BENCHMARK(BM_LaunchOneItem)->Arg(1)->Arg(0)->UseRealTime();

void BM_LaunchEmpty256x256(benchmark::State& state) {
  texelcall_ndrange range = square();
  for (auto _ : state)
    benchmark::DoNotOptimize(texelcall_launch(&range, empty_item, nullptr, unsigned(state.range(0))));
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_LaunchEmpty256x256)->Arg(1)->Arg(0)->UseRealTime();

void BM_LaunchCopy256x256(benchmark::State& state) {
  std::vector<uint32_t> src(kSide * kSide, 7), dst(kSide * kSide);
  Copy c{src.data(), dst.data()};
  texelcall_ndrange range = square();
  for (auto _ : state) benchmark::DoNotOptimize(texelcall_launch(&range, copy_item, &c, unsigned(state.range(0))));
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_LaunchCopy256x256)->Arg(1)->Arg(0)->UseRealTime();

#ifdef TEXELCALL_LAUNCH_BARRIERS
// The copy with the barrier flag: every work-item a fiber of its own.
void BM_FibersCopy256x256(benchmark::State& state) {
  std::vector<uint32_t> src(kSide * kSide, 7), dst(kSide * kSide);
  Copy c{src.data(), dst.data()};
  texelcall_ndrange range = square();
  texelcall_launch_options options{unsigned(state.range(0)), TEXELCALL_LAUNCH_BARRIERS, 0, 0};
  for (auto _ : state) benchmark::DoNotOptimize(texelcall_launch_with(&range, copy_item, &c, &options));
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_FibersCopy256x256)->Arg(1)->Arg(0)->UseRealTime();

// 16 barriers per work-item, work-groups of 256: items_per_second counts
// work-item barriers, so its inverse is the cost of one (with a sixteenth
// of a fiber's start and end).
constexpr int kBarriers = 16;
void barriers_item(void*) {
  for (int i = 0; i < kBarriers; ++i) barrier(0);
}
void BM_Barriers256x256(benchmark::State& state) {
  texelcall_ndrange range = square();
  texelcall_launch_options options{unsigned(state.range(0)), TEXELCALL_LAUNCH_BARRIERS, 0, 0};
  for (auto _ : state) benchmark::DoNotOptimize(texelcall_launch_with(&range, barriers_item, nullptr, &options));
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide * kBarriers);
}
BENCHMARK(BM_Barriers256x256)->Arg(1)->Arg(0)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
