// Images of texelcall-run: formats by name, descriptors filled with their
// image record (every sampler row selected through texelcall_select), and
// PNG files in and out (libpng; 8- and 16-bit grey, grey-alpha, RGB, RGBA).
#ifndef TEXELCALL_RUN_IMAGES_H
#define TEXELCALL_RUN_IMAGES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/npy.h"
#include "guard.h"
#include "texelcall/descriptor.h"
#include "texelcall/image_types.h"

namespace run {

struct Format {
  uint32_t order = 0, type = 0;
  std::string name;  // RGBA_UNORM_INT8
};

// Parses a served format's name, "RGBA_UNORM_INT8", also as ORDER,TYPE
// ("RGBA,UNORM_INT8", "CL_RGBA,CL_UNORM_INT8"), in any case; false for an
// unknown name.
bool parse_format(const std::string& name, Format* out);
// The served format whose name is nearest to `name` (edit distance).
std::string nearest_format(const std::string& name);
std::string format_names();  // every served format, for the usage text

// Image types (texelcall/image_types.h), as the kernel's argument metadata
// names them.
#define RUN_SHAPE_ENUMERATOR(T, ...) T,
enum class Shape { TEXELCALL_IMAGE_TYPES(RUN_SHAPE_ENUMERATOR) };
#undef RUN_SHAPE_ENUMERATOR
bool parse_shape(const std::string& type_name, Shape* out);  // "image2d_t" ...

// A device image: its descriptor (with the record) and its pixels.
struct Image {
  Format format;
  Shape shape = Shape::image2d;
  uint32_t width = 1, height = 1, depth = 1, layers = 1;  // depth: 3D slices; layers: array size
  uint32_t pixel_bytes = 0;
  uint64_t row_pitch = 0, slice_pitch = 0;
  GuardedBlock storage;             // between inaccessible pages, its end against one
  unsigned char* pixels = nullptr;  // storage.data()
  std::unique_ptr<unsigned char[]> descriptor_storage;
  ImageDescriptor* descriptor = nullptr;
};

// Allocates and fills the image: pixels zeroed, descriptor fields and record
// for the shape and size. False with a reason when the format cannot serve
// the image (unsupported, not writable where needed) or the size is invalid.
bool make_image(Image* image, const Format& format, Shape shape, uint32_t width, uint32_t height, uint32_t depth,
                std::string* error);

// A picture of 16-bit channel values: rgba holds 4 values per pixel, and
// `bits` says whether they came from 8-bit (0..255) or 16-bit samples.
struct Picture {
  uint32_t width = 0, height = 0;
  int bits = 8;
  std::vector<uint16_t> rgba;
};

bool read_png(const std::string& path, Picture* out, std::string* error);
// The demo's built-in test picture at n x n.
Picture test_picture(uint32_t n);

// Stores the picture into the image through the format's writer, its rows
// running on through the slices or layers one after another: float formats
// get value / max (sRGB formats stored undecoded, so that the stored bytes
// are the picture's), integer formats the value itself.
void store_picture(const Picture& p, Image* image);

// .npy arrays hold an image's stored channel values exactly: shape
// rows x width x channels (2D, 1D with one row, 1D arrays with a row per
// layer) or planes x rows x width x channels (3D, 2D arrays), dtype the
// channel type's storage (UNORM/UNSIGNED: u, SNORM/SIGNED: i, HALF_FLOAT
// f2, FLOAT f4).
//
// The format an array gives without --format: RGBA, RG or R for 4, 2 or 1
// channels; UNORM_INT8 / UNORM_INT16 / UNSIGNED_INT32 for u1 / u2 / u4,
// SNORM_INT8 / SNORM_INT16 / SIGNED_INT32 for i1 / i2 / i4, HALF_FLOAT and
// FLOAT for f2 and f4. False with a reason.
bool format_of_array(const common::NpyArray& a, Format* out, std::string* error);
// False with a reason when the array's dtype or channels are not the
// format's.
bool array_fits(const common::NpyArray& a, const Format& format, std::string* error);
// Copies the array's elements into the image (of the array's size).
void store_array(const common::NpyArray& a, Image* image);
// The image's stored channel values as an array.
common::NpyArray array_of(const Image& image);

// PNG channels for a channel order: grey-alpha for RG, RGBA for the
// four-channel orders, grey otherwise.
int png_channels_of(uint32_t order);

// Writes the image as PNG to `path`, its slices or layers one below the
// other: `channels` (1 grey, 2 grey-alpha, 3 RGB, 4 RGBA) of the decoded
// colour, 16-bit samples for 16- and 32-bit and float channel types, 8-bit
// otherwise (float colours clamped to [0, 1] and scaled, integers clamped;
// sRGB formats give their stored, undecoded values). False with a reason.
bool write_png(const std::string& path, const Image& image, int channels, std::string* error);

}  // namespace run

#endif
