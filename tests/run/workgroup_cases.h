// Kernels that work as work-groups (a __local tile behind a barrier, a
// reduction with barriers in its loop, the OpenCL C 2.0 work-group scans, a
// histogram with __local atomics, then global ones),
// their inputs, and what each must give by formula; run through texelcall-run
// and (workgroup_pocl.h) through PoCL's CPU device. The tests and the
// benchmark share them.
#ifndef TEXELCALL_TESTS_RUN_WORKGROUP_CASES_H
#define TEXELCALL_TESTS_RUN_WORKGROUP_CASES_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace workgroup_cases {

// One parameter's value: an input buffer of words, an output buffer of
// `bytes` zero bytes, `bytes` of __local memory, or a uint.
struct Arg {
  enum Kind { in, out, local, scalar } kind;
  std::vector<uint32_t> words;
  uint64_t bytes = 0;
  uint32_t value = 0;
};

struct Case {
  std::string name, kernel, source;
  std::vector<Arg> args;
  std::vector<size_t> global, local;
  std::vector<uint32_t> want;  // the first output buffer's words, by formula

  // texelcall-run's arguments: the kernel and its inputs are written into
  // `dir`, the outputs go to dir/out<k>.bin.
  std::string command(const std::string& dir) const {
    const std::string file = dir + "/" + kernel + ".cl";
    std::ofstream(file, std::ios::binary) << source;
    std::string cmd = file;
    int in = 0, out = 0;
    for (const Arg& a : args) switch (a.kind) {
        case Arg::in: {
          const std::string path = dir + "/" + kernel + "-in" + std::to_string(in++) + ".bin";
          std::ofstream(path, std::ios::binary)
              .write(reinterpret_cast<const char*>(a.words.data()), std::streamsize(a.words.size() * 4));
          cmd += " --buffer " + path;
          break;
        }
        case Arg::out: cmd += " --out-buffer " + output(dir, out++) + ":" + std::to_string(a.bytes); break;
        case Arg::local: cmd += " --local-mem " + std::to_string(a.bytes); break;
        case Arg::scalar: cmd += " --arg " + std::to_string(a.value); break;
      }
    auto dims = [](const std::vector<size_t>& v) {
      std::string s;
      for (size_t d : v) s += (s.empty() ? "" : "x") + std::to_string(d);
      return s;
    };
    return cmd + " --global " + dims(global) + (local.empty() ? "" : " --local " + dims(local));
  }
  static std::string output(const std::string& dir, int k) { return dir + "/out" + std::to_string(k) + ".bin"; }
};

// Reproducible inputs: n words below `bound`.
inline std::vector<uint32_t> words(size_t n, uint32_t bound, uint32_t seed) {
  std::vector<uint32_t> w(n);
  uint64_t s = seed * 2654435761u + 1;
  for (uint32_t& v : w) {
    s = s * 6364136223846793005u + 1442695040888963407u;
    v = uint32_t(s >> 33) % bound;
  }
  return w;
}

inline uint32_t float_bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
inline float bits_float(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// A 3x3 weighted sum of a w x h picture of uints, its edges clamped: each
// work-group loads its tile and a one-pixel border into __local memory
// (work-items load several pixels each), waits, and sums from the tile. The
// last work-groups of a range the local size does not divide are smaller.
inline Case tiled_convolution(uint32_t w, uint32_t h, size_t lx, size_t ly) {
  Case c;
  c.name = "convolution " + std::to_string(w) + "x" + std::to_string(h) + " in " + std::to_string(lx) + "x" +
           std::to_string(ly);
  c.kernel = "convolve";
  c.source = R"(#define T 18
__kernel void convolve(__global const uint* src, __global uint* dst, uint w, uint h) {
  __local uint tile[T * T];
  const int lx = get_local_id(0), ly = get_local_id(1);
  const int nx = get_local_size(0), ny = get_local_size(1);
  const int ox = get_group_id(0) * get_enqueued_local_size(0) - 1;
  const int oy = get_group_id(1) * get_enqueued_local_size(1) - 1;
  for (int y = ly; y < ny + 2; y += ny)
    for (int x = lx; x < nx + 2; x += nx)
      tile[y * T + x] = src[clamp(oy + y, 0, (int)h - 1) * w + clamp(ox + x, 0, (int)w - 1)];
  barrier(CLK_LOCAL_MEM_FENCE);
  uint s = 0;
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) s += tile[(ly + dy) * T + lx + dx] * (uint)(1 + dx + 3 * dy);
  dst[get_global_id(1) * w + get_global_id(0)] = s;
}
)";
  const std::vector<uint32_t> src = words(size_t(w) * h, 1u << 24, w * 31 + h);
  c.args = {{Arg::in, src}, {Arg::out, {}, uint64_t(w) * h * 4}, {Arg::scalar, {}, 0, w}, {Arg::scalar, {}, 0, h}};
  c.global = {w, h};
  c.local = {lx, ly};
  c.want.resize(size_t(w) * h);
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) {
      uint32_t s = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
          s += src[size_t(std::clamp(y + dy - 1, 0, int(h) - 1)) * w + size_t(std::clamp(x + dx - 1, 0, int(w) - 1))] *
               uint32_t(1 + dx + 3 * dy);
      c.want[size_t(y) * w + x] = s;
    }
  return c;
}

// Float sums of each work-group's values through a __local parameter, the
// halves added in a loop with a barrier in every round: the order of the
// additions is the tree's, so the bits are too. With --local the loop's
// rounds are known and LLVM unrolls it, copying barrier calls into the
// branches around them: the launcher must still see one barrier each.
inline Case reduction(uint32_t groups, uint32_t local) {
  Case c;
  c.name = "reduction of " + std::to_string(groups) + " groups of " + std::to_string(local);
  c.kernel = "reduce";
  c.source = R"(__kernel void reduce(__global const float* src, __global float* sums, __local float* part) {
  const size_t l = get_local_id(0);
  part[l] = src[get_global_id(0)];
  barrier(CLK_LOCAL_MEM_FENCE);
  for (size_t s = get_local_size(0) / 2; s > 0; s /= 2) {
    if (l < s) part[l] += part[l + s];
    barrier(CLK_LOCAL_MEM_FENCE);
  }
  if (l == 0) sums[get_group_id(0)] = part[0];
}
)";
  std::vector<uint32_t> src = words(size_t(groups) * local, 2000001, groups + local);
  for (uint32_t& v : src) v = float_bits((float(v) - 1000000.0f) * 0.001f);
  c.args = {{Arg::in, src}, {Arg::out, {}, uint64_t(groups) * 4}, {Arg::local, {}, uint64_t(local) * 4}};
  c.global = {size_t(groups) * local};
  c.local = {local};
  for (uint32_t g = 0; g < groups; ++g) {
    std::vector<float> part(local);
    for (uint32_t l = 0; l < local; ++l) part[l] = bits_float(src[size_t(g) * local + l]);
    for (uint32_t s = local / 2; s > 0; s /= 2)
      for (uint32_t l = 0; l < s; ++l) part[l] += part[l + s];
    c.want.push_back(float_bits(part[0]));
  }
  return c;
}

// The work-group functions: per work-item its inclusive sum, its exclusive
// maximum, the work-group's minimum and its first work-item's value; the
// last work-group smaller.
inline Case scan(uint32_t n, uint32_t local) {
  Case c;
  c.name = "scan of " + std::to_string(n) + " in groups of " + std::to_string(local);
  c.kernel = "scan";
  c.source = R"(__kernel void scan(__global const int* src, __global int* out) {
  const size_t i = get_global_id(0);
  const int v = src[i];
  out[4 * i] = work_group_scan_inclusive_add(v);
  out[4 * i + 1] = work_group_scan_exclusive_max(v);
  out[4 * i + 2] = work_group_reduce_min(v);
  out[4 * i + 3] = work_group_broadcast(v, 0);
}
)";
  std::vector<uint32_t> src = words(n, 2000001, n + local);
  for (uint32_t& v : src) v = uint32_t(int32_t(v) - 1000000);
  c.args = {{Arg::in, src}, {Arg::out, {}, uint64_t(n) * 16}};
  c.global = {n};
  c.local = {local};
  for (uint32_t first = 0; first < n; first += local) {
    const uint32_t end = std::min(n, first + local);
    int32_t sum = 0, max = INT_MIN, min = INT_MAX;
    for (uint32_t i = first; i < end; ++i) min = std::min(min, int32_t(src[i]));
    for (uint32_t i = first; i < end; ++i) {
      const int32_t v = int32_t(src[i]);
      sum = int32_t(uint32_t(sum) + uint32_t(v));
      c.want.insert(c.want.end(), {uint32_t(sum), uint32_t(max), uint32_t(min), src[first]});
      max = std::max(max, v);
    }
  }
  return c;
}

// A histogram of the low bytes of n words into 256 bins: each work-group
// counts into __local bins with atomic_inc, waits, and adds them to the
// global bins with atomic_add; the work-items stride through the words by the
// range's size.
inline Case histogram(uint32_t n, uint32_t items, uint32_t local) {
  Case c;
  c.name =
      "histogram of " + std::to_string(n) + " by " + std::to_string(items) + " in groups of " + std::to_string(local);
  c.kernel = "histogram";
  c.source = R"(__kernel void histogram(__global const uint* src, __global uint* bins, uint n) {
  __local uint counts[256];
  const size_t l = get_local_id(0), size = get_local_size(0);
  for (size_t b = l; b < 256; b += size) counts[b] = 0;
  barrier(CLK_LOCAL_MEM_FENCE);
  for (size_t i = get_global_id(0); i < n; i += get_global_size(0)) atomic_inc(&counts[src[i] & 255]);
  barrier(CLK_LOCAL_MEM_FENCE);
  for (size_t b = l; b < 256; b += size) atomic_add(&bins[b], counts[b]);
}
)";
  // Skewed: a quarter of the words in one bin, so that work-items collide.
  std::vector<uint32_t> src = words(n, UINT32_MAX, n + items);
  for (size_t i = 0; i < src.size(); i += 4) src[i] = 0x1234507;
  c.args = {{Arg::in, src}, {Arg::out, {}, 256 * 4}, {Arg::scalar, {}, 0, n}};
  c.global = {items};
  c.local = {local};
  c.want.assign(256, 0);
  for (uint32_t v : src) ++c.want[v & 255];
  return c;
}

// Barriers in branches that whole work-groups take: even groups pass a
// work_group_barrier and read their values reversed, odd ones a barrier with
// both fences and read them rotated by one; n items, the last group smaller
// where `local` does not divide n.
inline Case branches(uint32_t n, uint32_t local) {
  Case c;
  c.name = "branches of " + std::to_string(n) + " in groups of " + std::to_string(local);
  c.kernel = "branches";
  c.source = R"(__kernel void branches(__global const uint* src, __global uint* out) {
  __local uint t[256];
  const size_t l = get_local_id(0), n = get_local_size(0), i = get_global_id(0);
  t[l] = src[i];
  if (get_group_id(0) % 2 == 0) {
    work_group_barrier(CLK_LOCAL_MEM_FENCE, memory_scope_work_group);
    out[i] = t[n - 1 - l];
  } else {
    barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);
    out[i] = t[(l + 1) % n];
  }
}
)";
  const std::vector<uint32_t> src = words(n, UINT32_MAX, n * 3 + local);
  c.args = {{Arg::in, src}, {Arg::out, {}, uint64_t(n) * 4}};
  c.global = {n};
  c.local = {local};
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t first = i / local * local, size = std::min(local, n - first), l = i - first;
    c.want.push_back(src[first + ((i / local) % 2 == 0 ? size - 1 - l : (l + 1) % size)]);
  }
  return c;
}

// A plain copy of a w x h picture of uints, without barriers or __local
// memory: what a launch costs.
inline Case copy(uint32_t w, uint32_t h) {
  Case c;
  c.name = "copy " + std::to_string(w) + "x" + std::to_string(h);
  c.kernel = "copy";
  c.source = R"(__kernel void copy(__global const uint* src, __global uint* dst) {
  const size_t i = get_global_id(1) * get_global_size(0) + get_global_id(0);
  dst[i] = src[i];
}
)";
  c.want = words(size_t(w) * h, 1u << 31, w + h);
  c.args = {{Arg::in, c.want}, {Arg::out, {}, uint64_t(w) * h * 4}};
  c.global = {w, h};
  return c;
}

// The cases the tests run: work-groups of 16x16 and 8x8, uniform and with
// smaller last groups at the picture's right and bottom edges.
inline std::vector<Case> cases() {
  return {tiled_convolution(64, 48, 16, 16),
          tiled_convolution(45, 37, 16, 16),
          tiled_convolution(45, 37, 8, 8),
          tiled_convolution(7, 5, 8, 8),
          reduction(40, 64),
          reduction(3, 256),
          scan(1000, 64),
          scan(256, 256)};
}

}  // namespace workgroup_cases

#endif
