// The platform beside PoCL's (both through one ICD loader): image fills,
// writes, reads and copies of the formats both serve give the same bytes
// wherever PoCL's agree with the encoding rules of the tests' codec model;
// where PoCL's do not, the case is named and the platform's bytes are
// still checked against the rules.
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "cl_formats.h"
#include "codec_model.h"
#include "icd_test.h"

using namespace tc_icd_test;

namespace {

// The bit pattern of a float. Pixel lanes are held as uint32_t whatever the format, so a float
// colour has to go in as its bits; memcpy copies them without breaking the aliasing rules.
uint32_t bits(float x) {
  uint32_t u;
  std::memcpy(&u, &x, 4);
  return u;
}

// The test colours, chosen by the prefix of the type's name, as a fill reads its colour as
// unsigned, signed or float lanes by the format's type. The integer ones go past the narrow ranges
// on purpose: 300 does not fit 8 bits, 70000 does not fit 16, and -129 is one below the least
// signed 8-bit value.
std::vector<tc_test::Px> colours(const std::string& type) {
  if (type.rfind("UNSIGNED", 0) == 0) return {{{5, 300, 70000, 0xFFFFFFFFu}}, {{0, 1, 255, 65535}}};
  if (type.rfind("SIGNED", 0) == 0)
    return {{{uint32_t(-5), 300, 70000, uint32_t(-70000)}}, {{uint32_t(-129), 127, 2, 0}}};
  // Every other type takes float lanes. -0.3, 1.3 and -1.0 lie outside 0 to 1, so clamping is
  // tested with rounding.
  return {{{bits(0.2f), bits(0.7f), bits(-0.3f), bits(1.3f)}},
          {{bits(0.5f), bits(1.0f / 3.0f), bits(1e-3f), bits(-1.0f)}},
          {{bits(0.0f), bits(1.0f), bits(0.25f), bits(0.75f)}}};
}

// The bytes of a 9 x 5 2D image filled with `colour` and read back, or
// empty when the platform refuses the format.
std::vector<unsigned char> fill_and_read(Session& s, const tc_test::ClFormat& f, const tc_test::Px& colour) {
  cl_image_format format = {f.cl_order, f.cl_type};
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE2D;
  d.image_width = 9;
  d.image_height = 5;
  cl_int e = CL_SUCCESS;
  Mem image(clCreateImage(s.context, CL_MEM_READ_WRITE, &format, &d, nullptr, &e));
  // An empty result can never equal the expected 45 pixels, so a refusal by this platform fails
  // the test, while one by PoCL is counted among its differences.
  if (e != CL_SUCCESS) return {};
  const size_t origin[3] = {0, 0, 0}, region[3] = {9, 5, 1};
  std::vector<unsigned char> out(9 * 5 * tc_test::pixel_bytes_of(f));
  // No event ties the read to the fill, so the pair relies on the queue running in order. The read
  // blocks, and its zero pitches mean tightly packed rows, which is the size `out` has.
  if (clEnqueueFillImage(s.queue, image, colour.v, origin, region, 0, nullptr, nullptr) != CL_SUCCESS ||
      clEnqueueReadImage(s.queue, image, CL_TRUE, origin, region, 0, 0, out.data(), 0, nullptr, nullptr) != CL_SUCCESS)
    return {};
  return out;
}

// The (order, type) pairs a platform lists for read-write 2D images, asked for in two calls: the
// count, then the list. Should the query fail, n stays 0 and the set is empty; the tests then
// compare nothing and fail on their final count.
std::set<std::pair<cl_uint, cl_uint>> formats_of(Session& s) {
  cl_uint n = 0;
  clGetSupportedImageFormats(s.context, CL_MEM_READ_WRITE, CL_MEM_OBJECT_IMAGE2D, 0, nullptr, &n);
  std::vector<cl_image_format> fs(n);
  clGetSupportedImageFormats(s.context, CL_MEM_READ_WRITE, CL_MEM_OBJECT_IMAGE2D, n, fs.data(), nullptr);
  std::set<std::pair<cl_uint, cl_uint>> out;
  for (auto& f : fs) out.insert({f.image_channel_order, f.image_channel_data_type});
  return out;
}

TEST(IcdBesidePocl, FillsMatchWherePoclFollowsTheRules) {
  cl_platform_id pocl = find_platform("Portable Computing Language");
  if (!pocl) GTEST_SKIP() << "PoCL's platform is not installed";
  Session ours(texelcall_platform()), theirs(pocl);
  ASSERT_TRUE(ours.ok());
  ASSERT_TRUE(theirs.ok());
  const auto pocl_formats = formats_of(theirs);
  int compared = 0, pocl_wrong = 0;
  for (const auto& f : tc_test::cl_formats()) {
    // Depth formats are left out of the fills; the test of writes and copies below takes them, in
    // 2D.
    if (f.order == "DEPTH" || !pocl_formats.count({f.cl_order, f.cl_type})) continue;
    for (const tc_test::Px& colour : colours(f.type)) {
      const std::vector<uint8_t> pixel = tc_test::encode_pixel(f.order, f.type, colour);
      std::vector<unsigned char> rule;
      for (int i = 0; i < 9 * 5; ++i) rule.insert(rule.end(), pixel.begin(), pixel.end());
      const auto a = fill_and_read(ours, f, colour), b = fill_and_read(theirs, f, colour);
      // The rules are the reference, not PoCL: a difference here ends the test, while one of
      // PoCL's is only printed and counted.
      ASSERT_EQ(a, rule) << f.name();
      if (b != rule) {
        ++pocl_wrong;
        std::printf("PoCL's fill differs from the encoding rules: %s, colour lanes %08x %08x %08x %08x\n",
                    f.name().c_str(), colour.v[0], colour.v[1], colour.v[2], colour.v[3]);
        continue;
      }
      EXPECT_EQ(a, b) << f.name();
      ++compared;
    }
  }
  std::printf("%d fills equal to PoCL's, %d where PoCL's differ from the rules\n", compared, pocl_wrong);
  // Without this a run in which every format was skipped would pass.
  EXPECT_GT(compared, 0);
}

// Raw bytes written and read back, and copied between two images, are the
// same bytes on both platforms (every format both list, 2D and 3D).
TEST(IcdBesidePocl, WritesReadsAndCopiesMatch) {
  cl_platform_id pocl = find_platform("Portable Computing Language");
  if (!pocl) GTEST_SKIP() << "PoCL's platform is not installed";
  Session ours(texelcall_platform()), theirs(pocl);
  ASSERT_TRUE(ours.ok() && theirs.ok());
  const auto pocl_formats = formats_of(theirs);
  // A fixed seed makes each run use the same bytes; it carries on from format to format, so the
  // images differ.
  uint32_t seed = 99;
  int compared = 0;
  for (const auto& f : tc_test::cl_formats()) {
    if (!pocl_formats.count({f.cl_order, f.cl_type})) continue;
    const size_t px = tc_test::pixel_bytes_of(f);
    for (cl_mem_object_type type : {CL_MEM_OBJECT_IMAGE2D, CL_MEM_OBJECT_IMAGE3D}) {
      // OpenCL has no 3D depth images.
      if (f.order == "DEPTH" && type == CL_MEM_OBJECT_IMAGE3D) continue;
      std::vector<unsigned char> data(11 * 6 * 4 * px);
      // The top byte of each step is used, as the low bits of a generator modulo 2^32 repeat after
      // short periods.
      for (auto& byte : data) byte = static_cast<unsigned char>((seed = seed * 1664525u + 1013904223u) >> 24);
      std::vector<unsigned char> results[2];
      Session* sessions[2] = {&ours, &theirs};
      for (int i = 0; i < 2; ++i) {
        Session& s = *sessions[i];
        cl_image_format format = {f.cl_order, f.cl_type};
        cl_image_desc d = {};
        d.image_type = type;
        d.image_width = 11;
        d.image_height = 6;
        // A 2D image ignores its depth, but the regions and the size of `out` below are worked out
        // from it, so it has to be 1 there.
        d.image_depth = type == CL_MEM_OBJECT_IMAGE3D ? 4 : 1;
        cl_int e = CL_SUCCESS;
        Mem a(clCreateImage(s.context, CL_MEM_READ_WRITE, &format, &d, nullptr, &e));
        Mem b(clCreateImage(s.context, CL_MEM_READ_WRITE, &format, &d, nullptr, &e));
        ASSERT_EQ(e, CL_SUCCESS) << f.name() << " platform " << i;
        // The 6 x 3 part ends exactly at the destination's far corner (5 + 6 = 11, 3 + 3 = 6), and
        // in 3D it moves from slice 0 to slice 1, so an error in row or slice pitch shows.
        const size_t zero[3] = {0, 0, 0}, all[3] = {11, 6, d.image_depth}, from[3] = {2, 1, 0},
                     to[3] = {5, 3, d.image_depth > 1 ? 1u : 0u}, part[3] = {6, 3, 1};
        std::vector<unsigned char> out(11 * 6 * d.image_depth * px);
        ASSERT_EQ(clEnqueueWriteImage(s.queue, a, CL_TRUE, zero, all, 0, 0, data.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        // Both images start with the same data, so the read of `b` checks the copied part and also
        // that the pixels around it are untouched.
        ASSERT_EQ(clEnqueueWriteImage(s.queue, b, CL_TRUE, zero, all, 0, 0, data.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        ASSERT_EQ(clEnqueueCopyImage(s.queue, a, b, from, to, part, 0, nullptr, nullptr), CL_SUCCESS);
        ASSERT_EQ(clEnqueueReadImage(s.queue, b, CL_TRUE, zero, all, 0, 0, out.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        results[i] = out;
      }
      EXPECT_EQ(results[0], results[1]) << f.name();
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
