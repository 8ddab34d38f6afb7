// Any number of threads may call any functions at once: several threads
// sample the same images with every family (decoders, translators, nearest
// and linear readers, the vectorised reads and the guarded gather) while
// they write disjoint pixels of every format (adjacent single-byte pixels of
// R_UNORM_INT8 and A_UNORM_INT8 among them, and through the vectorised
// writers). Afterwards every read must have matched the single-threaded
// result and every pixel must hold exactly what its writer wrote. The tsan
// preset runs this under ThreadSanitizer, which also reports any access of
// one thread that conflicts with another's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "format_registry.h"
#include "image.h"
#include "texelcall/texelcall.h"

using namespace tc_test;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;

uint64_t digest(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}
template <class V>
uint64_t digest_of(const V& v, uint64_t h = 1469598103934665603ull) {
  return digest(&v, sizeof v, h);
}

// Every format's entry points (format_registry.h); the nine with vectorised
// reads and writes.
const std::vector<Format>& kFormats = formats();
const std::vector<const Format*> kSoa = [] {
  std::vector<const Format*> v;
  for (const Format& f : formats())
    if (f.soa) v.push_back(&f);
  return v;
}();

// A 64-byte aligned block of random bytes that outlives the test.
struct Block {
  explicit Block(size_t n, uint32_t seed) : bytes(n) {
    p = static_cast<uint8_t*>(std::aligned_alloc(64, (n + 63) / 64 * 64));
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(rng());
  }
  ~Block() { std::free(p); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* p;
  size_t bytes;
};

// A read-only image of one format: data and a descriptor for it.
struct Image {
  Image(const Format& f, int dims, int w, int h, int d, uint32_t seed)
      : row((unsigned(f.pixel_bytes()) * unsigned(w) + 15) / 16 * 16),
        block(size_t(row) * unsigned(h) * unsigned(d), seed),
        desc(make_descriptor(dims, w, h, d, unsigned(f.pixel_bytes()), row, row * unsigned(h))) {
    desc.pixels = block.p;
  }
  unsigned row;
  Block block;
  alignas(16) ImageDescriptor desc;
};

// One operation and the digest of its result, computed single-threaded.
struct Op {
  std::function<uint64_t()> run;
  uint64_t expected;
};

using Translate = int4 (*)(float4, const ImageDescriptor*);
using Corners = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
#define TC_TRANSLATOR_FNS(A, N)                                                                    \
  {&trans_coord_float_##A##_##N##_NEAREST, &trans_coord_float_float_##A##_##N##_NEAREST,            \
   &trans_coord_float_float_##A##_##N##_LINEAR},
struct TranslatorFns {
  Translate nearest;
  Corners corners_nearest, corners_linear;
};
const TranslatorFns kTranslators[] = {TEXELCALL_TRANSLATORS(TC_TRANSLATOR_FNS)};
#undef TC_TRANSLATOR_FNS

template <class I, class U>
using SoaReadFn = void (*)(I, I, const ImageDescriptor*, const void*, U*, U*, U*, U*);

template <int N, class I, class U>
uint64_t soa_digest(SoaReadFn<I, U> fn, I x, I y, const Image& img) {
  alignas(64) U r, g, b, a;
  fn(x, y, &img.desc, img.block.p, &r, &g, &b, &a);
  return digest_of(a, digest_of(b, digest_of(g, digest_of(r))));
}

template <int N, class I = typename SoaFns<N>::I, class U = typename SoaFns<N>::U>
void add_soa_ops(std::vector<Op>& ops, const SoaFns<N>& fns, const Image& img, std::mt19937& rng) {
  const int w = img.desc.extent[0], h = img.desc.extent[1];
  for (int kind = 0; kind < 2; ++kind) {  // CLAMP, NO_CLAMP
    for (int rep = 0; rep < 3; ++rep) {
      I x, y;
      for (int i = 0; i < N; ++i) {
        // CLAMP reads get coordinates a little outside as well.
        x[i] = kind == 0 ? int(rng() % unsigned(w + 4)) - 2 : int(rng() % unsigned(w));
        y[i] = kind == 0 ? int(rng() % unsigned(h + 4)) - 2 : int(rng() % unsigned(h));
      }
      const SoaReadFn<I, U> fn = kind == 0 ? fns.clamp : fns.no_clamp;
      ops.push_back({[fn, x, y, &img] { return soa_digest<N, I, U>(fn, x, y, img); }, 0});
    }
  }
}

template <int N, class I, class U, class Gather>
void add_gather_ops(std::vector<Op>& ops, Gather gather, const Image& img, std::mt19937& rng) {
  for (int rep = 0; rep < 4; ++rep) {
    I mask;
    unsigned char* p[N];
    for (int i = 0; i < N; ++i) {
      const bool taken = rep == 0 || (rep != 1 && (rng() & 1));
      mask[i] = taken ? int(0x80000000u | rng()) : int(rng() & 0x7FFFFFFF);
      // Lanes not taken carry an address that must never be read.
      p[i] = taken ? img.block.p + 4 * (rng() % (img.block.bytes / 4)) : reinterpret_cast<unsigned char*>(uintptr_t(8));
    }
    ops.push_back({[gather, mask, p] {
                     alignas(64) U r, g, b, a;
                     gather(mask, p, &r, &g, &b, &a);
                     return digest_of(a, digest_of(b, digest_of(g, digest_of(r))));
                   },
                   0});
  }
}

void soa4_gather(int4 m, unsigned char* const* p, uint4* r, uint4* g, uint4* b, uint4* a) {
  soa4_load_pixel_RGBA_UNSIGNED_INT8_oob(m, p[0], p[1], p[2], p[3], r, g, b, a);
}
void soa8_gather(int8 m, unsigned char* const* p, uint8* r, uint8* g, uint8* b, uint8* a) {
  soa8_load_pixel_RGBA_UNSIGNED_INT8_oob(m, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], r, g, b, a);
}
void soa16_gather(int16 m, unsigned char* const* p, uint16* r, uint16* g, uint16* b, uint16* a) {
  soa16_load_pixel_RGBA_UNSIGNED_INT8_oob(m, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                                          p[11], p[12], p[13], p[14], p[15], r, g, b, a);
}

// The read-only images and every read operation on them.
struct ReadWorld {
  std::vector<std::unique_ptr<Image>> images;
  std::vector<Op> ops;

  void build() {
    std::mt19937 rng(1234);
    for (const Format& f : kFormats) {
      images.push_back(std::make_unique<Image>(f, 3, 6, 5, 3, rng()));
      const Image& img3 = *images.back();
      images.push_back(std::make_unique<Image>(f, 2, 9, 7, 1, rng()));
      const Image& img2 = *images.back();
      // Decoders: every pixel of the 2D image.
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
          const uint8_t* p = img2.block.p + unsigned(y) * img2.row + unsigned(x) * unsigned(f.pixel_bytes());
          ops.push_back({[&f, p] { return digest_of(f.load(p)); }, 0});
        }
      for (const Image* img : {&img2, &img3}) {
        const ImageDescriptor* d = &img->desc;
        const void* data = img->block.p;
        for (int rep = 0; rep < 6; ++rep) {
          float4 c;
          for (int k = 0; k < 4; ++k) c[k] = float(int(rng() % 400) - 100) / 256.0f * 9.0f;
          if (rep == 5) c[1] = __builtin_nanf("");
          // Nearest: CLAMP behind the NONE translator (border colour outside),
          // NO_CLAMP behind CLAMP_TO_EDGE.
          const Translate none = kTranslators[0].nearest, edge = kTranslators[2].nearest;
          ops.push_back({[&f, none, c, d, data] { return digest_of(f.clamp(none(c, d), d, data)); }, 0});
          ops.push_back({[&f, edge, c, d, data] { return digest_of(f.no_clamp(edge(c, d), d, data)); }, 0});
          const int dim = d->pitch[2] ? 3 : 2;
          if (f.linear) {
            const Corners lnone = kTranslators[0].corners_linear, ledge = kTranslators[2].corners_linear;
            ops.push_back({[&f, lnone, c, d, data, dim] {
                             alignas(16) int4 c0, c1;
                             const float4 fr = lnone(c, d, &c0, &c1);
                             return digest_of(f.linear_read[dim - 1][1](c0, c1, fr, d, data));
                           },
                           0});
            ops.push_back({[&f, ledge, c, d, data, dim] {
                             alignas(16) int4 c0, c1;
                             const float4 fr = ledge(c, d, &c0, &c1);
                             return digest_of(f.linear_read[dim - 1][0](c0, c1, fr, d, data));
                           },
                           0});
          }
        }
      }
      // Translators on their own, every configuration, normalised inputs.
      if (&f == &kFormats[0]) {
        for (const TranslatorFns& t : kTranslators)
          for (int rep = 0; rep < 8; ++rep) {
            float4 c;
            for (int k = 0; k < 4; ++k) c[k] = float(int(rng() % 4096) - 1024) / 2048.0f;
            const ImageDescriptor* d = &img3.desc;
            ops.push_back({[t, c, d] { return digest_of(t.nearest(c, d)); }, 0});
            ops.push_back({[t, c, d] {
                             alignas(16) int4 c0{}, c1{};
                             const float4 fr = t.corners_linear(c, d, &c0, &c1);
                             return digest_of(c1, digest_of(c0, digest_of(fr)));
                           },
                           0});
            ops.push_back({[t, c, d] {
                             alignas(16) int4 c0{}, c1{};
                             const float4 fr = t.corners_nearest(c, d, &c0, &c1);
                             return digest_of(c1, digest_of(c0, digest_of(fr)));
                           },
                           0});
          }
      }
    }
    // Vectorised reads of the nine unsigned formats on 2D images, and the
    // guarded gather.
    for (const Format* s : kSoa) {
      images.push_back(std::make_unique<Image>(*s, 2, 13, 11, 1, rng()));
      const Image& img = *images.back();
      add_soa_ops<4>(ops, s->soa4, img, rng);
      add_soa_ops<8>(ops, s->soa8, img, rng);
      add_soa_ops<16>(ops, s->soa16, img, rng);
      if (s->name() == "RGBA_UNSIGNED_INT8") {
        add_gather_ops<4, int4, uint4>(ops, &soa4_gather, img, rng);
        add_gather_ops<8, int8, uint8>(ops, &soa8_gather, img, rng);
        add_gather_ops<16, int16, uint16>(ops, &soa16_gather, img, rng);
      }
    }
    for (Op& op : ops) op.expected = op.run();
  }
};

// Rows of pixels of every format, pixel i owned by thread i % kThreads
// (so neighbouring pixels, single bytes for the 8-bit one-channel formats,
// belong to different threads); plus rows for the vectorised writers, whose
// lane j of a call writes pixel t + kThreads * j of that row.
constexpr int kPixelsPerRow = 4 * kThreads;
constexpr int kSoaLanes = 16;
constexpr int kSoaPixels = kSoaLanes * kThreads;

void colour_of(int thread, int pixel, int round, uint32_t* lanes) {
  std::mt19937 rng(uint32_t(thread * 7919 + pixel * 104729 + round * 15485863));
  for (int k = 0; k < 4; ++k) {
    const uint32_t r = rng();
    // Integer formats see raw bits; float formats mostly values in range.
    const float f = float(r % 2048) / 1536.0f - 0.1f;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    lanes[k] = (r & 3) ? bits : r;
  }
}

struct WriteWorld {
  std::vector<std::unique_ptr<Block>> rows, expected;
  std::vector<std::unique_ptr<Block>> soa_rows, soa_expected;

  WriteWorld() {
    for (const Format& f : kFormats) {
      rows.push_back(std::make_unique<Block>(size_t(f.pixel_bytes()) * kPixelsPerRow, 99));
      expected.push_back(std::make_unique<Block>(size_t(f.pixel_bytes()) * kPixelsPerRow, 99));
    }
    for (const Format* s : kSoa) {
      const unsigned pb = unsigned(s->pixel_bytes());
      soa_rows.push_back(std::make_unique<Block>(pb * kSoaPixels * 3, 77));
      soa_expected.push_back(std::make_unique<Block>(pb * kSoaPixels * 3, 77));
    }
  }

  // What thread t writes in a round: its pixels of every row.
  void write(int t, int round, bool into_expected) {
    auto& target = into_expected ? expected : rows;
    for (size_t fi = 0; fi < std::size(kFormats); ++fi) {
      const Format& f = kFormats[fi];
      for (int i = t; i < kPixelsPerRow; i += kThreads) {
        Px colour;
        colour_of(t, i, round, colour.v);
        f.write(colour, target[fi]->p + unsigned(i) * unsigned(f.pixel_bytes()));
      }
    }
    auto& soa_target = into_expected ? soa_expected : soa_rows;
    for (size_t si = 0; si < std::size(kSoa); ++si) {
      const unsigned pb = unsigned(kSoa[si]->pixel_bytes());
      uint8_t* base = soa_target[si]->p;
      soa_write(*kSoa[si], t, round, pb, base);
    }
  }

  template <int N, class U, class Fn>
  static void soa_call(Fn fn, int t, int round, unsigned pb, uint8_t* row) {
    U ch[4];
    void* p[N];
    for (int j = 0; j < N; ++j) {
      uint32_t lanes[4];
      colour_of(t, 1000 + j, round, lanes);
      for (int k = 0; k < 4; ++k) ch[k][j] = lanes[k];
      p[j] = row + unsigned(t + kThreads * j) * pb;
    }
    fn(ch, p);
  }

  // Every width's writer of the format, each on its own third of the row.
  static void soa_write(const Format& f, int t, int round, unsigned pb, uint8_t* base) {
    soa_call<4, uint4>([&f](uint4* c, void** p) { f.soa4.write(c[0], c[1], c[2], c[3], p[0], p[1], p[2], p[3]); },
                       t, round, pb, base);
    soa_call<8, uint8>(
        [&f](uint8* c, void** p) {
          f.soa8.write(c[0], c[1], c[2], c[3], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        },
        t, round, pb, base + pb * kSoaPixels);
    soa_call<16, uint16>(
        [&f](uint16* c, void** p) {
          f.soa16.write(c[0], c[1], c[2], c[3], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                        p[11], p[12], p[13], p[14], p[15]);
        },
        t, round, pb, base + 2 * pb * kSoaPixels);
  }
};

TEST(Concurrency, ThreadsReadAndWriteTheSameImagesAtOnce) {
  ReadWorld reads;
  reads.build();
  WriteWorld writes;
  // The single-threaded result of the writes: every thread's last round.
  for (int t = 0; t < kThreads; ++t) writes.write(t, kRounds - 1, true);

  std::atomic<int> ready{0};
  std::vector<std::vector<size_t>> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        // Each thread walks the reads from its own starting point, so that
        // different threads run different functions at the same moment.
        const size_t n = reads.ops.size();
        const size_t start = n * size_t(t) / kThreads;
        for (size_t k = 0; k < n; ++k) {
          const size_t i = (start + k) % n;
          if (reads.ops[i].run() != reads.ops[i].expected && mismatches[t].size() < 10) mismatches[t].push_back(i);
          if (k % 512 == 0) writes.write(t, round, false);
        }
        writes.write(t, round, false);
      }
    });
  }
  for (std::thread& th : threads) th.join();

  for (int t = 0; t < kThreads; ++t)
    for (size_t i : mismatches[t]) ADD_FAILURE() << "thread " << t << ": read " << i << " differs from its single-threaded result";
  for (size_t fi = 0; fi < std::size(kFormats); ++fi)
    EXPECT_EQ(0, std::memcmp(writes.rows[fi]->p, writes.expected[fi]->p, writes.rows[fi]->bytes))
        << kFormats[fi].name() << ": a pixel does not hold what its writer wrote";
  for (size_t si = 0; si < std::size(kSoa); ++si)
    EXPECT_EQ(0, std::memcmp(writes.soa_rows[si]->p, writes.soa_expected[si]->p, writes.soa_rows[si]->bytes))
        << "vectorised " << kSoa[si]->name() << ": a pixel does not hold what its writer wrote";
}

// The adjacent single-byte pixels on their own: thread t owns every
// kThreads-th byte of one R_UNORM_INT8 row and one A_UNORM_INT8 row and
// writes them many times; a writer that rewrote a neighbouring byte (a wider
// store of read bytes) would lose other threads' values.
TEST(Concurrency, AdjacentSingleBytePixels) {
  constexpr int kBytes = 256;
  constexpr int kRepeats = 200;
  alignas(64) uint8_t r_row[kBytes], a_row[kBytes];
  std::memset(r_row, 0, sizeof r_row);
  std::memset(a_row, 0, sizeof a_row);
  auto code = [](int i, int rep) { return uint8_t((i * 37 + rep * 11) & 0xFF); };
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int rep = 0; rep < kRepeats; ++rep)
        for (int i = t; i < kBytes; i += kThreads) {
          const float v = float(code(i, rep)) / 255.0f;
          write_sample_R_UNORM_INT8(float4{v, 0.5f, 0.5f, 0.5f}, r_row + i);
          write_sample_A_UNORM_INT8(float4{0.5f, 0.5f, 0.5f, v}, a_row + i);
        }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int i = 0; i < kBytes; ++i) {
    EXPECT_EQ(r_row[i], code(i, kRepeats - 1)) << "R_UNORM_INT8 pixel " << i;
    EXPECT_EQ(a_row[i], code(i, kRepeats - 1)) << "A_UNORM_INT8 pixel " << i;
  }
}

}  // namespace
