// Vectorised access: the bounds test, addresses and gathers, the reads
// against the scalar nearest read lane by lane, and the writes.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bits.h"
#include "format_facts.h"
#include "format_registry.h"
#include "image.h"
#include "texelcall/texelcall.h"

namespace {

using tc_test::GuardedBuffer;
using tc_test::make_descriptor;

// Calls f(a[0], ..., a[N-1]).
template <class T, size_t N, class F, size_t... I>
void spread_impl(const std::array<T, N>& a, F&& f, std::index_sequence<I...>) {
  f(a[I]...);
}
// The vectorised functions take one separate pointer parameter per lane, so the array length has
// to become the argument count. This lets one test body hold its lanes in an array and still call
// the 4, 8 and 16 lane functions.
template <class T, size_t N, class F>
void spread(const std::array<T, N>& a, F&& f) {
  spread_impl(a, f, std::make_index_sequence<N>{});
}

// Builds the type of a writer: four channel vectors followed by one void* per lane. The primary
// template has no body, because the lane count can only be unpacked from an index_sequence.
template <class U, class Seq>
struct WriteFnOf;
template <class U, size_t... I>
struct WriteFnOf<U, std::index_sequence<I...>> {
  using type = void (*)(U, U, U, U, decltype((void)I, (void*)nullptr)...);
};

// Left undefined on purpose of the lookup: a lane count without a WIDTH line below fails to
// compile instead of picking some default.
template <int N>
struct Width;
// A macro is needed because the lane count is part of the function names, and a template parameter
// cannot be pasted into a name. The Image parameter of inside and address lets overload resolution
// pick the function for the read-only, write-only or read-write handle. In both gathers o points
// at four consecutive vectors, which receive bytes 0 to 3 of the pixels in that order.
#define WIDTH(N_, I_, U_)                                                                                 \
  template <>                                                                                             \
  struct Width<N_> {                                                                                      \
    static constexpr int N = N_;                                                                          \
    using I = I_;                                                                                         \
    using U = U_;                                                                                         \
    using Read = void (*)(I, I, const ImageDescriptor*, const void*, U*, U*, U*, U*);                     \
    using Write = WriteFnOf<U, std::make_index_sequence<N_>>::type;                                       \
    template <class Image>                                                                                \
    static I inside(Image im, I x, I y) {                                                                 \
      return soa##N_##_isInsideBoundsInt(im, x, y);                                                       \
    }                                                                                                     \
    template <class Image>                                                                                \
    static void address(Image im, I x, I y, unsigned char* data, const std::array<unsigned char**, N>& o) { \
      spread(o, [&](auto... p) { soa##N_##_extract_pixel_pointer_quad(im, x, y, data, p...); });          \
    }                                                                                                     \
    static void gather(const std::array<unsigned char*, N>& p, U* o) {                                    \
      spread(p, [&](auto... q) { soa##N_##_load_pixel_RGBA_UNSIGNED_INT8(q..., o, o + 1, o + 2, o + 3); }); \
    }                                                                                                     \
    static void gather_oob(I mask, const std::array<unsigned char*, N>& p, U* o) {                        \
      spread(p, [&](auto... q) {                                                                          \
        soa##N_##_load_pixel_RGBA_UNSIGNED_INT8_oob(mask, q..., o, o + 1, o + 2, o + 3);                  \
      });                                                                                                 \
    }                                                                                                     \
    static constexpr Read undefined = soa##N_##_read_sample_UNDEFINED_QUAD_INT;                           \
    static constexpr Read rgba8_clamp = soa##N_##_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8;           \
  };
WIDTH(4, int4, uint4)
WIDTH(8, int8, uint8)
WIDTH(16, int16, uint16)
#undef WIDTH

// The nine formats with their scalar readers and vectorised functions
// (format_registry.h).
template <int N>
struct Format {
  // The name joins order and channel type, as in RG_UNSIGNED_INT8. The order is kept separately
  // because the alpha of a read outside the image depends on it.
  std::string order, name;
  int channels;       // stored channels: 4, 2 or 1
  int channel_bytes;  // 1, 2 or 4
  // The scalar functions are the reference: the tests run them on the coordinates or values of a
  // single lane and compare with the vectorised result.
  tc_test::NearestFn scalar_clamp, scalar_no_clamp;
  tc_test::WriteFn scalar_write;
  typename Width<N>::Read clamp, no_clamp;
  typename Width<N>::Write write;
  int pixel_bytes() const { return channels * channel_bytes; }
};
// Keeps the registry entries that have vectorised functions, in registry order. The aggregate
// initialisation below is positional, so a field added to or moved within Format must be matched
// here.
template <int N>
std::vector<Format<N>> formats() {
  std::vector<Format<N>> v;
  for (const tc_test::Format& f : tc_test::formats())
    if (f.soa) {
      const tc_test::SoaFns<N>& soa = f.soa_fns<N>();
      v.push_back(Format<N>{f.order, f.name(), f.channels(), f.channel_bytes(), f.clamp, f.no_clamp, f.write,
                            soa.clamp, soa.no_clamp, soa.write});
    }
  return v;
}

// The other tests loop over formats<N>() and would pass without checking anything if the list were
// empty, so its contents and order are pinned here. One width is enough, since the f.soa filter
// does not depend on N.
TEST(SoaFormats, TheNineUnsignedFormatsOfOneToFourChannels) {
  std::vector<std::string> names;
  for (const Format<4>& f : formats<4>()) names.push_back(f.name);
  const std::vector<std::string> nine = {"RGBA_UNSIGNED_INT8",  "RG_UNSIGNED_INT8",  "R_UNSIGNED_INT8",
                                         "RGBA_UNSIGNED_INT16", "RG_UNSIGNED_INT16", "R_UNSIGNED_INT16",
                                         "RGBA_UNSIGNED_INT32", "RG_UNSIGNED_INT32", "R_UNSIGNED_INT32"};
  EXPECT_EQ(names, nine);
}

// Four channel outputs, aligned to the vector's size, pre-filled with a
// pattern so that every lane has to be written.
template <class U>
struct alignas(64) Outputs {
  // Sixteen lanes of 4 bytes fill 64 bytes, which is why the struct is aligned to 64. A lane that
  // a function fails to write reads back as 0xCDCDCDCD.
  U v[4];
  Outputs() { std::memset(v, 0xCD, sizeof v); }
  // Copies the lane out by byte offset, so the same code serves every vector width. Channel 1,
  // lane 3 is bytes 12 to 15 of v[1].
  uint32_t at(int channel, int lane) const {
    uint32_t u;
    std::memcpy(&u, reinterpret_cast<const char*>(&v[channel]) + 4 * lane, 4);
    return u;
  }
};

// The fixture is empty; the type parameter carries the lane count, the vector types and the
// function wrappers, which each test body reaches through TypeParam.
template <class W>
class Soa : public ::testing::Test {};
using Widths = ::testing::Types<Width<4>, Width<8>, Width<16>>;
TYPED_TEST_SUITE(Soa, Widths);

// ---- Bounds -------------------------------------------------------------

TYPED_TEST(Soa, BoundsTestUsesInclusiveLastIndexAndSignedComparisons) {
  using W = TypeParam;
  constexpr int N = W::N;
  // lastIndex.x = 3 with extent.x = 10 and a checkMask of 0: only the last
  // index counts.
  ImageDescriptor d = make_descriptor(2, 8, 6, 1, 4);
  // With lastIndex.x = 3, the case x = 9 is outside although it is below extent.x = 10, so a test
  // against the extent would be caught. The -7 in z and w would reject any coordinate from 0
  // upwards if those components were compared.
  d.lastIndex = int4{3, 5, -7, -7};
  d.checkMask = 0;
  d.extent = int4{10, 6, 0, 0};
  struct Case {
    int x, y;
    bool inside;
  };
  // The negative entries pass a signed comparison with the last index, so it takes the separate
  // lower bound to reject them. (3, 5) is the last pixel inside, and (4, 5) and (3, 6) step over
  // one edge each.
  const Case cases[] = {{3, 5, true},        {0, 0, true},        {4, 5, false},       {3, 6, false},
                        {-1, 0, false},      {0, -1, false},      {INT_MIN, 0, false}, {INT_MAX, 0, false},
                        {0, INT_MAX, false}, {2, INT_MIN, false}, {1, 2, true},        {9, 0, false}};
  const int ncases = sizeof cases / sizeof cases[0];
  // Rotating the table by one entry per pass brings each of the twelve cases into each lane. With
  // 16 lanes, lanes 12 to 15 repeat the cases of lanes 0 to 3.
  for (int shift = 0; shift < ncases; ++shift) {
    typename W::I x, y;
    for (int i = 0; i < N; ++i) {
      x[i] = cases[(i + shift) % ncases].x;
      y[i] = cases[(i + shift) % ncases].y;
    }
    const typename W::I ro = W::inside(ocl_image2d_ro{&d}, x, y);
    const typename W::I wo = W::inside(ocl_image2d_wo{&d}, x, y);
    const typename W::I rw = W::inside(ocl_image2d_rw{&d}, x, y);
    for (int i = 0; i < N; ++i) {
      const Case& c = cases[(i + shift) % ncases];
      const bool in = 0 <= c.x && c.x <= 3 && 0 <= c.y && c.y <= 5;  // reference
      // Checks the table against the formula first, so a mistyped case stops the test instead of
      // being blamed on the library.
      ASSERT_EQ(in, c.inside);
      // A vector comparison yields a full mask per lane, so inside is -1, all bits set, and not 1.
      EXPECT_EQ(ro[i], in ? -1 : 0) << "lane " << i << " (" << c.x << ", " << c.y << ")";
      EXPECT_EQ(wo[i], ro[i]);
      EXPECT_EQ(rw[i], ro[i]);
    }
  }
}

// ---- Addresses ----------------------------------------------------------

TYPED_TEST(Soa, AddressesWrapTheOffsetAndZeroExtendIt) {
  using W = TypeParam;
  constexpr int N = W::N;
  ImageDescriptor d = make_descriptor(2, 100, 50, 1, 4, 448);
  d.pitch[2] = 0x1000;  // z takes no part
  // A made-up address: the test compares the resulting pointers and never loads through them, so
  // no memory has to exist there.
  unsigned char* data = reinterpret_cast<unsigned char*>(uintptr_t{0x10000000});
  std::mt19937 rng(5);
  for (int round = 0; round < 20; ++round) {
    typename W::I x, y;
    for (int i = 0; i < N; ++i) {
      // x runs from -100 to 199 and y from -60 to 139 on a 100 by 50 image, because the address
      // computation does no bounds check and must give a defined result for outside coordinates
      // too.
      x[i] = int(rng() % 300) - 100;
      y[i] = int(rng() % 200) - 60;
    }
    x[0] = -1, y[0] = 0;  // data + 2^32 - pitch.x
    // The extremes make both products overflow. INT_MIN * 4 wraps to 0 and INT_MAX * 448 wraps to
    // 2^32 - 448, so lane 1 expects data + 0xFFFFFE40.
    if (round == 1) x[1] = INT_MIN, y[1] = INT_MAX;
    std::array<unsigned char*, N> ro{}, rw{};
    std::array<unsigned char**, N> ro_out, rw_out;
    for (int i = 0; i < N; ++i) ro_out[i] = &ro[i], rw_out[i] = &rw[i];
    W::address(ocl_image2d_ro{&d}, x, y, data, ro_out);
    W::address(ocl_image2d_rw{&d}, x, y, data, rw_out);
    for (int i = 0; i < N; ++i) {
      // The reference uses uint32_t throughout, so that overflow wraps instead of being undefined.
      // The 32-bit sum is then widened without its sign when it is added to the pointer.
      const uint32_t px = uint32_t(x[i]) * 4u;
      const uint32_t py = uint32_t(y[i]) * 448u;
      const uint32_t off = px + py;
      EXPECT_EQ(ro[i], data + off) << "lane " << i;
      EXPECT_EQ(rw[i], ro[i]);
    }
    // For x = -1 the offset is 0xFFFFFFFC. Sign extension would give data - 4, almost 4 GiB lower
    // than the expected address.
    EXPECT_EQ(ro[0], data + 0xFFFFFFFCull);
  }
}

// ---- Gathers ------------------------------------------------------------

TYPED_TEST(Soa, PlainGatherZeroExtendsTheFourBytesOfEveryLane) {
  using W = TypeParam;
  constexpr int N = W::N;
  // Start offsets go up to N * 4 - 1 and each load takes four bytes, so three extra bytes keep the
  // highest possible start within the buffer.
  GuardedBuffer buf(N * 4 + 3);
  buf.fill_random(11);
  std::array<unsigned char*, N> p;
  for (int i = 0; i < N; ++i) p[i] = buf.data() + (i * 7 + 3) % (N * 4);  // unaligned, overlapping
  p[N - 1] = buf.data() + buf.size() - 4;  // the last four bytes before the guard page
  Outputs<typename W::U> out;
  W::gather(p, out.v);
  // The comparison is with the full 32-bit lane, so stray bits above the low byte fail as well as
  // a wrong byte.
  for (int i = 0; i < N; ++i)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.at(c, i), p[i][c]) << "lane " << i << " channel " << c;
}

TYPED_TEST(Soa, GuardedGatherNeverDereferencesALaneThatIsNotTaken) {
  using W = TypeParam;
  constexpr int N = W::N;
  GuardedBuffer buf(N * 4);
  buf.fill_random(12);
  // Besides all lanes and no lane, the masks take every lane alone, the first four lanes, and the
  // odd lanes, so a gather that works on groups of lanes meets full, empty and mixed groups.
  std::vector<std::vector<bool>> masks;
  masks.push_back(std::vector<bool>(N, true));
  masks.push_back(std::vector<bool>(N, false));
  for (int lane = 0; lane < N; ++lane) {
    std::vector<bool> m(N, false);
    m[lane] = true;
    masks.push_back(m);
  }
  std::vector<bool> first4(N, false);
  for (int i = 0; i < 4; ++i) first4[i] = true;
  masks.push_back(first4);
  std::vector<bool> alternate(N);
  for (int i = 0; i < N; ++i) alternate[i] = i % 2;
  masks.push_back(alternate);

  // INT_MIN has the top bit and nothing else, while INT_MAX has every bit but the top one. A
  // gather that tests for nonzero, for -1 or for the lowest bit therefore gets at least one of
  // these values wrong.
  const int taken_values[] = {-1, INT_MIN, -2};  // the top bit decides
  const int other_values[] = {0, 1, INT_MAX};
  for (const auto& m : masks) {
    typename W::I mask;
    std::array<unsigned char*, N> p;
    for (int i = 0; i < N; ++i) {
      mask[i] = m[i] ? taken_values[i % 3] : other_values[i % 3];
      // Lanes not taken point at the poison page or at null, so loading from one of them crashes
      // the test. Taken lanes are spread over the buffer by the factor 5, which is coprime to N,
      // so no two share a pixel.
      p[i] = m[i] ? buf.data() + 4 * ((i * 5) % N) : (i % 2 ? buf.poison() : nullptr);
    }
    Outputs<typename W::U> out;
    W::gather_oob(mask, p, out.v);
    for (int i = 0; i < N; ++i)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(out.at(c, i), m[i] ? p[i][c] : 0u) << "lane " << i << " channel " << c;
  }
}

// ---- Reads --------------------------------------------------------------

// An image of the format against a trailing guard page, with a row pitch
// larger than the row, and a consistent descriptor.
struct TestImage {
  static constexpr int kWidth = 13, kHeight = 7;
  GuardedBuffer buf;
  ImageDescriptor d;
  // The last row is counted without its padding, so the last pixel ends where the buffer ends.
  // With 4-byte pixels the row pitch is 13 * 4 + 48 = 100 and the size is 6 * 100 + 52 = 652
  // bytes.
  explicit TestImage(int pixel_bytes, uint32_t seed)
      : buf(size_t(kHeight - 1) * row_pitch(pixel_bytes) + size_t(kWidth) * pixel_bytes) {
    buf.fill_random(seed);
    d = make_descriptor(2, kWidth, kHeight, 1, unsigned(pixel_bytes), row_pitch(pixel_bytes));
    d.pixels = buf.data();
  }
  static unsigned row_pitch(int pixel_bytes) { return unsigned(kWidth * pixel_bytes + 48); }
};

// Random coordinates inside, on and beyond every edge, and far outside.
template <class I, int N>
void random_coordinates(std::mt19937& rng, bool inside_only, I& x, I& y) {
  // The inside_only form serves the reads without clamping, which must not be given coordinates
  // beyond the image. Otherwise x falls in -3 to 15 and y in -3 to 9, and about a quarter of the
  // lanes then get one coordinate replaced by an extreme or a first value outside.
  for (int i = 0; i < N; ++i) {
    if (inside_only) {
      x[i] = int(rng() % TestImage::kWidth);
      y[i] = int(rng() % TestImage::kHeight);
      continue;
    }
    x[i] = int(rng() % (TestImage::kWidth + 6)) - 3;
    y[i] = int(rng() % (TestImage::kHeight + 6)) - 3;
    switch (rng() % 16) {
      case 0: x[i] = INT_MIN; break;
      case 1: y[i] = INT_MAX; break;
      case 2: x[i] = TestImage::kWidth; break;
      case 3: y[i] = -1; break;
      default: break;
    }
  }
}

TYPED_TEST(Soa, EveryReadGivesTheScalarReadOfEachLane) {
  using W = TypeParam;
  constexpr int N = W::N;
  std::mt19937 rng(21);
  for (const auto& f : formats<N>()) {
    TestImage img(f.pixel_bytes(), 31);
    for (int round = 0; round < 64; ++round) {
      for (bool clamp : {true, false}) {
        typename W::I x, y;
        // Clamping reads also get fully inside vectors in every eighth round; random lanes seldom
        // all fall inside, above all with 16 of them.
        random_coordinates<typename W::I, N>(rng, !clamp || round % 8 == 0, x, y);
        Outputs<typename W::U> out;
        (clamp ? f.clamp : f.no_clamp)(x, y, &img.d, img.buf.data(), out.v, out.v + 1, out.v + 2, out.v + 3);
        for (int i = 0; i < N; ++i) {
          // The scalar read gets the same descriptor and data pointer, so the comparison covers
          // the values returned outside the image as well as the pixels.
          const tc_test::Px want = (clamp ? f.scalar_clamp : f.scalar_no_clamp)(int4{x[i], y[i], 0, 0}, &img.d,
                                                                                img.buf.data());
          const tc_test::Px got = tc_test::px(out.at(0, i), out.at(1, i), out.at(2, i), out.at(3, i));
          EXPECT_BITS(got, want) << f.name << (clamp ? " CLAMP" : " NO_CLAMP") << " lane " << i << " at ("
                                 << x[i] << ", " << y[i] << ")";
        }
      }
    }
  }
}

TYPED_TEST(Soa, TheTwoReadStrategiesDifferOnAnInconsistentDescriptor) {
  using W = TypeParam;
  constexpr int N = W::N;
  for (const auto& f : formats<N>()) {
    TestImage img(f.pixel_bytes(), 41);
    ImageDescriptor d = img.d;
    // Now the two bounds disagree: columns 4 to 12 are beyond lastIndex.x but within extent.x.
    // Which of them a lane yields shows which field the read consulted.
    d.lastIndex[0] = 3;  // extent.x stays 13
    GuardedBuffer poison_src(16);
    const bool whole_vector = f.name == "RGBA_UNSIGNED_INT8";
    // The whole-vector read takes the data argument, the lane-by-lane reads
    // ImageDescriptor.pixels; the other one points at an inaccessible page.
    d.pixels = whole_vector ? poison_src.poison() : img.buf.data();
    const void* data = whole_vector ? img.buf.data() : poison_src.poison();
    typename W::I x, y;
    // Even lanes use x = 2, inside by both fields, and odd lanes x = 5, where they differ. y stays
    // within 0 to 6, so rows never decide the outcome.
    for (int i = 0; i < N; ++i) x[i] = i % 2 ? 5 : 2, y[i] = i % 7;
    Outputs<typename W::U> out;
    f.clamp(x, y, &d, data, out.v, out.v + 1, out.v + 2, out.v + 3);
    for (int i = 0; i < N; ++i) {
      // x = 5 lies beyond lastIndex.x but inside extent.x.
      const bool read = !whole_vector || x[i] <= 3;
      const uint8_t* p = img.buf.data() + uint32_t(x[i]) * d.pitch[0] + uint32_t(y[i]) * d.pitch[1];
      for (int c = 0; c < 4; ++c) {
        // Starting from zero makes the copied 1, 2 or 4 bytes a zero-extended value. Channels the
        // format lacks read as 0, except alpha, which reads as 1: an RG pixel gives (r, g, 0, 1).
        uint32_t want = 0;
        if (c < f.channels) {
          if (read) std::memcpy(&want, p + c * f.channel_bytes, size_t(f.channel_bytes));
        } else if (c == 3 && f.channels < 4) {
          want = 1;
        }
        EXPECT_EQ(out.at(c, i), want) << f.name << " lane " << i << " channel " << c;
      }
    }
  }
}

TYPED_TEST(Soa, ReadsWithNoLaneInsideReadNothing) {
  using W = TypeParam;
  constexpr int N = W::N;
  GuardedBuffer nowhere(16);
  for (const auto& f : formats<N>()) {
    ImageDescriptor d = make_descriptor(2, 8, 8, 1, unsigned(f.pixel_bytes()));
    // The descriptor's pointer and the data argument both lead to the poison page, so a load
    // faults whichever of the two a read uses.
    d.pixels = nowhere.poison();
    typename W::I x, y;
    for (int i = 0; i < N; ++i) {
      const int k = i % 4;
      // Each group of four lanes leaves the 8 by 8 image in four ways: x = -1, x = 8, x = INT_MIN,
      // and y = 8 with a valid x.
      x[i] = k == 0 ? -1 : k == 1 ? 8 : k == 2 ? INT_MIN : 3;
      y[i] = k == 3 ? 8 : i % 8;
    }
    Outputs<typename W::U> out;
    f.clamp(x, y, &d, nowhere.poison(), out.v, out.v + 1, out.v + 2, out.v + 3);
    const uint32_t alpha = tc_test::border_alpha_is_one(f.order) ? 1u : 0u;
    for (int i = 0; i < N; ++i)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out.at(c, i), c == 3 ? alpha : 0u) << f.name << " lane " << i;
  }
}

TYPED_TEST(Soa, WholeVectorReadReadsOnlyTheLanesInside) {
  using W = TypeParam;
  constexpr int N = W::N;
  // Pixel (0, 0), where outside lanes are moved to, lies in an inaccessible
  // page; row 1 starts on the next, readable page.
  GuardedBuffer buf(4096 * 2, false);
  buf.fill_random(51);
  const unsigned page = unsigned(sysconf(_SC_PAGESIZE));
  // With a row pitch of one page, row 0 occupies the page before the buffer and row 1 starts at
  // buf.data(). Loading pixel (0, 0) for an outside lane thus faults instead of quietly returning
  // a value that is masked off later.
  const uint8_t* data = buf.data() - page;
  ImageDescriptor d = make_descriptor(2, 64, 3, 1, 4, page);
  // At least one lane is inside each time, so the read cannot skip its loads altogether. With 4
  // lanes, the count 4 means that all are inside.
  for (int inside_lanes : {1, 4, N - 1}) {
    typename W::I x, y;
    for (int i = 0; i < N; ++i) {
      const bool in = i < inside_lanes;
      x[i] = in ? (i * 3) % 64 : (i % 2 ? 64 : -5);
      y[i] = in ? 1 : 0;
    }
    Outputs<typename W::U> out;
    W::rgba8_clamp(x, y, &d, data, out.v, out.v + 1, out.v + 2, out.v + 3);
    for (int i = 0; i < N; ++i) {
      const bool in = i < inside_lanes;
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(out.at(c, i), in ? data[page + 4u * unsigned(x[i]) + unsigned(c)] : 0u) << "lane " << i;
    }
  }
}

TYPED_TEST(Soa, UndefinedStubStoresZerosAndReadsNothing) {
  using W = TypeParam;
  typename W::I x{}, y{};
  Outputs<typename W::U> out;
  // Null for both the descriptor and the data makes any access through them crash, and the 0xCD
  // fill of the outputs shows that the zeros were really stored.
  W::undefined(x, y, nullptr, nullptr, out.v, out.v + 1, out.v + 2, out.v + 3);
  for (int i = 0; i < W::N; ++i)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.at(c, i), 0u);
}

// ---- Writes -------------------------------------------------------------

uint32_t saturate(uint32_t v, int channel_bytes) {  // min(v, max), unsigned
  // 256 becomes 255 in one byte but stays 256 in two. Four-byte channels pass unchanged, since no
  // uint32_t exceeds the limit.
  const uint32_t max = channel_bytes == 1 ? 255u : channel_bytes == 2 ? 65535u : 0xFFFFFFFFu;
  return v < max ? v : max;
}

TYPED_TEST(Soa, WritersSaturateAndWriteExactlyEachPixel) {
  using W = TypeParam;
  constexpr int N = W::N;
  // The values sit on both sides of the 8-bit and 16-bit limits. Those from 0x80000000 upwards
  // would be negative in a signed minimum and be stored unsaturated.
  const uint32_t values[] = {0,     1,      254,        255,        256,        0x1234,     65534,
                             65535, 65536,  0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0xDEADBEEF};
  const int nvalues = sizeof values / sizeof values[0];
  constexpr int kGuard = 16;
  for (const auto& f : formats<N>()) {
    const int pb = f.pixel_bytes();
    const int stride = kGuard + 16 + kGuard;  // every slot keeps 16-byte alignment
    for (int round = 0; round < nvalues; ++round) {
      alignas(16) uint8_t slots[N * stride];
      std::memset(slots, 0xA5, sizeof slots);
      GuardedBuffer last{size_t(pb)};  // the last lane's pixel ends at a guard page
      std::memset(last.data(), 0xA5, size_t(pb));
      std::array<void*, N> p;
      for (int i = 0; i < N; ++i) p[i] = slots + ((i * 5) % N) * stride + kGuard;  // lanes scattered
      // The last lane leaves its slot for the guarded buffer, so a store wider than the pixel
      // faults. The abandoned slot, number 11 for 16 lanes, must keep its fill entirely.
      p[N - 1] = last.data();
      typename W::U v[4];
      // Advancing round through the whole table gives each lane and channel every value once, and
      // the step of 3 puts different values in the four channels of a lane.
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < N; ++i) v[c][i] = values[(round + i + 3 * c) % nvalues];
      spread(p, [&](auto... q) { f.write(v[0], v[1], v[2], v[3], q...); });
      for (int i = 0; i < N; ++i) {
        const uint8_t* px = static_cast<const uint8_t*>(p[i]);
        alignas(16) uint8_t scalar[16];  // the scalar encoder of the same lane
        f.scalar_write(tc_test::px(v[0][i], v[1][i], v[2][i], v[3][i]), scalar);
        EXPECT_EQ(std::memcmp(px, scalar, size_t(pb)), 0) << f.name << " lane " << i;
        for (int c = 0; c < f.channels; ++c) {
          uint32_t stored = 0;
          // Decoding the stored channels checks them against saturate() independently, so an error
          // shared by the vectorised and the scalar writer still shows.
          std::memcpy(&stored, px + c * f.channel_bytes, size_t(f.channel_bytes));
          EXPECT_EQ(stored, saturate(v[c][i], f.channel_bytes))
              << f.name << " lane " << i << " channel " << c << " value " << v[c][i];
        }
      }
      for (int s = 0; s < N * stride; ++s) {
        // Position relative to the pixel in its slot: byte 0 gives -16, byte 16 gives 0 and byte
        // 47 gives 31. For a 4-byte pixel, offsets below 0 and from 4 up must still hold 0xA5.
        const int offset = s % stride - kGuard;
        const int slot = s / stride;
        const bool pixel_byte = offset >= 0 && offset < pb && slot != (((N - 1) * 5) % N);
        if (!pixel_byte) {
          ASSERT_EQ(slots[s], 0xA5) << f.name << " byte " << s << " outside every pixel";
        }
      }
    }
  }
}

TYPED_TEST(Soa, WritersLeaveTheHigherLanesValueWhereLanesShareAnAddress) {
  using W = TypeParam;
  constexpr int N = W::N;
  for (const auto& f : formats<N>()) {
    alignas(16) uint8_t pixels[3][16] = {};
    std::array<void*, N> p;
    for (int i = 0; i < N; ++i) p[i] = pixels[i % 2];  // even lanes one pixel, odd lanes another
    p[0] = pixels[2];                                  // lane 0 alone
    typename W::U v[4];
    // The largest value is 10 * 15 + 3 + 1 = 154, which fits in one byte, so nothing saturates and
    // a stored value identifies its lane and channel. None is 0, the initial content of the
    // pixels.
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < N; ++i) v[c][i] = uint32_t(10 * i + c + 1);
    spread(p, [&](auto... q) { f.write(v[0], v[1], v[2], v[3], q...); });
    // Storing lanes in ascending order leaves the highest lane of each group. With 4 lanes, lanes
    // 1 and 3 share a pixel and lane 3 must win, while lane 2 has the even pixel to itself because
    // lane 0 was moved away.
    const int last_even = N - 2, last_odd = N - 1;
    for (int c = 0; c < f.channels; ++c) {
      uint32_t even = 0, odd = 0, alone = 0;
      std::memcpy(&even, pixels[0] + c * f.channel_bytes, size_t(f.channel_bytes));
      std::memcpy(&odd, pixels[1] + c * f.channel_bytes, size_t(f.channel_bytes));
      std::memcpy(&alone, pixels[2] + c * f.channel_bytes, size_t(f.channel_bytes));
      EXPECT_EQ(even, v[c][last_even]) << f.name;
      EXPECT_EQ(odd, v[c][last_odd]) << f.name;
      EXPECT_EQ(alone, v[c][0]) << f.name;
    }
  }
}

}  // namespace
