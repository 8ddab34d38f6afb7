#include "images.h"

#include <cmath>
#include <cstring>

#include "../demo/png_io.h"
#include "../demo/test_picture.h"
#include "texelcall/contract.h"
#include "texelcall/image.h"
#include "texelcall/runtime.h"

namespace run {
namespace {

// cl_mem_object_type values, as OpenCL defines them.
constexpr uint32_t kImage2D = 0x10F1, kImage3D = 0x10F2, kImage2DArray = 0x10F3, kImage1D = 0x10F4,
                   kImage1DArray = 0x10F5, kImage1DBuffer = 0x10F6;

struct Named {
  const char* name;
  uint32_t value;
};
const Named kOrders[] = {{"R", TEXELCALL_CL_R},         {"A", TEXELCALL_CL_A},
                         {"RG", TEXELCALL_CL_RG},       {"RGBA", TEXELCALL_CL_RGBA},
                         {"BGRA", TEXELCALL_CL_BGRA},   {"INTENSITY", TEXELCALL_CL_INTENSITY},
                         {"LUMINANCE", TEXELCALL_CL_LUMINANCE}, {"DEPTH", TEXELCALL_CL_DEPTH},
                         {"sRGBA", TEXELCALL_CL_sRGBA}, {"sBGRA", TEXELCALL_CL_sBGRA}};
const Named kTypes[] = {{"SNORM_INT8", TEXELCALL_CL_SNORM_INT8},       {"SNORM_INT16", TEXELCALL_CL_SNORM_INT16},
                        {"UNORM_INT8", TEXELCALL_CL_UNORM_INT8},       {"UNORM_INT16", TEXELCALL_CL_UNORM_INT16},
                        {"SIGNED_INT8", TEXELCALL_CL_SIGNED_INT8},     {"SIGNED_INT16", TEXELCALL_CL_SIGNED_INT16},
                        {"SIGNED_INT32", TEXELCALL_CL_SIGNED_INT32},   {"UNSIGNED_INT8", TEXELCALL_CL_UNSIGNED_INT8},
                        {"UNSIGNED_INT16", TEXELCALL_CL_UNSIGNED_INT16}, {"UNSIGNED_INT32", TEXELCALL_CL_UNSIGNED_INT32},
                        {"HALF_FLOAT", TEXELCALL_CL_HALF_FLOAT},       {"FLOAT", TEXELCALL_CL_FLOAT}};

const char* name_of(const Named* table, size_t n, uint32_t value) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].value == value) return table[i].name;
  return nullptr;
}

// The order whose stored channels are those of an sRGB order, undecoded.
uint32_t raw_order(uint32_t order) {
  if (order == TEXELCALL_CL_sRGBA) return TEXELCALL_CL_RGBA;
  if (order == TEXELCALL_CL_sBGRA) return TEXELCALL_CL_BGRA;
  return order;
}

int dimension_of(Shape s) {
  switch (s) {
    case Shape::image1d: case Shape::image1d_buffer: case Shape::image1d_array: return 1;
    case Shape::image3d: return 3;
    default: return 2;
  }
}

uint32_t mem_type_of(Shape s) {
  switch (s) {
    case Shape::image1d: return kImage1D;
    case Shape::image1d_buffer: return kImage1DBuffer;
    case Shape::image1d_array: return kImage1DArray;
    case Shape::image2d_array: case Shape::image2d_array_depth: return kImage2DArray;
    case Shape::image3d: return kImage3D;
    default: return kImage2D;
  }
}

// The sampler of an OpenCL C sampler value; false for a bit pattern that is
// no sampler.
bool sampler_of(uint32_t v, texelcall_sampler* s) {
  static const uint32_t kModes[] = {TEXELCALL_CL_ADDRESS_NONE, TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE,
                                    TEXELCALL_CL_ADDRESS_CLAMP, TEXELCALL_CL_ADDRESS_REPEAT,
                                    TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT};
  const uint32_t mode = (v >> 1) & 7, filter = (v >> 4) & 3;
  s->normalized_coords = v & 1;
  s->filter_mode = v & 0x20 ? TEXELCALL_CL_FILTER_LINEAR : TEXELCALL_CL_FILTER_NEAREST;
  s->addressing_mode = mode < 5 ? kModes[mode] : TEXELCALL_CL_ADDRESS_REPEAT;
  return mode < 5 && (filter == 1 || filter == 2);
}

}  // namespace

bool parse_format(const std::string& name, Format* out) {
  for (const Named& o : kOrders)
    for (const Named& t : kTypes)
      if (name == std::string(o.name) + "_" + t.name) {
        texelcall_format_caps caps;
        if (!texelcall_format_caps_of(o.value, t.value, &caps)) return false;
        *out = Format{o.value, t.value, name};
        return true;
      }
  return false;
}

std::string format_names() {
  std::string names;
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    uint32_t order, type;
    texelcall_format_at(i, &order, &type);
    const char* o = name_of(kOrders, sizeof kOrders / sizeof *kOrders, order);
    const char* t = name_of(kTypes, sizeof kTypes / sizeof *kTypes, type);
    if (!o || !t) continue;
    if (!names.empty()) names += ' ';
    names += std::string(o) + "_" + t;
  }
  return names;
}

bool parse_shape(const std::string& type_name, Shape* out) {
  static const struct {
    const char* name;
    Shape shape;
  } kShapes[] = {{"image1d_t", Shape::image1d},
                 {"image1d_buffer_t", Shape::image1d_buffer},
                 {"image1d_array_t", Shape::image1d_array},
                 {"image2d_t", Shape::image2d},
                 {"image2d_array_t", Shape::image2d_array},
                 {"image3d_t", Shape::image3d},
                 {"image2d_depth_t", Shape::image2d_depth},
                 {"image2d_array_depth_t", Shape::image2d_array_depth}};
  for (const auto& s : kShapes)
    if (type_name == s.name) {
      *out = s.shape;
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
  const bool depth_shape = shape == Shape::image2d_depth || shape == Shape::image2d_array_depth;
  if (depth_shape != (format.order == TEXELCALL_CL_DEPTH)) {
    *error = depth_shape ? "a depth image needs a DEPTH format, not " + format.name
                         : "format " + format.name + " serves depth images only";
    return false;
  }
  const int dims = dimension_of(shape);
  const bool layered = shape == Shape::image1d_array || shape == Shape::image2d_array ||
                       shape == Shape::image2d_array_depth;
  // Extents: 1D arrays take their layers from the height, 2D arrays from the depth.
  uint32_t layers = 1;
  if (shape == Shape::image1d_array) layers = height, height = 1;
  if (layered && shape != Shape::image1d_array) layers = depth;
  if (dims < 2 && shape != Shape::image1d_array) height = 1;
  if (dims < 3) depth = 1;
  if (width == 0 || height == 0 || depth == 0 || layers == 0 || width > (1u << 16) || height > (1u << 16) ||
      depth > 2048 || layers > 2048 || uint64_t(width) * height * depth * layers > (uint64_t(1) << 28)) {
    *error = "image size " + std::to_string(width) + " x " + std::to_string(height) + " x " +
             std::to_string(depth * layers) + " is not served";
    return false;
  }
  im->format = format;
  im->shape = shape;
  im->width = width, im->height = height, im->depth = depth, im->layers = layers;
  im->pixel_bytes = caps.bytes_per_pixel;
  im->row_pitch = (uint64_t(width) * caps.bytes_per_pixel + 15) / 16 * 16;
  im->slice_pitch = im->row_pitch * height;
  const uint64_t bytes = im->slice_pitch * depth * layers;
  im->storage.assign(bytes + 64, 0);
  im->pixels = im->storage.data() + (64 - reinterpret_cast<uintptr_t>(im->storage.data()) % 64) % 64;
  im->descriptor_storage.reset(new unsigned char[sizeof(ImageDescriptor) + 16]());
  im->descriptor = reinterpret_cast<ImageDescriptor*>(
      im->descriptor_storage.get() + (16 - reinterpret_cast<uintptr_t>(im->descriptor_storage.get()) % 16) % 16);
  ImageDescriptor& d = *im->descriptor;
  d.pixels = im->pixels;
  const int w = int(width), h = int(height), z = int(depth);
  d.extent = int4{w, dims > 1 ? h : 0, dims > 2 ? z : 0, 0};
  d.lastIndex = int4{w - 1, dims > 1 ? h - 1 : 0, dims > 2 ? z - 1 : 0, 0};
  d.extentF = float4{float(w), dims > 1 ? float(h) : 0.0f, dims > 2 ? float(z) : 0.0f, 0.0f};
  d.pitch = uint4{caps.bytes_per_pixel, dims > 1 ? uint32_t(im->row_pitch) : 0u,
                  dims > 2 ? uint32_t(im->slice_pitch) : 0u, 0u};
  d.checkMask = dims == 1 ? 0x000F : dims == 2 ? 0x00FF : 0x0FFF;

  texelcall_image_record* r = texelcall_record_of(im->descriptor);
  r->channel_order = format.order;
  r->channel_type = format.type;
  r->image_type = mem_type_of(shape);
  r->dimension = uint32_t(dims);
  r->width = width, r->height = height, r->depth = depth, r->array_size = layers;
  r->result_type = uint32_t(caps.result_type);
  r->bytes_per_pixel = caps.bytes_per_pixel;
  r->row_pitch = im->row_pitch;
  r->slice_pitch = im->slice_pitch;
  for (uint32_t v = 0; v < TEXELCALL_SAMPLER_ROWS; ++v) {
    // A bit pattern that is no sampler reads through the stubs of the
    // unnormalised REPEAT row of its filter, which give zeros.
    texelcall_sampler s;
    sampler_of(v, &s);
    texelcall_callbacks cb;
    texelcall_select(format.order, format.type, uint32_t(dims), s, 0, &cb);
    r->samplers[v].translate = v & 0x20 ? cb.translate_corners : cb.translate;
    r->samplers[v].read = cb.read;
    if (v == 0x12) {  // CLAMP, unnormalised, NEAREST: the CLAMP reader and the writer
      r->read_pixel = cb.read;
      r->write = cb.write;
    }
  }
  if (!caps.writable) r->write = reinterpret_cast<texelcall_fn>(trap_function);
  return true;
}

Picture test_picture(uint32_t n) {
  Picture p{n, n, 8, std::vector<uint16_t>(size_t(n) * n * 4)};
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x) {
      const std::array<float, 4> c = demo::test_picture_colour(int(x), int(y), int(n));
      for (int k = 0; k < 4; ++k) p.rgba[(size_t(y) * n + x) * 4 + k] = uint16_t(std::lround(c[k] * 255.0f));
    }
  return p;
}

bool read_png(const std::string& path, Picture* out, std::string* error) {
  demo::Rgba16Image img;
  if (!demo::read_png16(path, &img, error)) return false;
  *out = Picture{img.width, img.height, img.bits, std::move(img.rgba)};
  return true;
}

namespace {

// The format's writer and CLAMP reader, with sRGB orders taken undecoded.
struct RawAccess {
  texelcall_callbacks cb;
  int result_type;
};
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

void store_picture(const Picture& p, Image* im) {
  const RawAccess a = raw_access(*im);
  const float max = p.bits == 16 ? 65535.0f : 255.0f;
  // The picture's rows run through every slice and layer, one after another.
  const uint32_t planes = im->depth * im->layers;
  for (uint32_t plane = 0; plane < planes; ++plane)
    for (uint32_t y = 0; y < im->height; ++y)
      for (uint32_t x = 0; x < im->width; ++x) {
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

int png_channels_of(uint32_t order) {
  switch (order) {
    case TEXELCALL_CL_RG: return 2;
    case TEXELCALL_CL_RGBA: case TEXELCALL_CL_BGRA: case TEXELCALL_CL_sRGBA: case TEXELCALL_CL_sBGRA: return 4;
    default: return 1;
  }
}

bool write_png(const std::string& path, const Image& im, int channels, std::string* error) {
  const RawAccess a = raw_access(im);
  const bool wide = im.format.type == TEXELCALL_CL_UNORM_INT16 || im.format.type == TEXELCALL_CL_SNORM_INT16 ||
                    im.format.type == TEXELCALL_CL_SIGNED_INT16 || im.format.type == TEXELCALL_CL_UNSIGNED_INT16 ||
                    im.format.type == TEXELCALL_CL_SIGNED_INT32 || im.format.type == TEXELCALL_CL_UNSIGNED_INT32 ||
                    im.format.type == TEXELCALL_CL_HALF_FLOAT || im.format.type == TEXELCALL_CL_FLOAT;
  const int bits = wide ? 16 : 8;
  const double max = wide ? 65535.0 : 255.0;
  const uint32_t planes = im.depth * im.layers, rows = im.height * planes;
  std::vector<uint16_t> wide_samples(size_t(im.width) * rows * channels);
  // Lanes of the decoded colour that a PNG channel takes: grey is lane x
  // (the only channel of R, A, INTENSITY, LUMINANCE and DEPTH formats read as
  // their decoding puts it), grey-alpha lanes x and w... except that RG keeps x, y.
  int lanes[4] = {0, 1, 2, 3};
  if (im.format.order == TEXELCALL_CL_A) lanes[0] = 3;
  if (channels == 2 && im.format.order != TEXELCALL_CL_RG) lanes[1] = 3;
  size_t i = 0;
  for (uint32_t plane = 0; plane < planes; ++plane) {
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
        for (int k = 0; k < channels; ++k) wide_samples[i++] = uint16_t(v[lanes[k]]);
      }
  }
  if (bits == 16) return demo::write_png(path, wide_samples.data(), im.width, rows, channels, 16, error);
  std::vector<uint8_t> narrow(wide_samples.begin(), wide_samples.end());
  return demo::write_png(path, narrow.data(), im.width, rows, channels, 8, error);
}

}  // namespace run
