/*
 * Builds the images a kernel runs on, fills them from pictures or arrays, and turns them back into
 * PNG files or arrays. make_image comes first: it checks format, shape and size, then sets the
 * pitches, pixel storage and descriptor that the other functions rely on. Pictures pass through
 * the library's own writers and readers, picked by raw_access, while arrays are copied byte for
 * byte. Slices and layers are both treated as planes, slice_pitch bytes apart, and in pictures
 * they are stacked from top to bottom.
 */
#include "images.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "../common/png_io.h"
#include "../demo/test_picture.h"
#include "texelcall/contract.h"
#include "texelcall/image.h"
#include "texelcall/runtime.h"

namespace run {
namespace {

// The order whose stored channels are those of an sRGB order, undecoded.
uint32_t raw_order(uint32_t order) {
  // With the plain order the library neither encodes nor decodes sRGB, so a picture's codes are
  // stored, and later written out, as they stand.
  if (order == TEXELCALL_CL_sRGBA) return TEXELCALL_CL_RGBA;
  if (order == TEXELCALL_CL_sBGRA) return TEXELCALL_CL_BGRA;
  return order;
}

// The image-type list's columns of each shape, in enumerator order.
struct ShapeRow {
  const char* name;  // "image2d_t"
  uint32_t mem_type;
  int dims;
  bool array, depth;
};
// One table row is made from each entry of the library's image-type list. row_of and parse_shape
// convert between Shape values and table indices, so Shape has to keep the order of that list.
#define RUN_SHAPE_ROW(T, MEM, D, A, I, F, DEPTH) ShapeRow{#T "_t", uint32_t(MEM), D, A != 0, DEPTH != 0},
constexpr ShapeRow kShapes[] = {TEXELCALL_IMAGE_TYPES(RUN_SHAPE_ROW)};
#undef RUN_SHAPE_ROW

const ShapeRow& row_of(Shape s) { return kShapes[size_t(s)]; }

}  // namespace

namespace {

std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, hence the cast of a possibly signed
  // char.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ORDER,TYPE as ORDER_TYPE, without CL_ prefixes, in upper case.
std::string canonical_spelling(const std::string& name) {
  // For example "cl_rgba,cl_unorm_int8" becomes "RGBA_UNORM_INT8". A name without a comma is only
  // put in upper case, and a CL_ prefix stays on it.
  std::string s = upper(name);
  const size_t comma = s.find(',');
  if (comma == std::string::npos) return s;
  std::string order = s.substr(0, comma), type = s.substr(comma + 1);
  if (order.rfind("CL_", 0) == 0) order.erase(0, 3);
  if (type.rfind("CL_", 0) == 0) type.erase(0, 3);
  return order + "_" + type;
}

// Counts the insertions, deletions and substitutions that turn a into b, keeping a single row of
// the usual table. Before its update row[j] belongs to the previous character of a, and diagonal
// saves the previous row's value for j - 1, which row[j - 1] no longer holds. "RGB" against "RGBA"
// gives 1.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// Matches without regard to case and stores the library's own spelling as the name. On false *out
// is untouched.
bool parse_format(const std::string& name, Format* out) {
  const std::string wanted = canonical_spelling(name);
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    uint32_t order, type;
    texelcall_format_at(i, &order, &type);
    const char* known = texelcall_format_name(order, type);
    if (wanted == upper(known)) {
      *out = Format{order, type, known};
      return true;
    }
  }
  return false;
}

std::string nearest_format(const std::string& name) {
  const std::string wanted = canonical_spelling(name);
  std::string best;
  size_t best_distance = SIZE_MAX;
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    uint32_t order, type;
    texelcall_format_at(i, &order, &type);
    const char* known = texelcall_format_name(order, type);
    const size_t d = edit_distance(wanted, upper(known));
    // The strict comparison keeps the first of several equally near names.
    if (d < best_distance) best = known, best_distance = d;
  }
  return best;
}

std::string format_names() {
  std::string names;
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    uint32_t order, type;
    texelcall_format_at(i, &order, &type);
    names += (names.empty() ? "" : " ") + std::string(texelcall_format_name(order, type));
  }
  return names;
}

bool parse_shape(const std::string& type_name, Shape* out) {
  for (size_t i = 0; i < sizeof kShapes / sizeof kShapes[0]; ++i)
    if (type_name == kShapes[i].name) {
      *out = Shape(i);
      return true;
    }
  return false;
}

bool make_image(Image* im, const Format& format, Shape shape, uint32_t width, uint32_t height, uint32_t depth,
                std::string* error) {
  texelcall_format_caps caps;
  if (!texelcall_format_caps_of(format.order, format.type, &caps)) {
    *error = "format " + format.name + " is not served";
    return false;
  }
  const ShapeRow& row = row_of(shape);
  const bool depth_shape = row.depth;
  // Depth shapes and the DEPTH order go only with each other, so a mismatch either way is refused.
  if (depth_shape != (format.order == TEXELCALL_CL_DEPTH)) {
    *error = depth_shape ? "a depth image needs a DEPTH format, not " + format.name
                         : "format " + format.name + " serves depth images only";
    return false;
  }
  const int dims = row.dims;
  // Extents: an array takes its layers from the next size after its
  // dimensions (1D arrays from the height, 2D arrays from the depth).
  uint32_t layers = 1;
  // A 64 x 5 image1d_array becomes width 64, height 1 and 5 layers. The layers must be taken
  // before the lines below reset the unused sizes to 1.
  if (row.array && dims == 1) layers = height, height = 1;
  if (row.array && dims == 2) layers = depth;
  if (dims < 2 && !row.array) height = 1;
  if (dims < 3) depth = 1;
  // The side limits are tested first, so the 64-bit product is at most 2^54 and cannot wrap. The
  // last test allows 2^28 pixels over all planes.
  if (width == 0 || height == 0 || depth == 0 || layers == 0 || width > (1u << 16) || height > (1u << 16) ||
      depth > 2048 || layers > 2048 || uint64_t(width) * height * depth * layers > (uint64_t(1) << 28)) {
    *error = "image size " + std::to_string(width) + " x " + std::to_string(height) + " x " +
             std::to_string(depth * layers) + " is not served";
    return false;
  }
  // From here on a failure leaves the image partly filled, so it is usable only after a return of
  // true.
  im->format = format;
  im->shape = shape;
  im->width = width, im->height = height, im->depth = depth, im->layers = layers;
  im->pixel_bytes = caps.bytes_per_pixel;
  // Rows are padded to a multiple of 16 bytes: 5 pixels of 4 bytes take 20 and get a pitch of 32.
  // The total is then a multiple of 16 too, from which GuardedBlock::allocate gives the pixels at
  // least 16-byte alignment.
  im->row_pitch = (uint64_t(width) * caps.bytes_per_pixel + 15) / 16 * 16;
  im->slice_pitch = im->row_pitch * height;
  const uint64_t bytes = im->slice_pitch * depth * layers;
  if (!im->storage.allocate(bytes)) {
    *error = "cannot allocate " + std::to_string(bytes) + " bytes of pixels";
    return false;
  }
  im->pixels = im->storage.data();
  // The 16 spare bytes leave room to move the descriptor up to a 16-byte boundary. An address with
  // remainder 8 moves by 8, and the outer % 16 keeps an aligned one in place. descriptor points
  // into this storage and lives no longer than it.
  im->descriptor_storage.reset(new unsigned char[sizeof(ImageDescriptor) + 16]());
  im->descriptor = reinterpret_cast<ImageDescriptor*>(
      im->descriptor_storage.get() + (16 - reinterpret_cast<uintptr_t>(im->descriptor_storage.get()) % 16) % 16);
  texelcall_image_desc desc{};
  desc.channel_order = format.order;
  desc.channel_type = format.type;
  desc.image_type = row.mem_type;
  desc.width = width;
  desc.height = height;
  desc.depth = depth;
  desc.array_size = layers;
  desc.row_pitch = im->row_pitch;
  desc.slice_pitch = im->slice_pitch;
  desc.data = im->pixels;
  const texelcall_status status = texelcall_image_init(im->descriptor, &desc);
  if (status != TEXELCALL_OK) {
    *error = std::string("the image initialiser refuses it: ") + texelcall_status_string(status);
    return false;
  }
  return true;
}

Picture test_picture(uint32_t n) {
  Picture p{n, n, 8, std::vector<uint16_t>(size_t(n) * n * 4)};
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x) {
      const std::array<float, 4> c = demo::test_picture_colour(int(x), int(y), int(n));
      // The colours lie in [0, 1], so the samples run from 0 to 255, matching the 8 bits declared
      // above.
      for (int k = 0; k < 4; ++k) p.rgba[(size_t(y) * n + x) * 4 + k] = uint16_t(std::lround(c[k] * 255.0f));
    }
  return p;
}

bool read_png(const std::string& path, Picture* out, std::string* error) {
  common::Rgba16Image img;
  if (!common::read_png16(path, &img, error)) return false;
  *out = Picture{img.width, img.height, img.bits, std::move(img.rgba)};
  return true;
}

namespace {

// The format's writer and CLAMP reader, with sRGB orders taken undecoded.
struct RawAccess {
  texelcall_callbacks cb;
  int result_type;
};
// The callbacks have a generic function type. Callers have to cast them to the signature that
// result_type calls for (float4, int4 or uint4), since a call through any other type is undefined.
// The format must be one that make_image accepted.
RawAccess raw_access(const Image& im) {
  RawAccess a;
  texelcall_sampler s{TEXELCALL_CL_ADDRESS_CLAMP, 0, TEXELCALL_CL_FILTER_NEAREST};
  texelcall_select(raw_order(im.format.order), im.format.type, 3, s, 0, &a.cb);
  texelcall_format_caps caps;
  texelcall_format_caps_of(im.format.order, im.format.type, &caps);
  a.result_type = caps.result_type;
  return a;
}

}  // namespace

// Copies pixel for pixel without scaling. Whatever lies outside the picture keeps its former
// value, and surplus picture pixels are ignored.
void store_picture(const Picture& p, Image* im) {
  const RawAccess a = raw_access(*im);
  // Float results take samples as fractions of this, so 255 of an 8-bit picture and 65535 of a
  // 16-bit one both become 1.0. Integer formats take the sample codes unscaled.
  const float max = p.bits == 16 ? 65535.0f : 255.0f;
  // The picture's rows run through every slice and layer, one after another.
  const uint32_t planes = im->depth * im->layers;
  for (uint32_t plane = 0; plane < planes; ++plane)
    for (uint32_t y = 0; y < im->height; ++y)
      for (uint32_t x = 0; x < im->width; ++x) {
        // With height 4, row 1 of plane 2 comes from picture row 9.
        const uint32_t py = plane * im->height + y;
        if (x >= p.width || py >= p.height) continue;
        const uint16_t* q = &p.rgba[(size_t(py) * p.width + x) * 4];
        unsigned char* dst = im->pixels + plane * im->slice_pitch + y * im->row_pitch + uint64_t(x) * im->pixel_bytes;
        if (a.result_type == TEXELCALL_RESULT_FLOAT) {
          reinterpret_cast<void (*)(float4, void*)>(a.cb.write)(
              float4{q[0] / max, q[1] / max, q[2] / max, q[3] / max}, dst);
        } else if (a.result_type == TEXELCALL_RESULT_INT) {
          reinterpret_cast<void (*)(int4, void*)>(a.cb.write)(int4{q[0], q[1], q[2], q[3]}, dst);
        } else {
          reinterpret_cast<void (*)(uint4, void*)>(a.cb.write)(uint4{q[0], q[1], q[2], q[3]}, dst);
        }
      }
}

namespace {

// The element kind ('u', 'i', 'f') of each channel type's storage.
char kind_of(uint32_t type) {
  switch (type) {
    case TEXELCALL_CL_SNORM_INT8:
    case TEXELCALL_CL_SNORM_INT16:
    case TEXELCALL_CL_SIGNED_INT8:
    case TEXELCALL_CL_SIGNED_INT16:
    case TEXELCALL_CL_SIGNED_INT32: return 'i';
    case TEXELCALL_CL_HALF_FLOAT:
    case TEXELCALL_CL_FLOAT: return 'f';
    default: return 'u';
  }
}

}  // namespace

// The last dimension gives the order, and the element kind and size give the type: 4 channels of
// 2-byte floats become RGBA_HALF_FLOAT. One-byte and two-byte integers are taken as normalised,
// four-byte ones as plain integers.
bool format_of_array(const common::NpyArray& a, Format* out, std::string* error) {
  // An empty shape counts as 0 channels, which no order matches, so back() is not called on it.
  const uint64_t c = a.shape.empty() ? 0 : a.shape.back();
  const char* order = c == 1 ? "R" : c == 2 ? "RG" : c == 4 ? "RGBA" : nullptr;
  if (!order || (a.shape.size() != 3 && a.shape.size() != 4)) {
    *error =
        "an array of shape rows x width x channels or planes x rows x width x channels, with 1, 2 or 4 "
        "channels, gives a format; give --format for others";
    return false;
  }
  const char* kTypes[3][3] = {{"UNORM_INT8", "UNORM_INT16", "UNSIGNED_INT32"},
                              {"SNORM_INT8", "SNORM_INT16", "SIGNED_INT32"},
                              {nullptr, "HALF_FLOAT", "FLOAT"}};
  const char* type = kTypes[a.kind == 'u' ? 0 : a.kind == 'i' ? 1 : 2][a.bytes == 1 ? 0 : a.bytes == 2 ? 1 : 2];
  return type && parse_format(std::string(order) + "_" + type, out);
}

bool array_fits(const common::NpyArray& a, const Format& format, std::string* error) {
  texelcall_format_caps caps;
  texelcall_format_caps_of(format.order, format.type, &caps);
  // An array without data is built just to get the dtype spelled the same way as the one it is
  // compared with.
  const std::string dtype = common::NpyArray{kind_of(format.type), int(caps.bytes_per_channel), {}, {}}.dtype();
  // Checks only the element type, the channel count and that there are at least three dimensions;
  // it does not compare rows, width or planes with an image.
  if (a.shape.size() < 3 || a.shape.back() != caps.channels || a.dtype() != dtype) {
    std::string shape;
    for (const uint64_t n : a.shape) shape += (shape.empty() ? "" : "x") + std::to_string(n);
    *error = "an array of dtype " + a.dtype() + " and shape " + (shape.empty() ? "()" : shape) + " is not format " +
             format.name + " (dtype " + dtype + ", " + std::to_string(caps.channels) + " channels last)";
    return false;
  }
  return true;
}

// The array is tightly packed while the image has padded rows, so each row is copied by itself.
// The array has to hold planes * height rows of the image's width in the image's format, as the
// copy goes by the image's sizes alone.
void store_array(const common::NpyArray& a, Image* im) {
  const size_t row = size_t(im->width) * im->pixel_bytes;
  const uint32_t planes = im->depth * im->layers;
  for (uint32_t plane = 0; plane < planes; ++plane)
    for (uint32_t y = 0; y < im->height; ++y)
      std::memcpy(im->pixels + plane * im->slice_pitch + y * im->row_pitch,
                  a.data.data() + (size_t(plane) * im->height + y) * row, row);
}

// The reverse of store_array: the row padding is dropped, and the result has its channels last.
common::NpyArray array_of(const Image& im) {
  texelcall_format_caps caps;
  texelcall_format_caps_of(im.format.order, im.format.type, &caps);
  common::NpyArray a{kind_of(im.format.type), int(caps.bytes_per_channel), {}, {}};
  const uint32_t planes = im.depth * im.layers;
  // Volumes and 2D arrays keep their planes as a dimension of their own. In the other shapes
  // planes and rows merge, so a 1D array of 5 layers has 5 rows.
  if (im.shape == Shape::image3d || im.shape == Shape::image2d_array || im.shape == Shape::image2d_array_depth)
    a.shape = {planes, im.height, im.width, caps.channels};
  else
    a.shape = {uint64_t(im.height) * planes, im.width, caps.channels};
  const size_t row = size_t(im.width) * im.pixel_bytes;
  a.data.resize(row * im.height * planes);
  for (uint32_t plane = 0; plane < planes; ++plane)
    for (uint32_t y = 0; y < im.height; ++y)
      std::memcpy(a.data.data() + (size_t(plane) * im.height + y) * row,
                  im.pixels + plane * im.slice_pitch + y * im.row_pitch, row);
  return a;
}

int png_channels_of(uint32_t order) {
  // The stored channels of the order's formats (they all store as many).
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    uint32_t o, t;
    texelcall_format_caps caps;
    if (texelcall_format_at(i, &o, &t) && o == order && texelcall_format_caps_of(o, t, &caps))
      return int(caps.channels);
  }
  // An order found in no listed format counts as one channel.
  return 1;
}

// Stacks all planes into one picture, with 8-bit samples for one-byte channels and 16-bit samples
// for wider ones. channels is 1 to 4, the number of entries in lanes. Values that PNG cannot hold
// are clamped: negative ones and NaN become 0, and ones above the range become its maximum.
bool write_png(const std::string& path, const Image& im, int channels, std::string* error) {
  const RawAccess a = raw_access(im);
  texelcall_format_caps caps;
  texelcall_format_caps_of(im.format.order, im.format.type, &caps);
  const bool wide = caps.bytes_per_channel > 1;
  const int bits = wide ? 16 : 8;
  const double max = wide ? 65535.0 : 255.0;
  // Signed normalised codes c >= 0 (their decoded value c / snorm_max)
  // become round(c * max / snorm_max) exactly, never through the float.
  const int64_t snorm_max = im.format.type == TEXELCALL_CL_SNORM_INT8    ? 127
                            : im.format.type == TEXELCALL_CL_SNORM_INT16 ? 32767
                                                                         : 0;
  const uint32_t planes = im.depth * im.layers, rows = im.height * planes;
  std::vector<uint16_t> wide_samples(size_t(im.width) * rows * channels);
  // Lanes of the decoded colour that the PNG channels take: x, y, z, w,
  // except that grey is the lane of the format's only channel where lane x
  // has none (A), and the alpha of grey-alpha is the second channel's lane
  // where lane w has none (RG keeps x, y).
  auto lane_of_channel = [&](int32_t channel, int otherwise) {
    for (int k = 0; k < 4; ++k)
      if (caps.lane_channel[k] == channel) return k;
    return otherwise;
  };
  int lanes[4] = {0, 1, 2, 3};
  // A format whose only channel sits in lane w, such as A, gets lanes[0] = 3, so its grey is the
  // stored value and not the constant of an empty lane.
  if (caps.lane_channel[0] < 0) lanes[0] = lane_of_channel(0, 0);
  if (channels == 2) lanes[1] = caps.lane_channel[3] < 0 ? lane_of_channel(1, 3) : 3;
  size_t i = 0;
  for (uint32_t plane = 0; plane < planes; ++plane) {
    // The reader is handed the start of the plane, so its coordinates need only x and y.
    const unsigned char* base = im.pixels + plane * im.slice_pitch;
    for (uint32_t y = 0; y < im.height; ++y)
      for (uint32_t x = 0; x < im.width; ++x) {
        const int4 c{int(x), int(y), 0, 0};
        double v[4];
        if (a.result_type == TEXELCALL_RESULT_FLOAT) {
          const float4 f = reinterpret_cast<float4 (*)(int4, const ImageDescriptor*, const void*)>(a.cb.read)(
              c, im.descriptor, base);
          for (int k = 0; k < 4; ++k) {
            const double s = f[k] != f[k] ? 0.0 : f[k] < 0.0f ? 0.0 : f[k] > 1.0f ? 1.0 : f[k];
            v[k] = std::nearbyint(s * max);
            if (snorm_max) {  // the code c itself, to the exact round(c * max / snorm_max)
              const int64_t code = std::llround(double(s) * snorm_max);
              // Adding half the divisor before the integer division rounds to nearest. For 8-bit
              // code 64 this is (2 * 64 * 255 + 127) / 254 = 129, and code 127 gives 255.
              v[k] = double((2 * code * int64_t(max) + snorm_max) / (2 * snorm_max));
            }
          }
        } else if (a.result_type == TEXELCALL_RESULT_INT) {
          const int4 n = reinterpret_cast<int4 (*)(int4, const ImageDescriptor*, const void*)>(a.cb.read)(
              c, im.descriptor, base);
          for (int k = 0; k < 4; ++k) v[k] = n[k] < 0 ? 0.0 : n[k] > max ? max : double(n[k]);
        } else {
          const uint4 n = reinterpret_cast<uint4 (*)(int4, const ImageDescriptor*, const void*)>(a.cb.read)(
              c, im.descriptor, base);
          for (int k = 0; k < 4; ++k) v[k] = n[k] > max ? max : double(n[k]);
        }
        // Samples are appended in the order of the PNG's rows with their channels interleaved, so
        // the three loops above must keep their nesting.
        for (int k = 0; k < channels; ++k) wide_samples[i++] = uint16_t(v[lanes[k]]);
      }
  }
  if (bits == 16) return common::write_png(path, wide_samples.data(), im.width, rows, channels, 16, error);
  // With one-byte channels the values were clamped to 255 above, so narrowing loses nothing.
  std::vector<uint8_t> narrow(wide_samples.begin(), wide_samples.end());
  return common::write_png(path, narrow.data(), im.width, rows, channels, 8, error);
}

}  // namespace run
