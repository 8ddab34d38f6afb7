// Images for the OpenCL C built-in tests: a descriptor and record filled by
// the image initialiser, over pixels placed against inaccessible pages.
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

// The OpenCL image types.
enum class ClType { k1d, k1d_buffer, k1d_array, k2d, k2d_array, k3d };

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
    layer_pitch_ = kind == ClType::k1d_array ? row_pitch_ : row_pitch_ * height;
    // The image's bytes end with its last pixel.
    const uint64_t slices = kind == ClType::k3d ? depth : layers;
    const uint64_t rows = kind == ClType::k1d_array ? 1 : height;
    bytes_ = (slices - 1) * layer_pitch_ + (rows - 1) * row_pitch_ + uint64_t(width) * bpp;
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

    // The descriptor and record, as a runtime fills them.
    desc_ = static_cast<ImageDescriptor*>(std::aligned_alloc(16, sizeof(ImageDescriptor)));
    std::memset(desc_, 0, sizeof *desc_);
    static const uint32_t kImageTypes[] = {
        TEXELCALL_CL_MEM_OBJECT_IMAGE1D, TEXELCALL_CL_MEM_OBJECT_IMAGE1D_BUFFER, TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY,
        TEXELCALL_CL_MEM_OBJECT_IMAGE2D, TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY, TEXELCALL_CL_MEM_OBJECT_IMAGE3D};
    texelcall_image_desc d{};
    d.channel_order = order;
    d.channel_type = type;
    d.image_type = kImageTypes[int(kind)];
    d.width = width;
    d.height = height;
    d.depth = depth;
    d.array_size = layers;
    d.row_pitch = size_t(row_pitch_);
    d.slice_pitch = kind == ClType::k2d ? 0 : size_t(layer_pitch_);
    d.data = pixels_;
    status_ = texelcall_image_init(desc_, &d);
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
  uint64_t layer_pitch() const { return layer_pitch_; }
  // What the image initialiser returned.
  texelcall_status status() const { return status_; }
  ClType kind() const { return kind_; }

  // Fills every byte with random bits (a fixed seed per call site).
  void randomise(uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < size_t(bytes_); ++i) pixels()[i] = uint8_t(rng());
  }

 private:
  ClType kind_;
  uint64_t row_pitch_ = 0, layer_pitch_ = 0, bytes_ = 0;
  texelcall_status status_ = TEXELCALL_OK;
  uint8_t* base_ = nullptr;
  uint8_t* pixels_ = nullptr;
  size_t usable_ = 0, total_ = 0;
  ImageDescriptor* desc_ = nullptr;
};

}  // namespace tc_test

#endif
