// The image initialiser: the fields it fills for every image type, the image
// record with its 64 callback rows, each rule it refuses an image by, the
// 32-bit offset limit at its exact boundary, and the data address of array
// layers.
#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bits.h"
#include "cl_formats.h"
#include "guarded_buffer.h"
#include "texelcall/cxx.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace {

using tc_test::ClFormat;

static_assert(TEXELCALL_CL_MEM_OBJECT_IMAGE1D == CL_MEM_OBJECT_IMAGE1D &&
                  TEXELCALL_CL_MEM_OBJECT_IMAGE1D_BUFFER == CL_MEM_OBJECT_IMAGE1D_BUFFER &&
                  TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY == CL_MEM_OBJECT_IMAGE1D_ARRAY &&
                  TEXELCALL_CL_MEM_OBJECT_IMAGE2D == CL_MEM_OBJECT_IMAGE2D &&
                  TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY == CL_MEM_OBJECT_IMAGE2D_ARRAY &&
                  TEXELCALL_CL_MEM_OBJECT_IMAGE3D == CL_MEM_OBJECT_IMAGE3D,
              "image types");

// The runtime's bytes around the record are left alone: fill with a pattern
// and look at them afterwards.
constexpr unsigned char kPattern = 0xA5;

struct Descriptor {
  Descriptor() { std::memset(&d, kPattern, sizeof d); }
  ImageDescriptor d;
};

void* fake_data(uintptr_t a = 0x10000) { return reinterpret_cast<void*>(a); }

texelcall_image_desc desc_of(uint32_t order, uint32_t type, uint32_t image_type, size_t w, size_t h, size_t d,
                             size_t layers, size_t row = 0, size_t slice = 0, void* data = fake_data()) {
  texelcall_image_desc x{};
  x.channel_order = order;
  x.channel_type = type;
  x.image_type = image_type;
  x.width = w;
  x.height = h;
  x.depth = d;
  x.array_size = layers;
  x.row_pitch = row;
  x.slice_pitch = slice;
  x.data = data;
  return x;
}

const void* addr(texelcall_fn f) { return reinterpret_cast<const void*>(f); }
const void* named(const std::string& name) {
  const void* p = texelcall_lookup(name.c_str());
  EXPECT_NE(p, nullptr) << name;
  return p;
}

// ---- what is filled, per image type ------------------------------------------------

struct TypeCase {
  uint32_t image_type;
  size_t w, h, d, layers, row, slice;  // as given (unused sizes deliberately odd)
  // expected
  int4 extent;
  uint4 pitch;
  uint32_t check_mask, dimension, height, depth, array_size;
  uint64_t row_pitch, slice_pitch;
};

// RG_UNORM_INT16: 4-byte pixels.
const TypeCase kTypeCases[] = {
    // 1D and 1D buffer: height, depth, layers and slice pitch ignored.
    {CL_MEM_OBJECT_IMAGE1D, 7, 0, 0, 0, 0, 999, {7, 1, 1, 1}, {4, 0, 0, 0}, 0x000F, 1, 1, 1, 1, 28, 0},
    {CL_MEM_OBJECT_IMAGE1D_BUFFER, 9, 5, 3, 2, 40, 0, {9, 1, 1, 1}, {4, 0, 0, 0}, 0x000F, 1, 1, 1, 1, 40, 0},
    // 1D array: the layers are rows; pitch.y stays 0.
    {CL_MEM_OBJECT_IMAGE1D_ARRAY, 7, 0, 0, 5, 0, 0, {7, 1, 1, 1}, {4, 0, 0, 0}, 0x000F, 1, 1, 1, 5, 28, 28},
    {CL_MEM_OBJECT_IMAGE1D_ARRAY, 7, 3, 3, 5, 32, 64, {7, 1, 1, 1}, {4, 0, 0, 0}, 0x000F, 1, 1, 1, 5, 64, 64},
    {CL_MEM_OBJECT_IMAGE2D, 7, 3, 0, 0, 0, 7, {7, 3, 1, 1}, {4, 28, 0, 0}, 0x00FF, 2, 3, 1, 1, 28, 0},
    {CL_MEM_OBJECT_IMAGE2D, 7, 3, 9, 9, 64, 0, {7, 3, 1, 1}, {4, 64, 0, 0}, 0x00FF, 2, 3, 1, 1, 64, 0},
    // 2D array: the layer pitch is the slice pitch; pitch.z stays 0.
    {CL_MEM_OBJECT_IMAGE2D_ARRAY, 7, 3, 0, 4, 0, 0, {7, 3, 1, 1}, {4, 28, 0, 0}, 0x00FF, 2, 3, 1, 4, 28, 84},
    {CL_MEM_OBJECT_IMAGE2D_ARRAY, 7, 3, 8, 4, 32, 100, {7, 3, 1, 1}, {4, 32, 0, 0}, 0x00FF, 2, 3, 1, 4, 32, 100},
    {CL_MEM_OBJECT_IMAGE3D, 7, 3, 5, 0, 0, 0, {7, 3, 5, 1}, {4, 28, 84, 0}, 0x0FFF, 3, 3, 5, 1, 28, 84},
    {CL_MEM_OBJECT_IMAGE3D, 7, 3, 5, 6, 32, 128, {7, 3, 5, 1}, {4, 32, 128, 0}, 0x0FFF, 3, 3, 5, 1, 32, 128},
};

TEST(ImageInit, FillsTheFieldsOfEveryImageType) {
  for (const TypeCase& c : kTypeCases) {
    SCOPED_TRACE("image type " + std::to_string(c.image_type) + " width " + std::to_string(c.w));
    Descriptor x;
    texelcall_image_desc desc =
        desc_of(CL_RG, CL_UNORM_INT16, c.image_type, c.w, c.h, c.d, c.layers, c.row, c.slice, fake_data(0x12340));
    ASSERT_EQ(texelcall_image_init(&x.d, &desc), TEXELCALL_OK);
    const ImageDescriptor& d = x.d;
    EXPECT_EQ(d.pixels, fake_data(0x12340));
    EXPECT_PRED_FORMAT2(tc_test::SameBits, d.extent, c.extent);
    EXPECT_PRED_FORMAT2(tc_test::SameBits, d.lastIndex, (c.extent - 1));
    const float4 ef{float(c.extent[0]), float(c.extent[1]), float(c.extent[2]), 1.0f};
    EXPECT_PRED_FORMAT2(tc_test::SameBits, d.extentF, ef);
    EXPECT_PRED_FORMAT2(tc_test::SameBits, d.pitch, c.pitch);
    EXPECT_EQ(d.checkMask, c.check_mask);

    const texelcall_image_record* r = texelcall_record_of_const(&d);
    EXPECT_EQ(r->channel_order, uint32_t(CL_RG));
    EXPECT_EQ(r->channel_type, uint32_t(CL_UNORM_INT16));
    EXPECT_EQ(r->image_type, c.image_type);
    EXPECT_EQ(r->dimension, c.dimension);
    EXPECT_EQ(r->width, uint32_t(c.w));
    EXPECT_EQ(r->height, c.height);
    EXPECT_EQ(r->depth, c.depth);
    EXPECT_EQ(r->array_size, c.array_size);
    EXPECT_EQ(r->result_type, uint32_t(TEXELCALL_RESULT_FLOAT));
    EXPECT_EQ(r->bytes_per_pixel, 4u);
    EXPECT_EQ(r->row_pitch, c.row_pitch);
    EXPECT_EQ(r->slice_pitch, c.slice_pitch);
    for (unsigned char b : r->reserved) EXPECT_EQ(b, 0);

    // Every byte outside the fields and the record is the runtime's.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&d);
    auto untouched = [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) EXPECT_EQ(bytes[i], kPattern) << "byte " << i;
    };
    untouched(0, TEXELCALL_PIXELS_OFFSET);
    untouched(TEXELCALL_IMAGE_RECORD_OFFSET + sizeof(texelcall_image_record), 1584);
    untouched(1648, 1652);
    untouched(1656, sizeof(ImageDescriptor));
  }
}

// Each format on each image type of 1D, 2D and 3D it exists for (depth
// images are 2D only).
template <class Fn>
void for_each_format_and_image_type(Fn fn) {
  const uint32_t types[] = {CL_MEM_OBJECT_IMAGE1D, CL_MEM_OBJECT_IMAGE2D, CL_MEM_OBJECT_IMAGE3D};
  for (const ClFormat& f : tc_test::cl_formats()) {
    for (uint32_t image_type : types) {
      if (f.order == "DEPTH" && image_type != CL_MEM_OBJECT_IMAGE2D) continue;
      SCOPED_TRACE(f.name() + " image type " + std::to_string(image_type));
      fn(f, image_type);
    }
  }
}

// The record's functions are the ones the naming rules give, for every
// format: the writer, read_pixel (the CLAMP reader), and every row: valid
// sampler values as texelcall_select selects them for the image's dimension,
// the others and the stubbed configurations zero functions of the row's type.
TEST(ImageInit, RecordHoldsTheWriterReaderAndEveryRow) {
  for_each_format_and_image_type([](const ClFormat& f, uint32_t image_type) {
    alignas(16) ImageDescriptor d;
    texelcall_image_desc desc = desc_of(f.cl_order, f.cl_type, image_type, 4, 4, 4, 1);
    ASSERT_EQ(texelcall_image_init(&d, &desc), TEXELCALL_OK);
    const texelcall_image_record* r = texelcall_record_of_const(&d);
    EXPECT_EQ(addr(r->write), named("write_sample_" + f.name()));
    EXPECT_EQ(addr(r->read_pixel), named("read_sample_NEAREST_CLAMP_" + f.name()));
    const bool integer = tc_test::is_integer_type(f.type);
    for (uint32_t row = 0; row < TEXELCALL_SAMPLER_ROWS; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const texelcall_sampler_row& s = r->samplers[row];
      const bool linear_row = (row & 0x20) != 0;
      texelcall_sampler sampler;
      texelcall_callbacks cb;
      const bool valid = texelcall_decode_sampler(row, &sampler) == TEXELCALL_OK;
      if (valid) {
        ASSERT_EQ(texelcall_try_select(f.cl_order, f.cl_type, r->dimension, sampler, 0, &cb), TEXELCALL_OK);
      }
      if (valid && !(cb.flags & TEXELCALL_READ_UNDEFINED)) {
        EXPECT_EQ(s.translate, linear_row ? cb.translate_corners : cb.translate);
        EXPECT_EQ(s.read, cb.read);
      } else if (linear_row) {
        EXPECT_EQ(addr(s.translate), named("trans_coord_float_float_UNDEFINED"));
        // The runtime's own linear zero reader: not a leaf function.
        texelcall_symbol sym;
        EXPECT_EQ(texelcall_try_lookup_symbol("read_sample_UNDEFINED_QUAD_FLOAT", &sym), TEXELCALL_OK);
        EXPECT_NE(addr(s.read), sym.address);
        EXPECT_NE(s.read, nullptr);
      } else {
        EXPECT_EQ(addr(s.translate), named("trans_coord_float_UNDEFINED"));
        if (!tc_test::is_unsigned_type(f.type)) {
          EXPECT_EQ(addr(s.read),
                    named(integer ? "read_sample_UNDEFINED_QUAD_INT" : "read_sample_UNDEFINED_QUAD_FLOAT"));
        }
        EXPECT_NE(s.read, nullptr);
      }
    }
  });
}

// Calling every row of every format through the row's own types, with
// coordinates inside, on the edge and far outside (NaN, infinities), on a
// 3 x 2 x 2 image after which nothing is readable: the valid rows give what
// the selected translator and reader give directly, and no row faults.
template <class R>
void call_every_row(const ClFormat& f) {
  const auto mem = tc_test::GuardedBuffer::fenced(3 * 2 * 2 * tc_test::pixel_bytes_of(f));
  for (size_t i = 0; i < mem.size(); ++i) mem.data()[i] = uint8_t(i * 37 + 11);
  alignas(16) ImageDescriptor d;
  texelcall_image_desc desc = desc_of(f.cl_order, f.cl_type, CL_MEM_OBJECT_IMAGE3D, 3, 2, 2, 1, 0, 0, mem.data());
  if (f.order == "DEPTH") desc = desc_of(f.cl_order, f.cl_type, CL_MEM_OBJECT_IMAGE2D, 3, 2, 1, 1, 0, 0, mem.data());
  ASSERT_EQ(texelcall_image_init(&d, &desc), TEXELCALL_OK);
  const texelcall_image_record* r = texelcall_record_of_const(&d);
  const float inf = __builtin_inff(), nan = __builtin_nanf("");
  const float4 coords[] = {{0.5f, 0.5f, 0.5f, 0}, {2.9f, 1.9f, 1.9f, 0}, {0.99f, 0.99f, 0.99f, 0},
                           {-1e9f, 3e9f, -0.5f, 0}, {nan, nan, nan, nan}, {inf, -inf, inf, 0}};
  for (uint32_t row = 0; row < TEXELCALL_SAMPLER_ROWS; ++row) {
    const texelcall_sampler_row& s = r->samplers[row];
    for (const float4& c : coords) {
      if (row & 0x20) {
        int4 c0{7, 7, 7, 7}, c1{7, 7, 7, 7};
        float4 fr = reinterpret_cast<float4 (*)(float4, const ImageDescriptor*, int4*, int4*)>(s.translate)(
            c, &d, &c0, &c1);
        float4 got = reinterpret_cast<float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*)>(s.read)(
            c0, c1, fr, &d, mem.data());
        texelcall_sampler sampler;
        texelcall_callbacks cb;
        if (texelcall_decode_sampler(row, &sampler) != TEXELCALL_OK ||
            texelcall_try_select(f.cl_order, f.cl_type, r->dimension, sampler, 0, &cb) != TEXELCALL_OK ||
            (cb.flags & TEXELCALL_READ_UNDEFINED)) {
          EXPECT_PRED_FORMAT2(tc_test::SameBits, got, (float4{0, 0, 0, 0})) << "row " << row;
        }
      } else {
        int4 p = reinterpret_cast<int4 (*)(float4, const ImageDescriptor*)>(s.translate)(c, &d);
        R got = reinterpret_cast<R (*)(int4, const ImageDescriptor*, const void*)>(s.read)(p, &d, mem.data());
        texelcall_sampler sampler;
        if (texelcall_decode_sampler(row, &sampler) != TEXELCALL_OK) {
          EXPECT_PRED_FORMAT2(tc_test::SameBits, got, (R{0, 0, 0, 0})) << "row " << row;
        } else {
          texelcall::Callbacks cb = texelcall::select(
              f.cl_order, f.cl_type, r->dimension,
              texelcall::Sampler{sampler.addressing_mode, sampler.normalized_coords != 0, sampler.filter_mode});
          ASSERT_TRUE(cb.ok());
          EXPECT_PRED_FORMAT2(tc_test::SameBits, got, cb.sample<R>(c, &d, mem.data())) << "row " << row;
        }
      }
    }
  }
}

TEST(ImageInit, EveryRowIsSafeToCallAndMatchesTheSelection) {
  for (const ClFormat& f : tc_test::cl_formats()) {
    SCOPED_TRACE(f.name());
    if (tc_test::is_unsigned_type(f.type))
      call_every_row<uint4>(f);
    else if (tc_test::is_integer_type(f.type))
      call_every_row<int4>(f);
    else
      call_every_row<float4>(f);
  }
}

// The entry of every row, called with the row's reader, gives the bits of
// the row's translator followed by its reader, for every format and image
// type, on coordinates inside, on the edges and far outside (NaN, infinities,
// beyond the 32-bit range, lanes z and w set), on an image between
// inaccessible pages. Where the row is a sampler's, the entry is also given
// the CLAMP reader of the same filter (a reader with the border test, safe
// with any coordinate; a real reader where the row is a stub).
template <class R>
void compare_entries(const ClFormat& f, uint32_t image_type) {
  const size_t w = 3, h = image_type == CL_MEM_OBJECT_IMAGE1D ? 1 : 2, dd = image_type == CL_MEM_OBJECT_IMAGE3D ? 2 : 1;
  const auto mem = tc_test::GuardedBuffer::fenced(w * h * dd * tc_test::pixel_bytes_of(f));
  for (size_t i = 0; i < mem.size(); ++i) mem.data()[i] = uint8_t(i * 53 + 7);
  alignas(16) ImageDescriptor d;
  texelcall_image_desc desc = desc_of(f.cl_order, f.cl_type, image_type, w, h, dd, 1, 0, 0, mem.data());
  ASSERT_EQ(texelcall_image_init(&d, &desc), TEXELCALL_OK);
  const texelcall_image_record* r = texelcall_record_of_const(&d);
  const float inf = __builtin_inff(), nan = __builtin_nanf(""), big = 2147483648.0f, sub = 1e-42f;
  const float4 coords[] = {{0.5f, 0.5f, 0.5f, 0},         {0.0f, 0.0f, 0.0f, 0},      {1.0f, 1.0f, 1.0f, 0},
                           {2.9f, 1.9f, 1.9f, 0},         {0.99f, 0.49f, 0.75f, 0},   {-0.25f, -1.5f, -0.0f, 0},
                           {3.5f, 2.5f, 2.5f, 0},         {-1e9f, 3e9f, -0.5f, 0},    {nan, 0.5f, nan, 0},
                           {inf, -inf, inf, 0},           {1e30f, -1e30f, 1e30f, 0},  {big, -big, -2147483904.0f, 0},
                           {sub, -sub, 0.999999f, 0},     {0.3f, 0.6f, 0.1f, 7.5f},   {0.3f, 0.6f, 100.0f, -inf}};
  using NearestTranslate = int4 (*)(float4, const ImageDescriptor*);
  using NearestRead = R (*)(int4, const ImageDescriptor*, const void*);
  using LinearTranslate = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
  using LinearRead = R (*)(int4, int4, float4, const ImageDescriptor*, const void*);
  using Entry = R (*)(float4, const ImageDescriptor*, const void*, texelcall_fn);
  for (uint32_t row = 0; row < TEXELCALL_SAMPLER_ROWS; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const texelcall_fn entry = r->entries[row & TEXELCALL_ENTRY_MASK];
    ASSERT_NE(entry, nullptr);
    const texelcall_sampler_row& own = r->samplers[row];
    const bool linear = (row & TEXELCALL_CLK_FILTER_LINEAR) != 0;
    const uint32_t filter = row & TEXELCALL_CLK_FILTER_MASK;
    const bool sampler_row = filter == TEXELCALL_CLK_FILTER_NEAREST || filter == TEXELCALL_CLK_FILTER_LINEAR;
    std::vector<texelcall_fn> readers = {own.read};
    if (sampler_row) readers.push_back(r->samplers[filter | TEXELCALL_CLK_ADDRESS_CLAMP | (~row & 1u)].read);
    for (const texelcall_fn read : readers) {
      for (const float4& c : coords) {
        R want;
        if (linear) {
          int4 c0{0, 0, 0, 0}, c1{0, 0, 0, 0};  // the stub translator stores none
          const float4 frac = reinterpret_cast<LinearTranslate>(own.translate)(c, &d, &c0, &c1);
          want = reinterpret_cast<LinearRead>(read)(c0, c1, frac, &d, mem.data());
        } else {
          want = reinterpret_cast<NearestRead>(read)(reinterpret_cast<NearestTranslate>(own.translate)(c, &d), &d,
                                                     mem.data());
        }
        const R got = reinterpret_cast<Entry>(entry)(c, &d, mem.data(), read);
        EXPECT_PRED_FORMAT2(tc_test::SameBits, got, want)
            << "coordinate " << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3];
      }
    }
  }
  // The entries between the nearest and the linear ones stay unused.
  for (uint32_t i = 16; i < 32; ++i) EXPECT_EQ(r->entries[i], nullptr) << "entry " << i;
}

TEST(ImageInit, EveryEntryIsItsRowsTranslatorAndReader) {
  for_each_format_and_image_type([](const ClFormat& f, uint32_t image_type) {
    if (tc_test::is_unsigned_type(f.type))
      compare_entries<uint4>(f, image_type);
    else if (tc_test::is_integer_type(f.type))
      compare_entries<int4>(f, image_type);
    else
      compare_entries<float4>(f, image_type);
  });
}

// ---- what is refused ----------------------------------------------------------------

struct Refusal {
  const char* what;
  texelcall_image_desc desc;
  texelcall_status status;
};

std::vector<Refusal> refusals() {
  const uint32_t O = CL_RGBA, T = CL_UNORM_INT8;  // 4-byte pixels
  std::vector<Refusal> v = {
      {"undefined select flag", desc_of(O, T, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1), TEXELCALL_ERR_UNDEFINED_FLAGS},
      {"image type 0", desc_of(O, T, 0, 4, 4, 1, 1), TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE},
      {"buffer, not an image", desc_of(O, T, CL_MEM_OBJECT_BUFFER, 4, 4, 1, 1), TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE},
      {"pipe, not an image", desc_of(O, T, CL_MEM_OBJECT_PIPE, 4, 4, 1, 1), TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE},
      {"unknown order", desc_of(0x10B3, T, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1), TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"BGRA FLOAT", desc_of(CL_BGRA, CL_FLOAT, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1), TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"DEPTH 3D", desc_of(CL_DEPTH, CL_FLOAT, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 1), TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"DEPTH 1D", desc_of(CL_DEPTH, CL_FLOAT, CL_MEM_OBJECT_IMAGE1D, 4, 1, 1, 1), TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"width 0", desc_of(O, T, CL_MEM_OBJECT_IMAGE1D, 0, 1, 1, 1), TEXELCALL_ERR_ZERO_SIZE},
      {"2D height 0", desc_of(O, T, CL_MEM_OBJECT_IMAGE2D, 4, 0, 1, 1), TEXELCALL_ERR_ZERO_SIZE},
      {"3D depth 0", desc_of(O, T, CL_MEM_OBJECT_IMAGE3D, 4, 4, 0, 1), TEXELCALL_ERR_ZERO_SIZE},
      {"1D array of 0", desc_of(O, T, CL_MEM_OBJECT_IMAGE1D_ARRAY, 4, 1, 1, 0), TEXELCALL_ERR_ZERO_SIZE},
      {"2D array of 0", desc_of(O, T, CL_MEM_OBJECT_IMAGE2D_ARRAY, 4, 4, 1, 0), TEXELCALL_ERR_ZERO_SIZE},
      {"every zero size before any range", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE3D, size_t(1) << 31, 1, 0, 1),
       TEXELCALL_ERR_ZERO_SIZE},
      {"width 2^31", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE1D, size_t(1) << 31, 1, 1, 1),
       TEXELCALL_ERR_SIZE_OUT_OF_RANGE},
      {"height 2^32", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 1, size_t(1) << 32, 1, 1),
       TEXELCALL_ERR_SIZE_OUT_OF_RANGE},
      {"depth 2^31", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE3D, 1, 1, size_t(1) << 31, 1),
       TEXELCALL_ERR_SIZE_OUT_OF_RANGE},
      {"2^32 + 1 layers", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D_ARRAY, 1, 1, 1, (size_t(1) << 32) + 1),
       TEXELCALL_ERR_SIZE_OUT_OF_RANGE},
      {"row pitch below a row", desc_of(O, T, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1, 12), TEXELCALL_ERR_ROW_PITCH_TOO_SMALL},
      {"1D row pitch below a row", desc_of(O, T, CL_MEM_OBJECT_IMAGE1D, 4, 1, 1, 1, 15),
       TEXELCALL_ERR_ROW_PITCH_TOO_SMALL},
      {"row pitch off the pixel size", desc_of(O, T, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1, 18),
       TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE},
      {"slice pitch below a slice", desc_of(O, T, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 1, 16, 60),
       TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL},
      {"layer pitch below a layer", desc_of(O, T, CL_MEM_OBJECT_IMAGE2D_ARRAY, 4, 4, 1, 3, 20, 76),
       TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL},
      {"1D layer pitch below a row", desc_of(O, T, CL_MEM_OBJECT_IMAGE1D_ARRAY, 4, 1, 1, 3, 20, 16),
       TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL},
      {"slice pitch off the pixel size", desc_of(O, T, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 1, 16, 66),
       TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE},
      {"16-byte pixels, row pitch off 16", desc_of(O, CL_FLOAT, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1, 72),
       TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE},
      {"16-byte pixels, slice pitch off 16", desc_of(O, CL_FLOAT, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 1, 64, 264),
       TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE},
      {"no data", desc_of(O, T, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1, 0, 0, nullptr), TEXELCALL_ERR_NULL_DATA},
      {"16-byte pixels at an 8-byte address", desc_of(O, CL_FLOAT, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1, 0, 0, fake_data(0x10008)),
       TEXELCALL_ERR_UNALIGNED_DATA},
      {"16-byte signed pixels at an odd address",
       desc_of(O, CL_SIGNED_INT32, CL_MEM_OBJECT_IMAGE1D, 4, 1, 1, 1, 0, 0, fake_data(0x10001)),
       TEXELCALL_ERR_UNALIGNED_DATA},
      {"16-byte unsigned pixels at a 4-byte address",
       desc_of(O, CL_UNSIGNED_INT32, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 1, 0, 0, fake_data(0x10004)),
       TEXELCALL_ERR_UNALIGNED_DATA},
      // 1024 x 1024 x 1100 RGBA8: slice 1050 starts at 4.4e9.
      {"4.3 GiB 3D image", desc_of(O, T, CL_MEM_OBJECT_IMAGE3D, 1024, 1024, 1100, 1), TEXELCALL_ERR_IMAGE_TOO_LARGE},
      // 65536 x 65537 R8: the last pixel's offset is 2^32 + 65535.
      {"R8 65536 x 65537", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 65536, 65537, 1, 1), TEXELCALL_ERR_IMAGE_TOO_LARGE},
      {"1D RGBA_FLOAT 2^28 + 1 pixels", desc_of(O, CL_FLOAT, CL_MEM_OBJECT_IMAGE1D, (size_t(1) << 28) + 1, 1, 1, 1),
       TEXELCALL_ERR_IMAGE_TOO_LARGE},
      // 2 x 2 R8 with rows 2^32 - 1 apart: the last pixel lies at 2^32.
      {"last pixel at 2^32", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 2, 2, 1, 1, 0xFFFFFFFF),
       TEXELCALL_ERR_IMAGE_TOO_LARGE},
      {"row pitch 2^32 with one row", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 4, 1, 1, 1, size_t(1) << 32),
       TEXELCALL_ERR_IMAGE_TOO_LARGE},
      {"slice pitch 2^32 with one slice",
       desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE3D, 4, 1, 1, 1, 4, size_t(1) << 32), TEXELCALL_ERR_IMAGE_TOO_LARGE},
      {"layers beyond the address space",
       desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D_ARRAY, 16, 16, 1, 0x7FFFFFFF, 16, size_t(1) << 40),
       TEXELCALL_ERR_IMAGE_TOO_LARGE},
      {"a pitch beyond 64 bits of products", desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE3D, 4, 3, 3, 1, SIZE_MAX - 3, 0),
       TEXELCALL_ERR_IMAGE_TOO_LARGE},
      {"data at the top of the address space",
       desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE1D, 32, 1, 1, 1, 0, 0, fake_data(UINTPTR_MAX - 15)),
       TEXELCALL_ERR_IMAGE_TOO_LARGE},
  };
  v[0].desc.select_flags = 0x2;
  return v;
}

TEST(ImageInit, RefusesEachRuleWithItsStatusAndLeavesTheDescriptor) {
  for (const Refusal& c : refusals()) {
    SCOPED_TRACE(c.what);
    Descriptor x;
    EXPECT_EQ(texelcall_image_init(&x.d, &c.desc), c.status) << texelcall_status_name(texelcall_image_init(&x.d, &c.desc));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&x.d);
    for (size_t i = 0; i < sizeof x.d; ++i) ASSERT_EQ(bytes[i], kPattern) << "byte " << i;
  }
}

TEST(ImageInit, RefusesNullAndUnalignedDescriptors) {
  texelcall_image_desc desc = desc_of(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1);
  alignas(16) unsigned char buf[sizeof(ImageDescriptor) + 16];
  std::memset(buf, kPattern, sizeof buf);
  EXPECT_EQ(texelcall_image_init(nullptr, &desc), TEXELCALL_ERR_NULL_ARGUMENT);
  EXPECT_EQ(texelcall_image_init(reinterpret_cast<ImageDescriptor*>(buf), nullptr), TEXELCALL_ERR_NULL_ARGUMENT);
  for (size_t off : {1, 4, 8, 12}) {
    EXPECT_EQ(texelcall_image_init(reinterpret_cast<ImageDescriptor*>(buf + off), &desc),
              TEXELCALL_ERR_UNALIGNED_DESCRIPTOR);
  }
  for (unsigned char b : buf) ASSERT_EQ(b, kPattern);
  EXPECT_EQ(texelcall_image_init(reinterpret_cast<ImageDescriptor*>(buf + 16), &desc), TEXELCALL_OK);
}

// The limits themselves are accepted: the last pixel at offset 2^32 - 1, the
// largest coordinate, and arrays beyond 4 GiB in total whose layers keep it.
TEST(ImageInit, AcceptsImagesAtTheLimits) {
  const uint32_t O = CL_RGBA, T = CL_UNORM_INT8;
  const texelcall_image_desc ok[] = {
      desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 65536, 65536, 1, 1),
      desc_of(O, T, CL_MEM_OBJECT_IMAGE3D, 1024, 1024, 1024, 1),
      desc_of(O, CL_FLOAT, CL_MEM_OBJECT_IMAGE1D, size_t(1) << 28, 1, 1, 1),
      desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE1D_BUFFER, 0x7FFFFFFF, 1, 1, 1),
      desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 1, 0x7FFFFFFF, 1, 1),
      desc_of(O, T, CL_MEM_OBJECT_IMAGE2D_ARRAY, 1024, 1024, 1, 2000),  // 8 GiB in 4 MiB layers
      desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE1D_ARRAY, 16, 1, 1, 0x7FFFFFFF, 0, size_t(1) << 31),
      // A pitch of 2^32 - 1 is not a multiple of 4 but of 1.
      desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 1, 2, 1, 1, 0xFFFFFFFF),
  };
  for (const texelcall_image_desc& desc : ok) {
    alignas(16) ImageDescriptor d;
    EXPECT_EQ(texelcall_image_init(&d, &desc), TEXELCALL_OK) << desc.width << " x " << desc.height;
  }
  alignas(16) ImageDescriptor d;
  texelcall_image_desc big = desc_of(CL_R, T, CL_MEM_OBJECT_IMAGE2D, 65536, 65536, 1, 1);
  ASSERT_EQ(texelcall_image_init(&d, &big), TEXELCALL_OK);
  EXPECT_PRED_FORMAT2(tc_test::SameBits, d.pitch, (uint4{1, 65536, 0, 0}));
  EXPECT_EQ(extract_pixel_pointer_quad(int4{65535, 65535, 0, 0}, &d, fake_data()),
            static_cast<unsigned char*>(fake_data()) + 0xFFFFFFFFull);
}

// A 16-byte format at a 16-byte address and pitches is fine; the same at an
// address that is only 8-aligned is refused, while 8-byte formats there are
// accepted.
TEST(ImageInit, OnlySixteenBytePixelsNeedSixteenByteData) {
  alignas(16) ImageDescriptor d;
  for (const ClFormat& f : tc_test::cl_formats()) {
    if (f.order == "DEPTH") continue;
    texelcall_image_desc desc = desc_of(f.cl_order, f.cl_type, CL_MEM_OBJECT_IMAGE2D, 4, 4, 1, 1, 0, 0, fake_data(0x10008));
    EXPECT_EQ(texelcall_image_init(&d, &desc),
              tc_test::pixel_bytes_of(f) == 16 ? TEXELCALL_ERR_UNALIGNED_DATA : TEXELCALL_OK)
        << f.name();
  }
}

// ---- array layers ---------------------------------------------------------------------

TEST(ImageInit, LayerDataOfArraysClampsToTheLayers) {
  alignas(16) ImageDescriptor d;
  unsigned char* base = static_cast<unsigned char*>(fake_data(0x40000));
  texelcall_image_desc a2 = desc_of(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D_ARRAY, 4, 3, 1, 5, 0, 64, base);
  ASSERT_EQ(texelcall_image_init(&d, &a2), TEXELCALL_OK);
  EXPECT_EQ(texelcall_image_layer_data(&d, 0), base);
  EXPECT_EQ(texelcall_image_layer_data(&d, 3), base + 3 * 64);
  EXPECT_EQ(texelcall_image_layer_data(&d, 4), base + 4 * 64);
  EXPECT_EQ(texelcall_image_layer_data(&d, 5), base + 4 * 64);
  EXPECT_EQ(texelcall_image_layer_data(&d, INT32_MAX), base + 4 * 64);
  EXPECT_EQ(texelcall_image_layer_data(&d, -1), base);
  EXPECT_EQ(texelcall_image_layer_data(&d, INT32_MIN), base);
  EXPECT_EQ(texelcall_image_layer_data_at(&d, 2.5f), base + 2 * 64);  // ties to even
  EXPECT_EQ(texelcall_image_layer_data_at(&d, 3.5f), base + 4 * 64);
  EXPECT_EQ(texelcall_image_layer_data_at(&d, __builtin_nanf("")), base);
  EXPECT_EQ(texelcall_image_layer_data_at(&d, 1e30f), base + 4 * 64);

  // A 1D array's layers are its rows: 3 layers of 5 pixels, 32 bytes apart.
  texelcall_image_desc a1 = desc_of(CL_RG, CL_UNORM_INT16, CL_MEM_OBJECT_IMAGE1D_ARRAY, 5, 0, 0, 3, 0, 32, base);
  ASSERT_EQ(texelcall_image_init(&d, &a1), TEXELCALL_OK);
  EXPECT_EQ(texelcall_image_layer_data(&d, 2), base + 64);
  EXPECT_EQ(texelcall_image_layer_data_at(&d, 1.4f), base + 32);

  // Layers beyond 4 GiB in total: the address is a 64-bit product.
  texelcall_image_desc big = desc_of(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D_ARRAY, 1024, 1024, 1, 2000, 0, 0, base);
  ASSERT_EQ(texelcall_image_init(&d, &big), TEXELCALL_OK);
  EXPECT_EQ(texelcall_image_layer_data(&d, 1999), base + 1999ull * 4 * 1024 * 1024);

  // Images that are no arrays have one layer, the image.
  texelcall_image_desc three = desc_of(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE3D, 4, 4, 4, 9, 0, 0, base);
  ASSERT_EQ(texelcall_image_init(&d, &three), TEXELCALL_OK);
  EXPECT_EQ(texelcall_image_layer_data(&d, 2), base);
  EXPECT_EQ(texelcall_image_layer_data(nullptr, 0), nullptr);
  EXPECT_EQ(texelcall_image_layer_data_at(nullptr, 0.0f), nullptr);
}

// Reads and writes through the record of an image that is exactly its
// implied size, between inaccessible pages: every pixel written through the
// writer reads back through read_pixel.
TEST(ImageInit, WriteThenReadPixelThroughTheRecord) {
  const size_t w = 5, h = 3, row = 24;  // RGBA8 row of 20 bytes, padded to 24
  const auto mem = tc_test::GuardedBuffer::fenced((h - 1) * row + w * 4);
  alignas(16) ImageDescriptor d;
  texelcall_image_desc desc = desc_of(CL_RGBA, CL_UNSIGNED_INT8, CL_MEM_OBJECT_IMAGE2D, w, h, 1, 1, row, 0, mem.data());
  ASSERT_EQ(texelcall_image_init(&d, &desc), TEXELCALL_OK);
  const texelcall_image_record* r = texelcall_record_of_const(&d);
  auto write = reinterpret_cast<void (*)(uint4, void*)>(r->write);
  auto read = reinterpret_cast<uint4 (*)(int4, const ImageDescriptor*, const void*)>(r->read_pixel);
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x)
      write(uint4{unsigned(x), unsigned(y), 7, 255},
            extract_pixel_pointer_quad(int4{x, y, 0, 0}, &d, mem.data()));
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x)
      EXPECT_PRED_FORMAT2(tc_test::SameBits, read(int4{x, y, 0, 0}, &d, mem.data()),
                          (uint4{unsigned(x), unsigned(y), 7, 255}));
  EXPECT_PRED_FORMAT2(tc_test::SameBits, read(int4{int(w), 0, 0, 0}, &d, mem.data()), (uint4{0, 0, 0, 0}));
  EXPECT_PRED_FORMAT2(tc_test::SameBits, read(int4{0, -1, 0, 0}, &d, mem.data()), (uint4{0, 0, 0, 0}));
}

}  // namespace

namespace {

// ---- names and the capability answer --------------------------------------------------

// Every format's name is the spelling of its function names; pairs the
// library lacks have none.
TEST(FormatName, EveryFormatByItsFunctionNames) {
  for (const ClFormat& f : tc_test::cl_formats()) {
    ASSERT_NE(texelcall_format_name(f.cl_order, f.cl_type), nullptr) << f.name();
    EXPECT_EQ(std::string(texelcall_format_name(f.cl_order, f.cl_type)), f.name());
    EXPECT_NE(texelcall_lookup(("write_sample_" + f.name()).c_str()), nullptr);
  }
  EXPECT_EQ(texelcall_format_name(CL_BGRA, CL_FLOAT), nullptr);
  EXPECT_EQ(texelcall_format_name(CL_ARGB, CL_UNORM_INT8), nullptr);
  EXPECT_EQ(texelcall_format_name(CL_UNORM_INT8, CL_RGBA), nullptr);
  EXPECT_EQ(texelcall_format_name(0, 0), nullptr);
}

// Every format, image type and access: supported everywhere, except DEPTH
// outside 2D images and 2D arrays; the initialiser agrees.
TEST(ImageSupport, EveryFormatImageTypeAndAccess) {
  const uint32_t types[] = {CL_MEM_OBJECT_IMAGE1D,       CL_MEM_OBJECT_IMAGE1D_BUFFER, CL_MEM_OBJECT_IMAGE1D_ARRAY,
                            CL_MEM_OBJECT_IMAGE2D,       CL_MEM_OBJECT_IMAGE2D_ARRAY,  CL_MEM_OBJECT_IMAGE3D};
  const uint32_t accesses[] = {TEXELCALL_ACCESS_READ, TEXELCALL_ACCESS_WRITE, TEXELCALL_ACCESS_READ_WRITE};
  static_assert(TEXELCALL_ACCESS_READ_WRITE == (TEXELCALL_ACCESS_READ | TEXELCALL_ACCESS_WRITE), "read-write");
  for (const ClFormat& f : tc_test::cl_formats()) {
    for (uint32_t image_type : types) {
      SCOPED_TRACE(f.name() + " image type " + std::to_string(image_type));
      const bool want = f.order != "DEPTH" || image_type == CL_MEM_OBJECT_IMAGE2D ||
                        image_type == CL_MEM_OBJECT_IMAGE2D_ARRAY;
      for (uint32_t access : accesses) {
        int supported = -1;
        EXPECT_EQ(texelcall_image_support(f.cl_order, f.cl_type, image_type, access, &supported),
                  want ? TEXELCALL_OK : TEXELCALL_ERR_UNSUPPORTED_FORMAT);
        EXPECT_EQ(supported, want ? 1 : 0);
      }
      alignas(16) ImageDescriptor d;
      texelcall_image_desc desc = desc_of(f.cl_order, f.cl_type, image_type, 2, 2, 2, 2);
      EXPECT_EQ(texelcall_image_init(&d, &desc), want ? TEXELCALL_OK : TEXELCALL_ERR_UNSUPPORTED_FORMAT);
    }
  }
}

// Every value around OpenCL's channel orders (CL_R 0x10B0 to CL_ABGR 0x10C3)
// and types (CL_SNORM_INT8 0x10D0 to CL_UNORM_INT_101010_2 0x10E0), and the
// extremes: a served format is accepted, a real order and type the library
// does not serve is an unsupported format, and anything else is no format
// descriptor at all; every helper that takes a format says the same.
TEST(ImageSupport, ValuesThatAreNoOrderOrTypeAreNoFormatDescriptor) {
  std::vector<uint32_t> orders, types;
  for (uint32_t v = 0x10A8; v < 0x10CC; ++v) orders.push_back(v);
  for (uint32_t v = 0x10C8; v < 0x10E8; ++v) types.push_back(v);
  for (uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) orders.push_back(v), types.push_back(v);
  const texelcall_sampler nearest{CL_ADDRESS_CLAMP_TO_EDGE, 1, CL_FILTER_NEAREST};
  int served = 0, unsupported = 0, invalid = 0;
  for (uint32_t o : orders)
    for (uint32_t t : types) {
      SCOPED_TRACE(testing::Message() << std::hex << "order " << o << " type " << t);
      const bool real = o >= 0x10B0 && o <= 0x10C3 && t >= 0x10D0 && t <= 0x10E0;
      texelcall_format_caps caps;
      const texelcall_status caps_status = texelcall_try_format_caps(o, t, &caps);
      const texelcall_status want = caps_status == TEXELCALL_OK ? TEXELCALL_OK
                                    : real                      ? TEXELCALL_ERR_UNSUPPORTED_FORMAT
                                                                : TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR;
      EXPECT_EQ(caps_status, want);
      EXPECT_EQ(texelcall_format_name(o, t) != nullptr, want == TEXELCALL_OK);
      (want == TEXELCALL_OK ? served : real ? unsupported : invalid)++;
      int supported;
      const uint32_t image_type = o == CL_DEPTH ? CL_MEM_OBJECT_IMAGE2D : CL_MEM_OBJECT_IMAGE3D;
      EXPECT_EQ(texelcall_image_support(o, t, image_type, TEXELCALL_ACCESS_READ, &supported), want);
      texelcall_callbacks cb;
      EXPECT_EQ(texelcall_try_select(o, t, 2, nearest, 0, &cb), want);
      texelcall_fn fn;
      EXPECT_EQ(texelcall_try_select_sample(o, t, nearest, 8, &fn), want);
      alignas(16) ImageDescriptor d;
      texelcall_image_desc desc = desc_of(o, t, image_type, 2, 2, 2, 1);
      EXPECT_EQ(texelcall_image_init(&d, &desc), want);
      if (want != TEXELCALL_OK) {
        EXPECT_EQ(texelcall_status_cl_error(want), want == TEXELCALL_ERR_UNSUPPORTED_FORMAT
                                                       ? CL_IMAGE_FORMAT_NOT_SUPPORTED
                                                       : CL_INVALID_IMAGE_FORMAT_DESCRIPTOR);
      }
    }
  EXPECT_EQ(served, int(texelcall_format_count()));
  EXPECT_GT(unsupported, 100);
  EXPECT_GT(invalid, 1000);
}

}  // namespace
