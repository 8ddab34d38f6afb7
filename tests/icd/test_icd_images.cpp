// Images through the OpenCL API: every format of the naming rules' list in
// every image type it exists for is listed by clGetSupportedImageFormats,
// and its writes, reads, copies (image to image, to and from buffers), maps
// and fills are checked bit for bit; a fill stores what the encoding rules
// of the tests' codec model give for its colour, which is what a kernel's
// write_image stores.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "cl_formats.h"
#include "codec_model.h"
#include "conform.h"
#include "icd_test.h"

using namespace tc_icd_test;

namespace {

// Checks image objects by comparing what the OpenCL API returns with bytes held on the host. A
// table of image types is crossed with the list of channel formats, and the tests skip the pairs
// that do not exist. The fixture opens a session per test and creates the images. The tests then
// enqueue transfers, copies, maps and fills on its queue and compare the results byte by byte.
// Regions are x, y, z triples with 1 for a missing dimension, so the same index arithmetic serves
// all the types, apart from 1D arrays, whose layers sit in y but are spaced by the slice pitch.
struct Type {
  const char* name;
  cl_mem_object_type type;
  // A dimension the type does not have is 0 here but 1 in extent, so the descriptor stays valid
  // while products and loops over extent still work.
  size_t w, h, d, layers;  // what the descriptor gets
  size_t extent[3];        // x, y, z of a region (1D arrays: layers are y, 2D arrays: z)
};

// Tests also pick rows by position: types[3] must stay the 2D image and types[4] the 2D array.
// Width, height and layer count differ, so swapped axes show up in the bytes.
const Type types[] = {
    {"1D", CL_MEM_OBJECT_IMAGE1D, 13, 0, 0, 0, {13, 1, 1}},
    {"1D_BUFFER", CL_MEM_OBJECT_IMAGE1D_BUFFER, 13, 0, 0, 0, {13, 1, 1}},
    {"1D_ARRAY", CL_MEM_OBJECT_IMAGE1D_ARRAY, 13, 0, 0, 3, {13, 3, 1}},
    {"2D", CL_MEM_OBJECT_IMAGE2D, 13, 7, 0, 0, {13, 7, 1}},
    {"2D_ARRAY", CL_MEM_OBJECT_IMAGE2D_ARRAY, 13, 7, 0, 3, {13, 7, 3}},
    {"3D", CL_MEM_OBJECT_IMAGE3D, 13, 7, 3, 0, {13, 7, 3}},
};

// Depth formats exist as 2D images and 2D arrays only; other orders exist in each type of the
// table. The expected format lists and the loops over formats both rely on this rule.
bool exists(const tc_test::ClFormat& f, const Type& t) {
  return f.order != "DEPTH" || t.type == CL_MEM_OBJECT_IMAGE2D || t.type == CL_MEM_OBJECT_IMAGE2D_ARRAY;
}

// A linear congruential generator that wraps modulo 2^32. The low bits of such a state repeat
// after short periods, so they are shifted away; a caller that keeps one byte gets bits 8 to 15.
// The same seed gives the same bytes in each run.
uint32_t next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

class Images : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the session without
  // checking it again.
  void SetUp() override { ASSERT_TRUE(s.ok()); }

  // An image of the type, made from a buffer for 1D buffer images.
  cl_mem make(const tc_test::ClFormat& f, const Type& t, cl_mem_flags flags = CL_MEM_READ_WRITE, void* host = nullptr,
              size_t row_pitch = 0, size_t slice_pitch = 0) {
    cl_image_format format = {f.cl_order, f.cl_type};
    cl_image_desc d = tc_conform::descriptor_of(t, row_pitch, slice_pitch);
    cl_int e = CL_SUCCESS;
    // The access flags and the host pointer belong to the buffer in this case. The image is then
    // created with flags 0, which takes over the buffer's access, and without a host pointer,
    // which OpenCL would refuse here.
    if (t.type == CL_MEM_OBJECT_IMAGE1D_BUFFER) {
      // The buffer holds exactly one row: 13 pixels of 16 bytes make 208 bytes for RGBA FLOAT. The
      // fixture keeps it, because the caller gets just the image handle.
      backing.push_back(
          std::make_unique<Mem>(clCreateBuffer(s.context, flags, t.w * tc_test::pixel_bytes_of(f), host, &e)));
      EXPECT_EQ(e, CL_SUCCESS);
      d.buffer = *backing.back();
      flags = 0;
      host = nullptr;
    }
    cl_mem m = clCreateImage(s.context, flags, &format, &d, host, &e);
    EXPECT_EQ(e, CL_SUCCESS) << f.name() << " " << t.name;
    // The caller owns the handle and wraps it in a Mem. After a failed creation it is null, with
    // the failure already recorded.
    return m;
  }

  // Declared before backing on purpose: members are destroyed in reverse order, so the buffers go
  // while the session still exists.
  Session s{texelcall_platform()};
  // Grows by one for each 1D buffer image and is emptied with the fixture, so a buffer outlives
  // the images the tests make from it.
  std::vector<std::unique_ptr<Mem>> backing;
};

// Pixels in a region. Missing dimensions must be 1; a 0 would make the whole product 0.
size_t count(const size_t* r) { return r[0] * r[1] * r[2]; }

// The bytes of a region of a tightly packed image.
std::vector<unsigned char> cut(const std::vector<unsigned char>& image, const size_t* extent, const size_t* origin,
                               const size_t* region, size_t px) {
  std::vector<unsigned char> out;
  for (size_t z = 0; z < region[2]; ++z)
    for (size_t y = 0; y < region[1]; ++y) {
      // For a 13 x 7 x 3 image and origin {2, 1, 1}, the first row starts at pixel (1 * 7 + 1) *
      // 13 + 2 = 106. In a 1D array extent[1] is the layer count, so the same formula finds the
      // layer.
      const size_t at = (((origin[2] + z) * extent[1] + origin[1] + y) * extent[0] + origin[0]) * px;
      out.insert(out.end(), image.begin() + at, image.begin() + at + region[0] * px);
    }
  return out;
}

TEST_F(Images, TheSupportedFormatsAreTheLibrarysFormatsOfEachType) {
  for (const Type& t : types) {
    // The expected set does not depend on the flags, so a format must be usable for reading, for
    // writing and for both within one kernel.
    for (cl_mem_flags flags : {CL_MEM_READ_ONLY, CL_MEM_WRITE_ONLY, CL_MEM_READ_WRITE, CL_MEM_KERNEL_READ_AND_WRITE}) {
      cl_uint n = 0;
      ASSERT_EQ(clGetSupportedImageFormats(s.context, flags, t.type, 0, nullptr, &n), CL_SUCCESS);
      std::vector<cl_image_format> listed(n);
      ASSERT_EQ(clGetSupportedImageFormats(s.context, flags, t.type, n, listed.data(), nullptr), CL_SUCCESS);
      // Sets make the comparison independent of the order of the list. They also swallow
      // duplicates, which is why the sizes are compared separately below.
      std::set<std::pair<cl_uint, cl_uint>> got, want;
      for (auto& f : listed) got.insert({f.image_channel_order, f.image_channel_data_type});
      for (auto& f : tc_test::cl_formats())
        if (exists(f, t)) want.insert({f.cl_order, f.cl_type});
      EXPECT_EQ(got, want) << t.name;
      EXPECT_EQ(got.size(), listed.size()) << t.name << ": listed twice";
    }
  }
}

TEST_F(Images, WritesReadsCopiesAndMapsAreExact) {
  // One random stream runs through all types and formats, so each case gets other bytes. Adding a
  // type or a format changes the data of the cases after it.
  uint32_t seed = 12345;
  for (const Type& t : types)
    for (const auto& f : tc_test::cl_formats()) {
      if (!exists(f, t)) continue;
      SCOPED_TRACE(f.name() + " " + t.name);
      const size_t px = tc_test::pixel_bytes_of(f);
      const size_t* ext = t.extent;
      std::vector<unsigned char> pixels(count(ext) * px);
      // Random bytes give float formats odd patterns too, such as NaNs, so a transfer passes only
      // if it moves bits and does not convert values.
      for (auto& b : pixels) b = static_cast<unsigned char>(next(seed));
      // Image a keeps these pixels as the reference until the map at the end writes to it; b just
      // receives copies.
      Mem a(make(f, t)), b(make(f, t));
      ASSERT_NE(a.m, nullptr);
      size_t element = 0;
      clGetImageInfo(a, CL_IMAGE_ELEMENT_SIZE, sizeof element, &element, nullptr);
      EXPECT_EQ(element, px);
      const size_t zero[3] = {0, 0, 0};
      ASSERT_EQ(clEnqueueWriteImage(s.queue, a, CL_TRUE, zero, ext, 0, 0, pixels.data(), 0, nullptr, nullptr),
                CL_SUCCESS);
      std::vector<unsigned char> back(pixels.size());
      ASSERT_EQ(clEnqueueReadImage(s.queue, a, CL_TRUE, zero, ext, 0, 0, back.data(), 0, nullptr, nullptr), CL_SUCCESS);
      EXPECT_EQ(back, pixels);
      Mem copy_of_host(make(f, t, CL_MEM_COPY_HOST_PTR | CL_MEM_READ_WRITE, pixels.data()));
      // Cleared so that the bytes of the previous read cannot make this one pass.
      std::fill(back.begin(), back.end(), 0);
      ASSERT_EQ(clEnqueueReadImage(s.queue, copy_of_host, CL_TRUE, zero, ext, 0, 0, back.data(), 0, nullptr, nullptr),
                CL_SUCCESS);
      EXPECT_EQ(back, pixels);

      // A region away from the origin, read into padded host rows.
      const size_t origin[3] = {2, ext[1] > 1 ? 1u : 0u, ext[2] > 1 ? 1u : 0u};
      // From width 13 this leaves 9 pixels with 2 spare on either side; 7 rows become 6 starting
      // at row 1. A dimension of 1 stays 1 at origin 0.
      const size_t region[3] = {ext[0] - 4, ext[1] > 1 ? ext[1] - 1 : 1, ext[2] > 1 ? ext[2] - 1 : 1};
      const bool sliced = t.type == CL_MEM_OBJECT_IMAGE3D || t.type == CL_MEM_OBJECT_IMAGE2D_ARRAY ||
                          t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY;
      // Five pixels of padding per row: 9 + 5 = 14 pixels, or 56 bytes for a 4-byte pixel.
      const size_t row = region[0] * px + 5 * px;
      // A layer of a 1D array is a single row, and region[1] counts its layers, so it must not
      // enter the slice size.
      const size_t rows = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? 1 : region[1];
      // Three more pixels of padding per slice: with 4-byte pixels a 2D array gets 56 * 6 + 12 =
      // 348 bytes. Types without slices must pass 0.
      const size_t slice = sliced ? row * rows + 3 * px : 0;
      const size_t layers = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? region[1] : region[2];
      std::vector<unsigned char> padded((sliced ? slice * layers : row * region[1]) + px, 0xCD);
      ASSERT_EQ(clEnqueueReadImage(s.queue, a, CL_TRUE, origin, region, row, slice, padded.data(), 0, nullptr, nullptr),
                CL_SUCCESS);
      std::vector<unsigned char> expected = cut(pixels, ext, origin, region, px), got;
      for (size_t z = 0; z < region[2]; ++z)
        for (size_t y = 0; y < region[1]; ++y) {
          // In a 1D array y steps through layers and so uses the slice pitch. For types without
          // slices z is 0, so the slice term vanishes.
          const size_t at = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? y * slice : z * slice + y * row;
          got.insert(got.end(), padded.begin() + at, padded.begin() + at + region[0] * px);
        }
      EXPECT_EQ(got, expected);

      // Image to image, image to buffer and back.
      ASSERT_EQ(clEnqueueCopyImage(s.queue, a, b, origin, zero, region, 0, nullptr, nullptr), CL_SUCCESS);
      std::vector<unsigned char> copied(expected.size());
      ASSERT_EQ(clEnqueueReadImage(s.queue, b, CL_TRUE, zero, region, 0, 0, copied.data(), 0, nullptr, nullptr),
                CL_SUCCESS);
      EXPECT_EQ(copied, expected);
      cl_int e = CL_SUCCESS;
      Mem buffer(clCreateBuffer(s.context, 0, expected.size() + 3 * px, nullptr, &e));
      // The buffer offset is in bytes. Starting three pixels in shows whether the offset is
      // honoured, and the buffer was made that much larger.
      ASSERT_EQ(clEnqueueCopyImageToBuffer(s.queue, a, buffer, origin, region, 3 * px, 0, nullptr, nullptr),
                CL_SUCCESS);
      std::vector<unsigned char> in_buffer(expected.size());
      ASSERT_EQ(clEnqueueReadBuffer(s.queue, buffer, CL_TRUE, 3 * px, in_buffer.size(), in_buffer.data(), 0, nullptr,
                                    nullptr),
                CL_SUCCESS);
      EXPECT_EQ(in_buffer, expected);
      ASSERT_EQ(clEnqueueCopyBufferToImage(s.queue, buffer, b, 3 * px, origin, region, 0, nullptr, nullptr),
                CL_SUCCESS);
      ASSERT_EQ(clEnqueueReadImage(s.queue, b, CL_TRUE, origin, region, 0, 0, copied.data(), 0, nullptr, nullptr),
                CL_SUCCESS);
      EXPECT_EQ(copied, expected);

      // A map shows the image's bytes at the pitches it returns, and what is
      // written through it stays.
      size_t map_row = 0, map_slice = 0;
      // The pointer refers to the pixel at origin, not to the image's first one, so the offsets
      // below start from 0.
      auto* mapped =
          static_cast<unsigned char*>(clEnqueueMapImage(s.queue, a, CL_TRUE, CL_MAP_READ | CL_MAP_WRITE, origin, region,
                                                        &map_row, &map_slice, 0, nullptr, nullptr, &e));
      ASSERT_EQ(e, CL_SUCCESS);
      got.clear();
      for (size_t z = 0; z < region[2]; ++z)
        for (size_t y = 0; y < region[1]; ++y) {
          const size_t at = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? y * map_slice : z * map_slice + y * map_row;
          got.insert(got.end(), mapped + at, mapped + at + region[0] * px);
        }
      EXPECT_EQ(got, expected);
      // Just the first mapped pixel changes. The image is sure to hold it only after the unmap, so
      // the read back comes after that.
      std::memset(mapped, 0x42, px);
      ASSERT_EQ(clEnqueueUnmapMemObject(s.queue, a, mapped, 0, nullptr, nullptr), CL_SUCCESS);
      std::vector<unsigned char> one(px);
      const size_t single[3] = {1, 1, 1};
      ASSERT_EQ(clEnqueueReadImage(s.queue, a, CL_TRUE, origin, single, 0, 0, one.data(), 0, nullptr, nullptr),
                CL_SUCCESS);
      EXPECT_EQ(one, std::vector<unsigned char>(px, 0x42));
    }
}

// USE_HOST_PTR images read and write the application's memory at its
// pitches; COPY_HOST_PTR images copy it from those pitches.
TEST_F(Images, HostMemoryAtTheApplicationsPitches) {
  const tc_test::ClFormat f = {"RGBA", "FLOAT", CL_RGBA, CL_FLOAT};
  const Type& t = types[4];  // 2D array 13 x 7 x 3
  // Both pitches exceed the tight ones: 16 pixels (256 bytes) per row for a width of 13, and 8
  // rows (2048 bytes) per slice for a height of 7.
  const size_t px = 16, row = 16 * 16, slice = row * 8;
  // Static, so it outlives the image that uses it as storage, and aligned to the 16-byte pixel.
  alignas(16) static float host[slice / 4 * 3];
  // Each float equals its own index, so a read at a wrong pitch returns visibly different numbers.
  for (size_t i = 0; i < sizeof host / 4; ++i) host[i] = float(i);
  Mem used(make(f, t, CL_MEM_USE_HOST_PTR | CL_MEM_READ_WRITE, host, row, slice));
  Mem copied(make(f, t, CL_MEM_COPY_HOST_PTR | CL_MEM_READ_WRITE, host, row, slice));
  ASSERT_NE(used.m, nullptr);
  size_t got_row = 0, got_slice = 0;
  clGetImageInfo(used, CL_IMAGE_ROW_PITCH, sizeof got_row, &got_row, nullptr);
  clGetImageInfo(used, CL_IMAGE_SLICE_PITCH, sizeof got_slice, &got_slice, nullptr);
  EXPECT_EQ(got_row, row);
  EXPECT_EQ(got_slice, slice);
  // This pixel lies at byte 2 * 2048 + 5 * 256 + 4 * 16 = 5440, which is float 1360, so both
  // images must return 1360 to 1363.
  const size_t at[3] = {4, 5, 2}, one[3] = {1, 1, 1};
  float v[4];
  for (cl_mem m : {used.m, copied.m}) {
    ASSERT_EQ(clEnqueueReadImage(s.queue, m, CL_TRUE, at, one, 0, 0, v, 0, nullptr, nullptr), CL_SUCCESS);
    EXPECT_EQ(std::memcmp(v, reinterpret_cast<char*>(host) + 2 * slice + 5 * row + 4 * px, 16), 0);
  }
  const float w[4] = {-1, -2, -3, -4};
  ASSERT_EQ(clEnqueueWriteImage(s.queue, used, CL_TRUE, at, one, 0, 0, w, 0, nullptr, nullptr), CL_SUCCESS);
  // The array is read directly, without a map. That asks more than OpenCL promises, since an
  // implementation may cache host memory until it is mapped.
  EXPECT_EQ(std::memcmp(w, reinterpret_cast<char*>(host) + 2 * slice + 5 * row + 4 * px, 16), 0);
  size_t map_row = 0, map_slice = 0;
  cl_int e = CL_SUCCESS;
  void* p =
      clEnqueueMapImage(s.queue, used, CL_TRUE, CL_MAP_READ, at, one, &map_row, &map_slice, 0, nullptr, nullptr, &e);
  EXPECT_EQ(p, reinterpret_cast<char*>(host) + 2 * slice + 5 * row + 4 * px);
  EXPECT_EQ(map_row, row);
  EXPECT_EQ(map_slice, slice);
  clEnqueueUnmapMemObject(s.queue, used, p, 0, nullptr, nullptr);
  // The unmap is not blocking, so the queue is drained before the images are released.
  clFinish(s.queue);
}

// A 2D image of a buffer's memory, at a row pitch that is a multiple of the
// pixel (CL_DEVICE_IMAGE_PITCH_ALIGNMENT 1).
TEST_F(Images, A2DImageFromABufferSharesItsMemory) {
  cl_int e = CL_SUCCESS;
  Mem buffer(clCreateBuffer(s.context, 0, 4096, nullptr, &e));
  cl_image_format f = {CL_RG, CL_UNSIGNED_INT16};
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE2D;
  d.image_width = 10;
  d.image_height = 20;
  d.image_row_pitch = 44;  // 11 pixels of 4 bytes
  d.buffer = buffer;
  Mem image(clCreateImage(s.context, 0, &f, &d, nullptr, &e));
  ASSERT_EQ(e, CL_SUCCESS);
  const uint16_t px[2] = {0x1234, 0xFEDC};
  const size_t at[3] = {3, 9, 0}, one[3] = {1, 1, 1};
  ASSERT_EQ(clEnqueueWriteImage(s.queue, image, CL_TRUE, at, one, 0, 0, px, 0, nullptr, nullptr), CL_SUCCESS);
  uint16_t in_buffer[2];
  // Row 9 at 44 bytes plus 3 pixels of 4 bytes is byte 408. A tight pitch of 40 would give 372
  // instead.
  ASSERT_EQ(clEnqueueReadBuffer(s.queue, buffer, CL_TRUE, 9 * 44 + 3 * 4, 4, in_buffer, 0, nullptr, nullptr),
            CL_SUCCESS);
  EXPECT_EQ(std::memcmp(in_buffer, px, 4), 0);
  cl_mem associated = nullptr;
  clGetImageInfo(image, CL_IMAGE_BUFFER, sizeof associated, &associated, nullptr);
  EXPECT_EQ(associated, buffer.m);
  d.image_row_pitch = 42;  // not a multiple of the pixel: OpenCL's error for the pitch alignment
  EXPECT_EQ(clCreateImage(s.context, 0, &f, &d, nullptr, &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_IMAGE_FORMAT_DESCRIPTOR);
  // The valid pitch comes back first, so the height is the one thing wrong: 100 rows of 44 bytes
  // need 4400 bytes and the buffer has 4096.
  d.image_row_pitch = 44;
  d.image_height = 100;  // beyond the buffer
  EXPECT_EQ(clCreateImage(s.context, 0, &f, &d, nullptr, &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_IMAGE_SIZE);
}

// Fill colours of each kind: lanes as float bits, or as integers.
std::vector<tc_test::Px> fill_colours(const std::string& type) {
  // Copies the bits without changing the value, because a colour travels as four 32-bit lanes
  // whatever its kind.
  auto bits = [](float x) {
    uint32_t u;
    std::memcpy(&u, &x, 4);
    return u;
  };
  // Values on both sides of the channel limits: 300 does not fit 8 bits, 70000 and 65536 do not
  // fit 16.
  if (type.rfind("UNSIGNED", 0) == 0) return {{{5, 300, 70000, 0xFFFFFFFFu}}, {{0, 1, 255, 65536}}};
  if (type.rfind("SIGNED", 0) == 0)
    return {{{uint32_t(-5), 300, 70000, uint32_t(-70000)}}, {{uint32_t(-129), 127, uint32_t(-32769), 2}}};
  // The remaining types take float colours: values inside and outside the normalised ranges,
  // 131008, which is beyond the largest half float 65504, and infinity and NaN.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  return {{{bits(0.2f), bits(0.7f), bits(-0.3f), bits(1.3f)}},
          {{bits(0.5f), bits(1.0f / 3.0f), bits(1e-3f), bits(-1.0f)}},
          {{bits(65504.0f * 2.0f), bits(-2.5f), bits(inf), bits(nan)}}};
}

TEST_F(Images, FillsStoreWhatTheEncodingRulesGive) {
  for (const Type& t : types)
    for (const auto& f : tc_test::cl_formats()) {
      if (!exists(f, t)) continue;
      const size_t px = tc_test::pixel_bytes_of(f);
      const size_t* ext = t.extent;
      for (const tc_test::Px& colour : fill_colours(f.type)) {
        // The label shows the first lane as an integer, so a float colour appears as its bits:
        // 0.2f is printed as 1045220557.
        SCOPED_TRACE(f.name() + " " + t.name + " colour " + std::to_string(colour.v[0]));
        Mem image(make(f, t));
        std::vector<unsigned char> before(count(ext) * px, 0x77), after(before.size());
        const size_t zero[3] = {0, 0, 0};
        ASSERT_EQ(clEnqueueWriteImage(s.queue, image, CL_TRUE, zero, ext, 0, 0, before.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        const size_t origin[3] = {1, 0, ext[2] > 1 ? 1u : 0u};
        // The fill leaves the first and last column and, in layered or 3D images, the other slices
        // untouched, so a fill that runs over its region is caught.
        const size_t region[3] = {ext[0] - 2, ext[1], 1};
        ASSERT_EQ(clEnqueueFillImage(s.queue, image, colour.v, origin, region, 0, nullptr, nullptr), CL_SUCCESS);
        ASSERT_EQ(clEnqueueReadImage(s.queue, image, CL_TRUE, zero, ext, 0, 0, after.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        const std::vector<uint8_t> stored =
            tc_test::encode_pixel(f.order, f.type, tc_conform::as_written(f.type, colour));
        // Checked first, because the comparisons below read px bytes from stored.
        ASSERT_EQ(stored.size(), px);
        for (size_t z = 0; z < ext[2]; ++z)
          for (size_t y = 0; y < ext[1]; ++y)
            for (size_t x = 0; x < ext[0]; ++x) {
              // The region spans all rows, so y needs no test. For a 1D array that means all its
              // layers are filled.
              const bool inside = x >= origin[0] && x < origin[0] + region[0] && z == origin[2];
              const unsigned char* p = after.data() + ((z * ext[1] + y) * ext[0] + x) * px;
              if (inside)
                ASSERT_EQ(std::memcmp(p, stored.data(), px), 0) << x << "," << y << "," << z;
              else
                ASSERT_EQ(std::memcmp(p, before.data(), px), 0) << x << "," << y << "," << z;
            }
      }
    }
}

// A depth image's fill colour is one float: the platform reads no more.
TEST_F(Images, ADepthFillReadsOneFloat) {
  const tc_test::ClFormat f = {"DEPTH", "FLOAT", CL_DEPTH, CL_FLOAT};
  Mem image(make(f, types[3]));
  auto* colour = new float(0.625f);  // ASan: an overread of the colour would be seen
  const size_t zero[3] = {0, 0, 0}, region[3] = {13, 7, 1}, single[3] = {1, 1, 1};
  ASSERT_EQ(clEnqueueFillImage(s.queue, image, colour, zero, region, 0, nullptr, nullptr), CL_SUCCESS);
  float v = 0;
  ASSERT_EQ(clEnqueueReadImage(s.queue, image, CL_TRUE, zero, single, 0, 0, &v, 0, nullptr, nullptr), CL_SUCCESS);
  // The format stores the float itself, so the bits must come back unchanged.
  EXPECT_EQ(std::memcmp(&v, colour, 4), 0);
  delete colour;
}

}  // namespace
