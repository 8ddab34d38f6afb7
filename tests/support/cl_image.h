// Images for the OpenCL C built-in tests: a descriptor with its record filled
// as the runtime's image initialiser fills it, over pixels placed against an
// inaccessible guard page, and the direct leaf-function reads and writes that
// the built-ins must match bit for bit.
#ifndef TEXELCALL_TESTS_CL_IMAGE_H
#define TEXELCALL_TESTS_CL_IMAGE_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "texelcall/image.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace tc_test {

// OpenCL C sampler bits.
constexpr uint32_t kClkNormalized = 0x1;
constexpr uint32_t kClkAddressNone = 0x0, kClkAddressClampToEdge = 0x2, kClkAddressClamp = 0x4,
                   kClkAddressRepeat = 0x6, kClkAddressMirroredRepeat = 0x8;
constexpr uint32_t kClkFilterNearest = 0x10, kClkFilterLinear = 0x20;

// The OpenCL image types.
enum class ClType { k1d, k1d_buffer, k1d_array, k2d, k2d_array, k3d };

// The sampler of a valid OpenCL C sampler value; false for the bit patterns
// that are no sampler.
inline bool decode_sampler(uint32_t value, texelcall_sampler* out) {
  static const uint32_t modes[] = {TEXELCALL_CL_ADDRESS_NONE, TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE,
                                   TEXELCALL_CL_ADDRESS_CLAMP, TEXELCALL_CL_ADDRESS_REPEAT,
                                   TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT};
  const uint32_t mode = (value >> 1) & 7, filter = value & 0x30;
  if (value > 0x3F || mode > 4 || (filter != kClkFilterNearest && filter != kClkFilterLinear)) return false;
  *out = texelcall_sampler{modes[mode], value & 1, filter == kClkFilterLinear ? uint32_t(TEXELCALL_CL_FILTER_LINEAR)
                                                                               : uint32_t(TEXELCALL_CL_FILTER_NEAREST)};
  return true;
}

// Where an image's pixels lie in their pages: starting at a page start
// (an inaccessible page before them) or ending at a page end (4 GiB and two
// pages after them inaccessible, every address a 32-bit offset can form).
// The accessible bytes of the pages around the image that are not the image
// hold a guard pattern.
enum class Fence { kBefore, kAfter };

// An image of one format and type: descriptor, record and pixels.
class ClImage {
  static constexpr uint8_t kGuardByte = 0xC3;

 public:
  ClImage(uint32_t order, uint32_t type, ClType kind, uint32_t width, uint32_t height = 1, uint32_t depth = 1,
          uint32_t layers = 1, Fence fence = Fence::kAfter)
      : kind_(kind) {
    texelcall_format_caps caps;
    texelcall_format_caps_of(order, type, &caps);
    const uint32_t bpp = caps.bytes_per_pixel;
    const bool has_y = kind == ClType::k2d || kind == ClType::k2d_array || kind == ClType::k3d;
    if (!has_y) height = 1;
    if (kind != ClType::k3d) depth = 1;
    if (kind != ClType::k1d_array && kind != ClType::k2d_array) layers = 1;
    // Rows padded by one pixel (and to 16 bytes), so pitches differ from the packed sizes.
    row_pitch_ = (uint64_t(width + 1) * bpp + 15) / 16 * 16;
    const uint64_t rows = kind == ClType::k1d_array ? layers : height;
    slice_pitch_ = row_pitch_ * rows;
    const uint64_t slices = kind == ClType::k3d ? depth : kind == ClType::k2d_array ? layers : 1;
    bytes_ = slice_pitch_ * slices;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    usable_ = (size_t(bytes_) + page - 1) / page * page;
    if (usable_ == 0) usable_ = page;
    total_ = page + usable_ + (size_t(1) << 32) + 2 * page;
    void* m = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t*>(m);
    if (mprotect(base_ + page, usable_, PROT_READ | PROT_WRITE) != 0) std::abort();
    std::memset(base_ + page, kGuardByte, usable_);
    pixels_ = fence == Fence::kBefore ? base_ + page : base_ + page + usable_ - size_t(bytes_);
    desc_ = static_cast<ImageDescriptor*>(std::aligned_alloc(16, sizeof(ImageDescriptor)));
    std::memset(desc_, 0, sizeof *desc_);

    // The descriptor of the leaf functions: arrays are images of one
    // dimension less, their layers addressed through the data pointer.
    const int dims = kind == ClType::k3d ? 3 : has_y ? 2 : 1;
    desc_->pixels = pixels();
    desc_->extent = int4{int(width), int(height), int(depth), 1};
    desc_->lastIndex = int4{int(width) - 1, dims > 1 ? int(height) - 1 : 0, dims > 2 ? int(depth) - 1 : 0, 0};
    desc_->extentF = float4{float(width), float(height), float(depth), 1.0f};
    desc_->pitch = uint4{bpp, dims > 1 ? uint32_t(row_pitch_) : 0u, dims > 2 ? uint32_t(slice_pitch_) : 0u, 0u};
    desc_->checkMask = dims == 1 ? 0x000Fu : dims == 2 ? 0x00FFu : 0x0FFFu;

    texelcall_image_record* r = texelcall_record_of(desc_);
    r->channel_order = order;
    r->channel_type = type;
    r->dimension = uint32_t(dims);
    r->width = width;
    r->height = height;
    r->depth = depth;
    r->array_size = layers;
    r->result_type = uint32_t(caps.result_type);
    r->bytes_per_pixel = bpp;
    r->row_pitch = row_pitch_;
    r->slice_pitch = slice_pitch_;
    texelcall_callbacks cb;
    texelcall_select(order, type, uint32_t(dims), texelcall_sampler{TEXELCALL_CL_ADDRESS_NONE, 0, TEXELCALL_CL_FILTER_NEAREST},
                     0, &cb);
    r->write = cb.write;
    r->read_pixel = cb.read;  // NONE: the CLAMP reader
    const texelcall_fn stub = caps.result_type == TEXELCALL_RESULT_FLOAT
                                  ? reinterpret_cast<texelcall_fn>(&read_sample_UNDEFINED_QUAD_FLOAT)
                                  : reinterpret_cast<texelcall_fn>(&read_sample_UNDEFINED_QUAD_INT);
    for (uint32_t v = 0; v < TEXELCALL_SAMPLER_ROWS; ++v) {
      texelcall_sampler s;
      texelcall_sampler_row& row = r->samplers[v];
      if (decode_sampler(v, &s) && texelcall_select(order, type, uint32_t(dims), s, 0, &cb)) {
        const bool linear = s.filter_mode == TEXELCALL_CL_FILTER_LINEAR;
        row.translate = linear ? cb.translate_corners : cb.translate;
        row.read = cb.read;
      } else {
        row.translate = (v & kClkFilterLinear) ? reinterpret_cast<texelcall_fn>(&trans_coord_float_float_UNDEFINED)
                                               : reinterpret_cast<texelcall_fn>(&trans_coord_float_UNDEFINED);
        row.read = stub;
      }
    }
  }
  ~ClImage() {
    std::free(desc_);
    munmap(base_, total_);
  }
  ClImage(const ClImage&) = delete;
  ClImage& operator=(const ClImage&) = delete;

  const ImageDescriptor* descriptor() const { return desc_; }
  const texelcall_image_record& record() const { return *texelcall_record_of_const(desc_); }
  uint8_t* pixels() const { return pixels_; }
  // The accessible bytes around the image still hold the guard pattern.
  bool guard_intact() const {
    const uint8_t* begin = base_ + size_t(sysconf(_SC_PAGESIZE));
    for (const uint8_t* p = begin; p < begin + usable_; ++p)
      if ((p < pixels_ || p >= pixels_ + bytes_) && *p != kGuardByte) return false;
    return true;
  }
  size_t bytes() const { return size_t(bytes_); }
  uint64_t layer_pitch() const { return kind_ == ClType::k1d_array ? row_pitch_ : slice_pitch_; }
  ClType kind() const { return kind_; }

  // Fills every byte with random bits (a fixed seed per call site).
  void randomise(uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < size_t(bytes_); ++i) pixels()[i] = uint8_t(rng());
  }

 private:
  ClType kind_;
  uint64_t row_pitch_ = 0, slice_pitch_ = 0, bytes_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* pixels_ = nullptr;
  size_t usable_ = 0, total_ = 0;
  ImageDescriptor* desc_ = nullptr;
};

}  // namespace tc_test

#endif
