// Images through the OpenCL API the way a conformance run checks what is
// not sampling: clGetImageInfo and clGetMemObjectInfo of every type, the
// errors of bad descriptors, the kernel image queries, reads without a
// sampler (1D buffer images and 2D images of a buffer included) and the
// transfers between image types, at explicit pitches and with host memory.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "conform.h"

using namespace tc_conform;
using tc_test::bitsf;
using tc_test::Px;

namespace {

class Conform : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s.ok()); }

  template <class T>
  T image_info(cl_mem m, cl_image_info what) {
    T v{};
    EXPECT_EQ(clGetImageInfo(m, what, sizeof v, &v, nullptr), CL_SUCCESS) << std::hex << what;
    return v;
  }
  template <class T>
  T mem_info(cl_mem m, cl_mem_info what) {
    T v{};
    EXPECT_EQ(clGetMemObjectInfo(m, what, sizeof v, &v, nullptr), CL_SUCCESS) << std::hex << what;
    return v;
  }
  size_t device_size(cl_device_info what) {
    size_t v = 0;
    clGetDeviceInfo(s.device, what, sizeof v, &v, nullptr);
    return v;
  }

  Session s{tc_icd_test::texelcall_platform()};
};

std::vector<unsigned char> random_bytes(size_t n, uint32_t seed) {
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(next_random(seed) >> 7);
  return v;
}

size_t pixels_of(const Type& t) { return t.ex() * t.ey() * t.ez(); }

// ---- The conversions against OpenCL's -----------------------------------------

// Distance in units of the last place of `want` (single precision).
double ulps(float got, float want) {
  if (got == want) return 0;
  const float next = std::nextafter(std::fabs(want), INFINITY);
  return std::fabs(double(got) - double(want)) / (double(next) - double(std::fabs(want)));
}

// The platform's reads decode bit for bit as the tests' codec model does
// (the reads above); this holds the model to OpenCL's conversions of the
// normalised types: c / 255.0f and the like within 1.5 ulp, with 0 and the
// largest codes (-128 and -127 of SNORM_INT8, -32768 and -32767 of
// SNORM_INT16 too) exact, for every code.
TEST(Conversions, NormalisedDecodesAreOpenCLsWithinItsPrecision) {
  struct Case {
    const char* order;
    const char* type;
    int first, last;
    float scale;
  };
  const Case cases[] = {{"RGBA", "UNORM_INT8", 0, 255, 255.0f},           {"R", "UNORM_INT16", 0, 65535, 65535.0f},
                        {"RGBA", "UNORM_INT16", 0, 65535, 65535.0f},      {"RGBA", "SNORM_INT8", -128, 127, 127.0f},
                        {"RGBA", "SNORM_INT16", -32768, 32767, 32767.0f}, {"sRGBA", "UNORM_INT8", 0, 255, 255.0f}};
  for (const Case& c : cases)
    for (int code = c.first; code <= c.last; ++code) {
      const uint32_t stored = uint32_t(code) & (c.scale > 255.0f ? 0xFFFFu : 0xFFu);
      // sRGBA: alpha is linear, the colour channels follow the sRGB curve.
      const int channel = std::string(c.order) == "sRGBA" ? 3 : 0;
      const float got = bitsf(tc_test::decode_channel(c.order, c.type, channel, stored));
      const float want = std::max(float(code) / c.scale, -1.0f);
      const bool exact = code == 0 || code == c.last || code <= -c.last;
      if (exact)
        ASSERT_EQ(tc_test::fbits(got), tc_test::fbits(want)) << c.order << " " << c.type << " " << code;
      else
        ASSERT_LE(ulps(got, want), 1.5) << c.order << " " << c.type << " " << code;
    }
}

// ---- Queries ------------------------------------------------------------------

// What every query answers for an image of each type in each listed format:
// the pitches OpenCL gives each type (row: a row's bytes, a 1D array's
// layer too; slice: a 2D slice of a 3D image, a layer of an array, 0 for the
// others), the sizes the type has (0 for those it lacks), the buffer of the
// images made from one.
TEST_F(Conform, ImageAndMemoryQueriesOfEveryTypeAndFormat) {
  for (const Type& t : types())
    for (const cl_image_format& cf : listed_formats(s.context, CL_MEM_READ_WRITE, t.type)) {
      const tc_test::ClFormat f = format_of(cf);
      SCOPED_TRACE(std::string(t.name) + " " + f.name());
      cl_int e = CL_SUCCESS;
      auto image = make_image(s, t, f, CL_MEM_READ_WRITE, {}, &e);
      ASSERT_EQ(e, CL_SUCCESS);
      const size_t px = tc_test::pixel_bytes_of(f);
      const cl_image_format got = image_info<cl_image_format>(image->image, CL_IMAGE_FORMAT);
      EXPECT_EQ(got.image_channel_order, cf.image_channel_order);
      EXPECT_EQ(got.image_channel_data_type, cf.image_channel_data_type);
      EXPECT_EQ(image_info<size_t>(image->image, CL_IMAGE_ELEMENT_SIZE), px);
      const size_t row = t.from_buffer ? image->row : t.w * px;
      EXPECT_EQ(image_info<size_t>(image->image, CL_IMAGE_ROW_PITCH), row);
      const size_t slice = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY                                      ? row
                           : t.type == CL_MEM_OBJECT_IMAGE2D_ARRAY || t.type == CL_MEM_OBJECT_IMAGE3D ? row * t.h
                                                                                                      : 0;
      EXPECT_EQ(image_info<size_t>(image->image, CL_IMAGE_SLICE_PITCH), slice);
      EXPECT_EQ(image_info<size_t>(image->image, CL_IMAGE_WIDTH), t.w);
      EXPECT_EQ(image_info<size_t>(image->image, CL_IMAGE_HEIGHT), t.h);
      EXPECT_EQ(image_info<size_t>(image->image, CL_IMAGE_DEPTH), t.d);
      EXPECT_EQ(image_info<size_t>(image->image, CL_IMAGE_ARRAY_SIZE), t.layers);
      EXPECT_EQ(image_info<cl_mem>(image->image, CL_IMAGE_BUFFER), image->buffer.m);
      EXPECT_EQ(image_info<cl_uint>(image->image, CL_IMAGE_NUM_MIP_LEVELS), 0u);
      EXPECT_EQ(image_info<cl_uint>(image->image, CL_IMAGE_NUM_SAMPLES), 0u);
      size_t n = 0;
      EXPECT_EQ(clGetImageInfo(image->image, CL_IMAGE_ROW_PITCH, 0, nullptr, &n), CL_SUCCESS);
      EXPECT_EQ(n, sizeof(size_t));
      cl_uint small = 0;
      EXPECT_EQ(clGetImageInfo(image->image, CL_IMAGE_FORMAT, sizeof small, &small, nullptr), CL_INVALID_VALUE);

      EXPECT_EQ(mem_info<cl_mem_object_type>(image->image, CL_MEM_TYPE), t.type);
      EXPECT_EQ(mem_info<cl_mem_flags>(image->image, CL_MEM_FLAGS) & CL_MEM_READ_WRITE, CL_MEM_READ_WRITE);
      EXPECT_EQ(mem_info<cl_mem>(image->image, CL_MEM_ASSOCIATED_MEMOBJECT), image->buffer.m);
      EXPECT_EQ(mem_info<cl_context>(image->image, CL_MEM_CONTEXT), s.context);
      EXPECT_EQ(mem_info<void*>(image->image, CL_MEM_HOST_PTR), nullptr);
      EXPECT_EQ(mem_info<size_t>(image->image, CL_MEM_OFFSET), 0u);
      // The data store holds every pixel at the pitches reported.
      const size_t layers = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? t.layers : t.ez(),
                   rows = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? 1 : t.ey();
      const size_t needed = (layers - 1) * slice + (rows - 1) * row + t.w * px;
      EXPECT_GE(mem_info<size_t>(image->image, CL_MEM_SIZE), needed);
      // A map answers the same pitches, and a pixel lies where they say.
      size_t map_row = 1, map_slice = 1;
      const size_t zero[3] = {0, 0, 0}, all[3] = {t.ex(), t.ey(), t.ez()};
      const size_t at[3] = {t.ex() - 1, t.ey() - 1, t.ez() - 1}, one[3] = {1, 1, 1};
      auto* base = static_cast<unsigned char*>(clEnqueueMapImage(s.queue, image->image, CL_TRUE, CL_MAP_READ, zero, all,
                                                                 &map_row, &map_slice, 0, nullptr, nullptr, &e));
      ASSERT_EQ(e, CL_SUCCESS);
      EXPECT_EQ(map_row, row);
      EXPECT_EQ(map_slice, slice);
      auto* last = static_cast<unsigned char*>(clEnqueueMapImage(s.queue, image->image, CL_TRUE, CL_MAP_READ, at, one,
                                                                 &map_row, &map_slice, 0, nullptr, nullptr, &e));
      ASSERT_EQ(e, CL_SUCCESS);
      EXPECT_EQ(size_t(last - base), (layers - 1) * slice + (rows - 1) * row + (t.w - 1) * px);
      clEnqueueUnmapMemObject(s.queue, image->image, last, 0, nullptr, nullptr);
      clEnqueueUnmapMemObject(s.queue, image->image, base, 0, nullptr, nullptr);
      EXPECT_EQ(mem_info<cl_uint>(image->image, CL_MEM_MAP_COUNT), 0u);
      if (image->buffer.m) {
        cl_uint refs = mem_info<cl_uint>(image->buffer, CL_MEM_REFERENCE_COUNT);
        EXPECT_EQ(refs, 1u);  // the image's hold on its buffer is not the application's
      }
    }
}

// Images of the application's memory keep its pitches and pointer; copies of
// it are tightly packed.
TEST_F(Conform, HostMemoryImagesReportTheirPitches) {
  const tc_test::ClFormat f = {"RG", "UNSIGNED_INT16", CL_RG, CL_UNSIGNED_INT16};
  const size_t px = 4;
  for (const Type& t : types()) {
    if (t.type == CL_MEM_OBJECT_IMAGE1D_BUFFER || t.from_buffer) continue;
    SCOPED_TRACE(t.name);
    const bool sliced = t.type != CL_MEM_OBJECT_IMAGE1D && t.type != CL_MEM_OBJECT_IMAGE2D;
    const size_t row = (t.w + 2) * px;
    const size_t slice = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? 2 * row
                         : sliced                              ? row * (t.h + 1)
                                                               : 0;  // multiples of the row pitch
    const size_t rows = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? 1 : t.ey(),
                 layers = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? t.layers : t.ez();
    // 1D images have no row pitch of their own: 0 is the only pitch.
    const size_t given_row = t.type == CL_MEM_OBJECT_IMAGE1D ? 0 : row;
    std::vector<unsigned char> host = random_bytes((sliced ? slice * layers : row * rows) + 16, 7);
    cl_image_format format = {f.cl_order, f.cl_type};
    cl_image_desc d = descriptor_of(t, given_row, slice);
    cl_int e = CL_SUCCESS;
    Mem used(clCreateImage(s.context, CL_MEM_USE_HOST_PTR, &format, &d, host.data(), &e));
    ASSERT_EQ(e, CL_SUCCESS);
    Mem copied(clCreateImage(s.context, CL_MEM_COPY_HOST_PTR, &format, &d, host.data(), &e));
    ASSERT_EQ(e, CL_SUCCESS);
    const size_t used_row = given_row ? given_row : t.w * px;
    EXPECT_EQ(image_info<size_t>(used, CL_IMAGE_ROW_PITCH), used_row);
    EXPECT_EQ(image_info<size_t>(used, CL_IMAGE_SLICE_PITCH), slice);
    EXPECT_EQ(mem_info<void*>(used, CL_MEM_HOST_PTR), host.data());
    EXPECT_EQ(mem_info<void*>(copied, CL_MEM_HOST_PTR), nullptr);
    EXPECT_EQ(image_info<size_t>(copied, CL_IMAGE_ROW_PITCH), t.w * px);
    // Both hold the host's pixels: read back tightly packed.
    std::vector<unsigned char> want;
    for (size_t l = 0; l < layers; ++l)
      for (size_t y = 0; y < rows; ++y) {
        const unsigned char* p = host.data() + l * slice + y * used_row;
        want.insert(want.end(), p, p + t.w * px);
      }
    const size_t zero[3] = {0, 0, 0}, region[3] = {t.ex(), t.ey(), t.ez()};
    for (cl_mem m : {used.m, copied.m}) {
      std::vector<unsigned char> back(want.size());
      ASSERT_EQ(clEnqueueReadImage(s.queue, m, CL_TRUE, zero, region, 0, 0, back.data(), 0, nullptr, nullptr),
                CL_SUCCESS);
      EXPECT_EQ(back, want);
    }
    // A map of the image of host memory is that memory, at its pitches.
    size_t map_row = 0, map_slice = 0;
    const size_t at[3] = {1, t.ey() > 1 ? 1u : 0u, t.ez() > 1 ? 1u : 0u}, one[3] = {1, 1, 1};
    void* p = clEnqueueMapImage(s.queue, used, CL_TRUE, CL_MAP_READ, at, one, &map_row, sliced ? &map_slice : nullptr,
                                0, nullptr, nullptr, &e);
    ASSERT_EQ(e, CL_SUCCESS);
    const size_t layer = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? at[1] : at[2];
    const size_t y = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? 0 : at[1];
    EXPECT_EQ(p, host.data() + layer * slice + y * used_row + px);
    EXPECT_EQ(map_row, used_row);
    if (sliced) {
      EXPECT_EQ(map_slice, slice);
    }
    clEnqueueUnmapMemObject(s.queue, used, p, 0, nullptr, nullptr);
    clFinish(s.queue);
  }
}

// ---- Bad descriptors ------------------------------------------------------------

struct BadImage {
  const char* what;
  cl_int error;
  cl_mem_object_type type;
  size_t w, h, d, layers, row, slice;
  bool host;  // a host pointer with COPY_HOST_PTR
  cl_channel_order order = CL_RGBA;
  cl_channel_type data_type = CL_UNORM_INT8;
  cl_uint mips = 0;
};

TEST_F(Conform, BadDescriptorsGiveTheirErrors) {
  const size_t w2 = device_size(CL_DEVICE_IMAGE2D_MAX_WIDTH), h2 = device_size(CL_DEVICE_IMAGE2D_MAX_HEIGHT);
  const size_t w3 = device_size(CL_DEVICE_IMAGE3D_MAX_WIDTH), d3 = device_size(CL_DEVICE_IMAGE3D_MAX_DEPTH);
  const size_t layers = device_size(CL_DEVICE_IMAGE_MAX_ARRAY_SIZE);
  const BadImage cases[] = {
      {"2D width 0", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE2D, 0, 4, 0, 0, 0, 0, false},
      {"2D height 0", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE2D, 4, 0, 0, 0, 0, 0, false},
      {"3D depth 0", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE3D, 4, 4, 0, 0, 0, 0, false},
      {"array of no layers", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE2D_ARRAY, 4, 4, 0, 0, 0, 0, false},
      {"1D array of no layers", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE1D_ARRAY, 4, 0, 0, 0, 0, 0, false},
      {"2D too wide", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE2D, w2 + 1, 1, 0, 0, 0, 0, false},
      {"2D too high", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE2D, 1, h2 + 1, 0, 0, 0, 0, false},
      {"1D too wide", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE1D, w2 + 1, 0, 0, 0, 0, 0, false},
      {"3D too wide", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE3D, w3 + 1, 1, 1, 0, 0, 0, false},
      {"3D too deep", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE3D, 1, 1, d3 + 1, 0, 0, 0, false},
      {"too many layers", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE2D_ARRAY, 1, 1, 0, layers + 1, 0, 0, false},
      {"too many 1D layers", CL_INVALID_IMAGE_SIZE, CL_MEM_OBJECT_IMAGE1D_ARRAY, 1, 0, 0, layers + 1, 0, 0, false},
      {"row pitch without host memory", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0, 64, 0, false},
      {"slice pitch without host memory", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 0, 0, 256,
       false},
      {"row pitch short of a row", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0, 12, 0, true},
      {"row pitch no multiple of the pixel", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0, 18, 0,
       true},
      {"slice pitch short of a slice", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 0, 16, 60, true},
      {"slice pitch no multiple of the row pitch", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 0, 16,
       72, true},
      {"layer pitch short of a 2D layer", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D_ARRAY, 4, 4, 0, 2, 16, 48,
       true},
      {"layer pitch short of a 1D layer", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE1D_ARRAY, 4, 0, 0, 2, 16, 8,
       true},
      {"1D array row pitch short", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE1D_ARRAY, 4, 0, 0, 2, 8, 0, true},
      {"1D buffer image without a buffer", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE1D_BUFFER, 4, 0, 0, 0, 0, 0,
       false},
      {"mipmap levels", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0, 0, 0, false, CL_RGBA,
       CL_UNORM_INT8, 2},
      {"no image type", CL_INVALID_IMAGE_DESCRIPTOR, CL_MEM_OBJECT_BUFFER, 4, 4, 0, 0, 0, 0, false},
      {"unknown channel order", CL_INVALID_IMAGE_FORMAT_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0, 0, 0, false,
       0x1234, CL_UNORM_INT8},
      {"unknown channel type", CL_INVALID_IMAGE_FORMAT_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0, 0, 0, false,
       CL_RGBA, 0x1234},
      {"an order and type OpenCL does not pair", CL_INVALID_IMAGE_FORMAT_DESCRIPTOR, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0,
       0, 0, false, CL_RGB, CL_FLOAT},
      {"a format not served", CL_IMAGE_FORMAT_NOT_SUPPORTED, CL_MEM_OBJECT_IMAGE2D, 4, 4, 0, 0, 0, 0, false, CL_ARGB,
       CL_UNORM_INT8},
      {"depth in a 3D image", CL_IMAGE_FORMAT_NOT_SUPPORTED, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 0, 0, 0, false, CL_DEPTH,
       CL_FLOAT},
  };
  std::vector<unsigned char> host(1 << 16, 0);
  for (const BadImage& c : cases) {
    cl_image_format format = {c.order, c.data_type};
    cl_image_desc d = {};
    d.image_type = c.type;
    d.image_width = c.w;
    d.image_height = c.h;
    d.image_depth = c.d;
    d.image_array_size = c.layers;
    d.image_row_pitch = c.row;
    d.image_slice_pitch = c.slice;
    d.num_mip_levels = c.mips;
    cl_int e = CL_SUCCESS;
    cl_mem m = clCreateImage(s.context, CL_MEM_READ_WRITE | (c.host ? CL_MEM_COPY_HOST_PTR : 0), &format, &d,
                             c.host ? host.data() : nullptr, &e);
    EXPECT_EQ(m, nullptr) << c.what;
    EXPECT_EQ(e, c.error) << c.what;
    if (m) clReleaseMemObject(m);
  }
}

// Images of a buffer's memory: the pitch and base address alignments the
// device reports are what it asks; a buffer too small for the image, and
// host pointer flags of the image's own, are refused.
TEST_F(Conform, ImagesOfABufferHonourTheAlignmentQueries) {
  cl_uint pitch_align = 0, base_align = 0;
  ASSERT_EQ(clGetDeviceInfo(s.device, CL_DEVICE_IMAGE_PITCH_ALIGNMENT, sizeof pitch_align, &pitch_align, nullptr),
            CL_SUCCESS);
  ASSERT_EQ(clGetDeviceInfo(s.device, CL_DEVICE_IMAGE_BASE_ADDRESS_ALIGNMENT, sizeof base_align, &base_align, nullptr),
            CL_SUCCESS);
  ASSERT_GE(pitch_align, 1u);
  ASSERT_GE(base_align, 1u);
  const size_t px = 16;  // RGBA FLOAT: the alignments are in pixels
  alignas(64) static unsigned char host[1 << 16];
  cl_image_format format = {CL_RGBA, CL_FLOAT};
  auto make = [&](size_t offset, size_t w, size_t h, size_t row, cl_mem_flags flags, cl_int* e) {
    Mem* buffer = new Mem(clCreateBuffer(s.context, CL_MEM_USE_HOST_PTR, 1 << 12, host + offset, e));
    cl_image_desc d = {};
    d.image_type = CL_MEM_OBJECT_IMAGE2D;
    d.image_width = w;
    d.image_height = h;
    d.image_row_pitch = row;
    d.buffer = *buffer;
    cl_mem m = clCreateImage(s.context, flags, &format, &d, nullptr, e);
    delete buffer;  // the image holds its buffer
    return m;
  };
  cl_int e = CL_SUCCESS;
  // At the alignments: made, and its pixels are the buffer's.
  Mem good(make(base_align * px, 3, 4, (3 + pitch_align) * px, 0, &e));
  ASSERT_EQ(e, CL_SUCCESS);
  EXPECT_EQ(image_info<size_t>(good, CL_IMAGE_ROW_PITCH), (3 + pitch_align) * px);
  float pixel[4];
  const size_t at[3] = {2, 3, 0}, one[3] = {1, 1, 1};
  std::memcpy(host + base_align * px + 3 * (3 + pitch_align) * px + 2 * px, "0123456789abcdef", 16);
  ASSERT_EQ(clEnqueueReadImage(s.queue, good, CL_TRUE, at, one, 0, 0, pixel, 0, nullptr, nullptr), CL_SUCCESS);
  EXPECT_EQ(std::memcmp(pixel, "0123456789abcdef", 16), 0);
  struct Case {
    const char* what;
    size_t offset, w, h, row;
    cl_mem_flags flags;
    cl_int error;
  };
  const Case cases[] = {
      // OpenCL: a 2D image of a buffer whose pitch or base address breaks
      // the alignment rules is CL_INVALID_IMAGE_FORMAT_DESCRIPTOR.
      {"row pitch off the pitch alignment", 0, 3, 4, 3 * px + 4, 0, CL_INVALID_IMAGE_FORMAT_DESCRIPTOR},
      {"base address off its alignment", 4, 3, 4, 0, 0, CL_INVALID_IMAGE_FORMAT_DESCRIPTOR},
      {"row pitch short of a row", 0, 3, 4, 2 * px, 0, CL_INVALID_IMAGE_DESCRIPTOR},
      {"rows beyond the buffer", 0, 16, 17, 0, 0, CL_INVALID_IMAGE_SIZE},
      {"host pointer flags of its own", 0, 3, 4, 0, CL_MEM_COPY_HOST_PTR, CL_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    cl_mem m = make(c.offset, c.w, c.h, c.row, c.flags, &e);
    EXPECT_EQ(m, nullptr) << c.what;
    EXPECT_EQ(e, c.error) << c.what;
    if (m) clReleaseMemObject(m);
  }
  // A 1D buffer image wider than its buffer.
  Mem buffer(clCreateBuffer(s.context, 0, 64, nullptr, &e));
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE1D_BUFFER;
  d.image_width = 5;
  d.buffer = buffer;
  EXPECT_EQ(clCreateImage(s.context, 0, &format, &d, nullptr, &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_IMAGE_SIZE);
  d.image_width = 4;
  Mem fits(clCreateImage(s.context, 0, &format, &d, nullptr, &e));
  EXPECT_EQ(e, CL_SUCCESS);
}

// ---- Kernel image queries --------------------------------------------------------

// query_<type>(read_only image r, write_only image w, out): each image's
// get_image_* values, -1 after the last, r's from out[0] and w's from
// out[16]; and the depth forms (query_<type>_depth).
std::string query_kernels() {
  std::string s;
  for (const Type& t : types()) {
    if (t.from_buffer) continue;
    const int dims = t.dims();
    auto body = [&](const char* img, int at) {
      std::string b = std::string("{ int i = ") + std::to_string(at) + "; o[i++] = get_image_width(" + img +
                      "); o[i++] = get_image_channel_data_type(" + img + "); o[i++] = get_image_channel_order(" + img +
                      ");";
      if (dims > 1) b += std::string(" o[i++] = get_image_height(") + img + ");";
      if (dims > 2) b += std::string(" o[i++] = get_image_depth(") + img + ");";
      if (t.array()) b += std::string(" o[i++] = (int)get_image_array_size(") + img + ");";
      if (dims == 2) b += std::string(" int2 d = get_image_dim(") + img + "); o[i++] = d.x; o[i++] = d.y;";
      if (dims == 3)
        b += std::string(" int4 d = get_image_dim(") + img +
             "); o[i++] = d.x; o[i++] = d.y; o[i++] = d.z; o[i++] = d.w;";
      return b + " o[i] = -1; }";
    };
    for (const std::string& image : {std::string(t.cl_type), t.has_depth ? depth_type(t) : std::string()}) {
      if (image.empty()) continue;
      s += std::string("kernel void query_") + t.name + (image == t.cl_type ? "" : "_depth") + "(read_only " + image +
           " r, write_only " + image + " w, global int* o) { " + body("r", 0) + " " + body("w", 16) + " }\n";
    }
  }
  return s;
}

// get_image_* of every type and format listed for reading and writing, of
// a read-only and a write-only image: the sizes, and the channel order and
// type as the CLK_ constants (the values of the CL_ ones).
TEST_F(Conform, KernelImageQueriesOfEveryTypeAndFormat) {
  Programs programs(s, query_kernels());
  ASSERT_TRUE(programs.ok()) << programs.log();
  cl_int e = CL_SUCCESS;
  Mem out(clCreateBuffer(s.context, 0, 32 * sizeof(cl_int), nullptr, &e));
  for (const Type& t : types()) {
    const std::vector<cl_image_format> writable = listed_formats(s.context, CL_MEM_WRITE_ONLY, t.type);
    for (const cl_image_format& cf : listed_formats(s.context, CL_MEM_READ_ONLY, t.type)) {
      if (std::none_of(writable.begin(), writable.end(), [&](const cl_image_format& w) {
            return w.image_channel_order == cf.image_channel_order &&
                   w.image_channel_data_type == cf.image_channel_data_type;
          }))
        continue;
      const tc_test::ClFormat f = format_of(cf);
      SCOPED_TRACE(std::string(t.name) + " " + f.name());
      auto read = make_image(s, t, f, CL_MEM_READ_ONLY, {}, &e);
      ASSERT_EQ(e, CL_SUCCESS);
      auto write = make_image(s, t, f, CL_MEM_WRITE_ONLY, {}, &e);
      ASSERT_EQ(e, CL_SUCCESS);
      std::vector<cl_int> got(32, -7);
      clEnqueueWriteBuffer(s.queue, out, CL_TRUE, 0, 128, got.data(), 0, nullptr, nullptr);
      const std::string name = kernel_name("query", t, f);
      ASSERT_EQ(run(s, programs.kernel(name), 1, read->image.m, write->image.m, out.m), CL_SUCCESS) << name;
      clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, 128, got.data(), 0, nullptr, nullptr);
      std::vector<cl_int> want = {cl_int(t.w), cl_int(cf.image_channel_data_type), cl_int(cf.image_channel_order)};
      if (t.dims() > 1) want.push_back(cl_int(t.h));
      if (t.dims() > 2) want.push_back(cl_int(t.d));
      if (t.array()) want.push_back(cl_int(t.layers));
      if (t.dims() == 2) want.insert(want.end(), {cl_int(t.w), cl_int(t.h)});
      if (t.dims() == 3) want.insert(want.end(), {cl_int(t.w), cl_int(t.h), cl_int(t.d), 0});
      want.push_back(-1);
      EXPECT_EQ(std::vector<cl_int>(got.begin(), got.begin() + long(want.size())), want) << "read-only";
      EXPECT_EQ(std::vector<cl_int>(got.begin() + 16, got.begin() + 16 + long(want.size())), want) << "write-only";
    }
  }
}

// ---- Reads without a sampler -------------------------------------------------------

// read_imagef/i/ui(image, int coordinates) of every type and listed format
// (1D buffer images and 2D images of a buffer's memory included): every
// pixel bit for bit, NaN as any NaN; coordinates outside the image (OpenCL
// leaves their result undefined) give the border colour, the built-ins'
// nearest CLAMP read, and touch no memory outside.
TEST_F(Conform, ReadsWithoutASamplerOfEveryTypeAndFormat) {
  Programs programs(s, read_kernels());
  ASSERT_TRUE(programs.ok()) << programs.log();
  for (const Type& t : types())
    for (const cl_image_format& cf : listed_formats(s.context, CL_MEM_READ_ONLY, t.type)) {
      const tc_test::ClFormat f = format_of(cf);
      SCOPED_TRACE(std::string(t.name) + " " + f.name());
      const size_t px = tc_test::pixel_bytes_of(f);
      const std::vector<unsigned char> bytes =
          random_bytes(pixels_of(t) * px, cf.image_channel_order * 977 + cf.image_channel_data_type);
      cl_int e = CL_SUCCESS;
      auto image = make_image(s, t, f, CL_MEM_READ_ONLY, bytes, &e);
      ASSERT_EQ(e, CL_SUCCESS);
      // Every pixel, then x outside on both sides (and y, z where they exist)
      // in every layer.
      std::vector<cl_int4> coords;
      std::vector<long> pixel;  // the pixel index, or -1 for the border colour
      const long w = long(t.w), h = t.h ? long(t.h) : 1, d = t.d ? long(t.d) : 1,
                 layers = t.layers ? long(t.layers) : 1;
      auto add = [&](long x, long y, long z, long l) {
        cl_int4 c = {{cl_int(x), cl_int(y), cl_int(z), 0}};
        if (t.array()) c.s[t.dims()] = cl_int(l);
        coords.push_back(c);
        const bool inside = x >= 0 && x < w && y >= 0 && y < h && z >= 0 && z < d;
        pixel.push_back(inside ? ((l * d + z) * h + y) * w + x : -1);
      };
      for (long l = 0; l < layers; ++l)
        for (long z = 0; z < d; ++z)
          for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) add(x, y, z, l);
      for (long l = 0; l < layers; ++l)
        for (long o : {-1L, -1000L, w, w + 7, long(INT32_MIN), long(INT32_MAX)}) {
          add(o, 0, 0, l);
          if (t.dims() > 1) add(0, o == w ? h : o, 0, l);
          if (t.dims() > 2) add(0, 0, o == w ? d : o, l);
        }
      Mem in(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, coords.size() * 16, coords.data(), &e));
      Mem out(clCreateBuffer(s.context, 0, coords.size() * 16, nullptr, &e));
      const std::string name = kernel_name("pixel", t, f);
      ASSERT_EQ(run(s, programs.kernel(name), coords.size(), image->image.m, in.m, out.m, kind_index(f)), CL_SUCCESS)
          << name;
      std::vector<Px> got(coords.size());
      clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, got.size() * 16, got.data(), 0, nullptr, nullptr);
      int wrong = 0;
      for (size_t i = 0; i < coords.size() && wrong < 5; ++i) {
        Px want = pixel[i] < 0 ? tc_test::border_of(f.order, f.type)
                               : tc_test::decode_pixel(f.order, f.type, bytes.data() + size_t(pixel[i]) * px);
        if (f.order == "DEPTH") want = tc_test::px(want.v[0], 0, 0, 0);
        bool same = true;
        for (int l = 0; l < 4; ++l)
          same &= got[i].v[l] == want.v[l] ||
                  (!tc_test::is_integer_type(f.type) && std::isnan(bitsf(got[i].v[l])) && std::isnan(bitsf(want.v[l])));
        if (!same) {
          ++wrong;
          ADD_FAILURE() << "at " << coords[i].s[0] << "," << coords[i].s[1] << "," << coords[i].s[2] << ","
                        << coords[i].s[3] << std::hex << ": got " << got[i].v[0] << " " << got[i].v[1] << " "
                        << got[i].v[2] << " " << got[i].v[3] << " want " << want.v[0] << " " << want.v[1] << " "
                        << want.v[2] << " " << want.v[3];
        }
      }
    }
}

// ---- Kernel writes ------------------------------------------------------------------

// write_imagef/i/ui of every type, one kernel per type with the kind an
// argument: write_<type>(write-only image, read-write image, coordinates,
// colour bits, out, kind) writes each colour to both images, and out gets
// the read-write image's pixel read before its write; and the depth forms.
std::string write_kernels() {
  std::string s =
      "#pragma OPENCL EXTENSION cl_khr_3d_image_writes : enable\n"
      "#define WRITE_KIND(img, c, v) if (kind == 0) write_imagef(img, c, as_float4(v)); else if (kind == 1) "
      "write_imagei(img, c, as_int4(v)); else write_imageui(img, c, v)\n"
      "#define WRITE_DEPTH(img, c, v) write_imagef(img, c, as_float((v).x))\n"
      "#define READ_KIND(img, c) (kind == 0 ? as_uint4(read_imagef(img, c)) : kind == 1 ? as_uint4(read_imagei(img, "
      "c)) : read_imageui(img, c))\n"
      "#define READ_DEPTH(img, c) (uint4)(as_uint(read_imagef(img, c)), 0, 0, 0)\n"
      "#define WRITE(NAME, IMAGE, COORD, RD, WR) kernel void NAME(write_only IMAGE w, read_write IMAGE rw, "
      "global const int4* c, global const uint4* v, global uint4* out, int kind) { size_t i = get_global_id(0); "
      "int4 q = c[i]; WR(w, COORD, v[i]); out[i] = RD(rw, COORD); WR(rw, COORD, v[i]); }\n";
  for (const Type& t : types()) {
    if (t.from_buffer) continue;
    s += std::string("WRITE(write_") + t.name + ", " + t.cl_type + ", " + t.int_coord + ", READ_KIND, WRITE_KIND)\n";
    if (t.has_depth)
      s += std::string("WRITE(write_") + t.name + "_depth, " + depth_type(t) + ", " + t.int_coord +
           ", READ_DEPTH, WRITE_DEPTH)\n";
  }
  return s;
}

// Colours of each kind: integers of every magnitude, and floats in and
// around [-1, 1] with NaN, infinities, denormals, half's limits and values
// on the rounding ties of the 8-bit codes among them.
Px colour_for(tc_test::Kind kind, uint32_t& seed) {
  Px c;
  for (uint32_t& lane : c.v) {
    const uint32_t r = next_random(seed);
    if (kind != tc_test::Kind::Float) {
      lane = r >> (r & 7) * 4;  // small and large
      if (kind == tc_test::Kind::Int && (r & 8)) lane = uint32_t(-int32_t(lane));
      continue;
    }
    static const uint32_t extreme[] = {0x7FC00000u, 0xFFC00001u, 0x7F800000u, 0xFF800000u, 0x00000001u,
                                       0x80000000u, 0x0006F3A1u, 0x477FE000u, 0x477FF000u, 0x501502F9u,
                                       0x3B000000u, 0x3C008081u, 0x3F7FFFFFu, 0x3F800001u, 0xBF800001u};
    lane = (r & 7) == 0 ? extreme[(r >> 3) % 15] : tc_test::fbits((float(r >> 8) / 16777216.0f) * 2.5f - 1.25f);
  }
  return c;
}

// Every pixel but every fifth written once by its own work-item, and
// writes outside the image (dropped: OpenCL leaves them undefined, the
// platform writes nothing), to a write-only and a read-write image of every
// type and format listed for both: each then holds the encoded colours
// where written and its own bytes elsewhere, and the read-write image's
// reads before the writes are its pixels.
TEST_F(Conform, KernelWritesOfEveryTypeAndFormat) {
  Programs programs(s, write_kernels(), "-cl-std=CL3.0");
  ASSERT_TRUE(programs.ok()) << programs.log();
  for (const Type& t : types()) {
    const std::vector<cl_image_format> both = listed_formats(s.context, CL_MEM_READ_WRITE, t.type);
    for (const cl_image_format& cf : listed_formats(s.context, CL_MEM_WRITE_ONLY, t.type)) {
      if (std::none_of(both.begin(), both.end(), [&](const cl_image_format& b) {
            return b.image_channel_order == cf.image_channel_order &&
                   b.image_channel_data_type == cf.image_channel_data_type;
          }))
        continue;
      const tc_test::ClFormat f = format_of(cf);
      SCOPED_TRACE(std::string(t.name) + " " + f.name());
      const size_t px = tc_test::pixel_bytes_of(f);
      uint32_t seed = cf.image_channel_order * 131 + cf.image_channel_data_type;
      const std::vector<unsigned char> before = random_bytes(pixels_of(t) * px, seed);
      cl_int e = CL_SUCCESS;
      auto write_only = make_image(s, t, f, CL_MEM_WRITE_ONLY, before, &e);
      ASSERT_EQ(e, CL_SUCCESS);
      auto read_write = make_image(s, t, f, CL_MEM_READ_WRITE, before, &e);
      ASSERT_EQ(e, CL_SUCCESS);
      const long w = long(t.w), h = t.h ? long(t.h) : 1, d = t.d ? long(t.d) : 1,
                 layers = t.layers ? long(t.layers) : 1;
      std::vector<cl_int4> coords;
      std::vector<Px> colours;
      std::vector<long> pixel;
      auto add = [&](long x, long y, long z, long l, long index) {
        cl_int4 c = {{cl_int(x), cl_int(y), cl_int(z), 0}};
        if (t.array()) c.s[t.dims()] = cl_int(l);
        coords.push_back(c);
        colours.push_back(colour_for(tc_test::kind_of(f.type), seed));
        if (f.order == "DEPTH") colours.back() = tc_test::px(colours.back().v[0], 0, 0, 0);
        pixel.push_back(index);
      };
      long index = 0;
      for (long l = 0; l < layers; ++l)
        for (long z = 0; z < d; ++z)
          for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x, ++index)
              if (index % 5) add(x, y, z, l, index);
      for (long o : {-1L, w, long(INT32_MIN)}) {
        add(o, 0, 0, 0, -1);
        if (t.dims() > 1) add(0, o == w ? h : o, 0, 0, -1);
        if (t.dims() > 2) add(0, 0, o == w ? d : o, 0, -1);
        if (t.array()) add(0, 0, 0, o == w ? layers : o, -1);
      }
      Mem in(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, coords.size() * 16, coords.data(), &e));
      Mem values(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, colours.size() * 16, colours.data(), &e));
      Mem out(clCreateBuffer(s.context, 0, coords.size() * 16, nullptr, &e));
      const std::string name = kernel_name("write", t, f);
      ASSERT_EQ(run(s, programs.kernel(name), coords.size(), write_only->image.m, read_write->image.m, in.m, values.m,
                    out.m, kind_index(f)),
                CL_SUCCESS)
          << name;
      std::vector<unsigned char> want = before;
      for (size_t i = 0; i < coords.size(); ++i)
        if (pixel[i] >= 0) {
          const std::vector<uint8_t> stored = tc_test::encode_pixel(f.order, f.type, as_written(f.type, colours[i]));
          std::memcpy(want.data() + size_t(pixel[i]) * px, stored.data(), px);
        }
      for (const auto* image : {write_only.get(), read_write.get()}) {
        SCOPED_TRACE(image == write_only.get() ? "write-only" : "read-write");
        std::vector<unsigned char> got(before.size());
        const size_t zero[3] = {0, 0, 0}, all[3] = {t.ex(), t.ey(), t.ez()};
        ASSERT_EQ(clEnqueueReadImage(s.queue, image->image, CL_TRUE, zero, all, 0, 0, got.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        int wrong = 0;
        for (size_t p = 0; p < pixels_of(t) && wrong < 5; ++p)
          if (std::memcmp(got.data() + p * px, want.data() + p * px, px) != 0) {
            ++wrong;
            const auto it = std::find(pixel.begin(), pixel.end(), long(p));
            const Px c = it == pixel.end() ? Px{} : colours[size_t(it - pixel.begin())];
            ADD_FAILURE() << "pixel " << p << (it == pixel.end() ? " (not written)" : " colour ") << std::hex << c.v[0]
                          << " " << c.v[1] << " " << c.v[2] << " " << c.v[3];
          }
      }
      // The reads before the writes (outside the image they are undefined).
      std::vector<Px> read(coords.size());
      clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, read.size() * 16, read.data(), 0, nullptr, nullptr);
      for (size_t i = 0; i < coords.size(); ++i) {
        if (pixel[i] < 0) continue;
        Px was = tc_test::decode_pixel(f.order, f.type, before.data() + size_t(pixel[i]) * px);
        if (f.order == "DEPTH") was = tc_test::px(was.v[0], 0, 0, 0);
        bool same = true;
        for (int l = 0; l < 4; ++l)
          same &= read[i].v[l] == was.v[l] ||
                  (!tc_test::is_integer_type(f.type) && std::isnan(bitsf(read[i].v[l])) && std::isnan(bitsf(was.v[l])));
        ASSERT_TRUE(same) << "read before the write at pixel " << pixel[i];
      }
    }
  }
}

// ---- Transfers between types and at explicit pitches ------------------------------

// Copies between image types: a 2D image and a 2D array's layer, a 2D image
// and a 3D image's slice, a 1D image and a 1D array's layer, a 1D array and
// a 2D image (layers as rows), a 2D array and a 3D image, 1D buffer images.
TEST_F(Conform, CopiesBetweenImageTypes) {
  const tc_test::ClFormat f = {"RGBA", "UNSIGNED_INT16", CL_RGBA, CL_UNSIGNED_INT16};
  const size_t px = 8;
  auto type = [](const char* name) {
    for (const Type& t : types())
      if (std::string(t.name) == name) return t;
    return types().front();
  };
  struct Case {
    const char* src;
    const char* dst;
    size_t so[3], dso[3], region[3];
  };
  const Case cases[] = {
      {"2d", "2darray", {1, 2, 0}, {3, 0, 4}, {8, 5, 1}},       {"2darray", "2d", {2, 1, 3}, {0, 2, 0}, {9, 4, 1}},
      {"2d", "3d", {0, 0, 0}, {2, 1, 3}, {10, 6, 1}},           {"3d", "2d", {3, 2, 4}, {1, 0, 0}, {7, 5, 1}},
      {"1d", "1darray", {2, 0, 0}, {1, 3, 0}, {9, 1, 1}},       {"1darray", "1d", {0, 4, 0}, {4, 0, 0}, {8, 1, 1}},
      {"1darray", "2d", {1, 1, 0}, {0, 2, 0}, {10, 3, 1}},      {"2d", "1darray", {2, 3, 0}, {0, 1, 0}, {11, 4, 1}},
      {"2darray", "3d", {1, 1, 1}, {0, 0, 0}, {10, 5, 3}},      {"3d", "2darray", {0, 2, 1}, {2, 0, 1}, {11, 4, 4}},
      {"1dbuffer", "1d", {5, 0, 0}, {0, 0, 0}, {12, 1, 1}},     {"1d", "1dbuffer", {0, 0, 0}, {7, 0, 0}, {13, 1, 1}},
      {"2dbuffer", "2darray", {1, 1, 0}, {0, 0, 2}, {9, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.src) + " to " + c.dst);
    const Type ts = type(c.src), td = type(c.dst);
    const std::vector<unsigned char> src_bytes = random_bytes(pixels_of(ts) * px, 3),
                                     dst_bytes = random_bytes(pixels_of(td) * px, 4);
    cl_int e = CL_SUCCESS;
    auto src = make_image(s, ts, f, CL_MEM_READ_WRITE, src_bytes, &e);
    ASSERT_EQ(e, CL_SUCCESS);
    auto dst = make_image(s, td, f, CL_MEM_READ_WRITE, dst_bytes, &e);
    ASSERT_EQ(e, CL_SUCCESS);
    ASSERT_EQ(clEnqueueCopyImage(s.queue, src->image, dst->image, c.so, c.dso, c.region, 0, nullptr, nullptr),
              CL_SUCCESS);
    std::vector<unsigned char> got(dst_bytes.size());
    const size_t zero[3] = {0, 0, 0}, all[3] = {td.ex(), td.ey(), td.ez()};
    ASSERT_EQ(clEnqueueReadImage(s.queue, dst->image, CL_TRUE, zero, all, 0, 0, got.data(), 0, nullptr, nullptr),
              CL_SUCCESS);
    // The region's pixels moved, x y z in each image's own region terms.
    std::vector<unsigned char> want = dst_bytes;
    for (size_t z = 0; z < c.region[2]; ++z)
      for (size_t y = 0; y < c.region[1]; ++y)
        for (size_t x = 0; x < c.region[0]; ++x) {
          const size_t from = ((c.so[2] + z) * ts.ey() + c.so[1] + y) * ts.ex() + c.so[0] + x;
          const size_t to = ((c.dso[2] + z) * td.ey() + c.dso[1] + y) * td.ex() + c.dso[0] + x;
          std::memcpy(want.data() + to * px, src_bytes.data() + from * px, px);
        }
    EXPECT_EQ(got, want);
  }
}

// Writes and reads of regions at explicit host pitches for every type; the
// pixels outside the region keep theirs, the host bytes between rows are
// not touched.
TEST_F(Conform, RegionsAtExplicitHostPitches) {
  const tc_test::ClFormat f = {"RGBA", "FLOAT", CL_RGBA, CL_FLOAT};
  const size_t px = 16;
  for (const Type& t : types()) {
    SCOPED_TRACE(t.name);
    const std::vector<unsigned char> before = random_bytes(pixels_of(t) * px, 11);
    cl_int e = CL_SUCCESS;
    auto image = make_image(s, t, f, CL_MEM_READ_WRITE, before, &e);
    ASSERT_EQ(e, CL_SUCCESS);
    const size_t ext[3] = {t.ex(), t.ey(), t.ez()};
    const size_t origin[3] = {1, ext[1] > 2 ? 1u : 0u, ext[2] > 2 ? 2u : 0u};
    const size_t region[3] = {ext[0] - 3, ext[1] > 2 ? ext[1] - 2 : 1, ext[2] > 2 ? ext[2] - 2 : 1};
    const bool layered_rows = t.type == CL_MEM_OBJECT_IMAGE1D_ARRAY;
    const bool sliced = layered_rows || t.type == CL_MEM_OBJECT_IMAGE2D_ARRAY || t.type == CL_MEM_OBJECT_IMAGE3D;
    const size_t row = (region[0] + 2) * px;
    const size_t slice = layered_rows ? row + px : sliced ? row * region[1] + 3 * px : 0;
    const size_t host_size = layered_rows ? slice * region[1] : sliced ? slice * region[2] : row * region[1];
    const std::vector<unsigned char> host = random_bytes(host_size, 12);
    ASSERT_EQ(clEnqueueWriteImage(s.queue, image->image, CL_TRUE, origin, region, row, slice, host.data(), 0, nullptr,
                                  nullptr),
              CL_SUCCESS);
    auto host_at = [&](size_t x, size_t y, size_t z) {
      return layered_rows ? y * slice + x * px : z * slice + y * row + x * px;
    };
    std::vector<unsigned char> want = before;
    for (size_t z = 0; z < region[2]; ++z)
      for (size_t y = 0; y < region[1]; ++y)
        std::memcpy(want.data() + (((origin[2] + z) * ext[1] + origin[1] + y) * ext[0] + origin[0]) * px,
                    host.data() + host_at(0, y, z), region[0] * px);
    std::vector<unsigned char> got(want.size());
    const size_t zero[3] = {0, 0, 0};
    ASSERT_EQ(clEnqueueReadImage(s.queue, image->image, CL_TRUE, zero, ext, 0, 0, got.data(), 0, nullptr, nullptr),
              CL_SUCCESS);
    EXPECT_EQ(got, want);
    // Read back at the same pitches into a poisoned buffer: the region's
    // rows where written, the gaps untouched.
    std::vector<unsigned char> back(host_size, 0xA5);
    ASSERT_EQ(clEnqueueReadImage(s.queue, image->image, CL_TRUE, origin, region, row, slice, back.data(), 0, nullptr,
                                 nullptr),
              CL_SUCCESS);
    std::vector<unsigned char> expected(host_size, 0xA5);
    for (size_t z = 0; z < region[2]; ++z)
      for (size_t y = 0; y < region[1]; ++y)
        std::memcpy(expected.data() + host_at(0, y, z), host.data() + host_at(0, y, z), region[0] * px);
    EXPECT_EQ(back, expected);
    // A slice pitch for a type without slices is refused.
    if (!sliced) {
      EXPECT_EQ(clEnqueueReadImage(s.queue, image->image, CL_TRUE, origin, region, row, row * region[1], back.data(), 0,
                                   nullptr, nullptr),
                CL_INVALID_VALUE);
    }
  }
}

}  // namespace
