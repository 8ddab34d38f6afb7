// How a device runtime wires texelcall to an image: fill the descriptor (by
// the checking initialiser, or by hand), ask the selection for the callbacks
// of the image's format and sampler, then sample through the function
// pointers as a compiled kernel would, or through the image record's row of
// an OpenCL C sampler value.
#include <texelcall/cxx.h>
#include <texelcall/runtime.h>
#include <texelcall/texelcall.h>

#include <cstdio>
#include <cstring>

// A width x height 2D image of pixel_bytes per pixel with rows of row_pitch
// bytes at `pixels` (16-byte aligned for the 16-byte formats).
static void fill_descriptor(ImageDescriptor* d, void* pixels, int width, int height, unsigned pixel_bytes,
                            unsigned row_pitch) {
  std::memset(d, 0, sizeof *d);          // the bytes texelcall does not read are the runtime's
  d->pixels = pixels;                    // read only by the vectorised lane-by-lane reads
  d->extent = int4{width, height, 1, 1};
  d->lastIndex = int4{width - 1, height - 1, 0, 0};  // extent - 1 in every dimension the image has
  d->extentF = float4{float(width), float(height), 1.0f, 1.0f};
  d->pitch = uint4{pixel_bytes, row_pitch, 0, 0};    // 0 for every dimension the image lacks
  d->checkMask = 0x00FF;                              // border test on x and y: 0x000F 1D, 0x0FFF 3D
}

int main() {
  // A 4 x 2 RGBA_UNORM_INT8 image with a padded row pitch of 20 bytes.
  alignas(16) unsigned char pixels[2 * 20] = {};
  alignas(16) ImageDescriptor image;
  texelcall_image_desc desc = {};
  desc.channel_order = TEXELCALL_CL_RGBA;
  desc.channel_type = TEXELCALL_CL_UNORM_INT8;
  desc.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE2D;
  desc.width = 4;
  desc.height = 2;
  desc.row_pitch = 20;
  desc.data = pixels;
  texelcall_status st = texelcall_image_init(&image, &desc);
  if (st != TEXELCALL_OK) {
    std::printf("image refused: %s (OpenCL error %d)\n", texelcall_status_string(st), texelcall_status_cl_error(st));
    return 1;
  }
  // The same fields by hand.
  alignas(16) ImageDescriptor by_hand;
  fill_descriptor(&by_hand, pixels, 4, 2, 4, 20);
  const bool same = by_hand.pixels == image.pixels &&
                    std::memcmp(&by_hand.lastIndex, &image.lastIndex, sizeof image.lastIndex) == 0 &&
                    std::memcmp(&by_hand.extent, &image.extent, sizeof image.extent) == 0 &&
                    std::memcmp(&by_hand.pitch, &image.pitch, sizeof image.pitch) == 0 &&
                    std::memcmp(&by_hand.extentF, &image.extentF, sizeof image.extentF) == 0 &&
                    by_hand.checkMask == image.checkMask;
  std::printf("initialiser and hand-filled descriptor agree: %s\n", same ? "yes" : "no");

  // A description the initialiser refuses: a row pitch shorter than a row.
  desc.row_pitch = 12;
  alignas(16) ImageDescriptor refused;
  st = texelcall_image_init(&refused, &desc);
  std::printf("row pitch 12: %s, OpenCL error %d\n", texelcall_status_name(st), texelcall_status_cl_error(st));

  // The callbacks of one sampler: CLAMP_TO_EDGE, normalised, linear.
  texelcall_sampler sampler = {TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR};
  texelcall_callbacks cb;
  if (!texelcall_select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 2, sampler, 0, &cb)) {
    std::puts("format or sampler not served");
    return 1;
  }

  // Writes go through the writer at the address the pitches give.
  auto write = reinterpret_cast<void (*)(float4, void*)>(cb.write);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) write(float4{x / 3.0f, float(y), 0.5f, 1.0f}, pixels + y * 20 + x * 4);

  // A linear sampled read: translator to corners and fraction, then the reader.
  auto corners = reinterpret_cast<float4 (*)(float4, const ImageDescriptor*, int4*, int4*)>(cb.translate_corners);
  auto read = reinterpret_cast<float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*)>(cb.read);
  int4 c0, c1;
  float4 frac = corners(float4{0.5f, 0.25f, 0.0f, 0.0f}, &image, &c0, &c1);
  float4 colour = read(c0, c1, frac, &image, pixels);
  std::printf("sample at (0.5, 0.25): %.4f %.4f %.4f %.4f\n", colour[0], colour[1], colour[2], colour[3]);

  // The same through the C++ convenience form, and a function by its name.
  texelcall::Callbacks edge = texelcall::select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 2,
                                                texelcall::Sampler{TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, true,
                                                                   TEXELCALL_CL_FILTER_LINEAR});
  float4 again = edge.sample(float4{0.5f, 0.25f, 0.0f, 0.0f}, &image, pixels);
  const void* by_name = texelcall_lookup("read_sample_LINEAR2D_NO_CLAMP_RGBA_UNORM_INT8");
  std::printf("convenience form agrees: %s; selected reader is %s\n",
              std::memcmp(&again, &colour, sizeof colour) == 0 ? "yes" : "no",
              by_name == reinterpret_cast<const void*>(cb.read) ? "read_sample_LINEAR2D_NO_CLAMP_RGBA_UNORM_INT8"
                                                                : "another one");

  // An inline sampler of OpenCL C code arrives as its bits; the record's row
  // of those bits holds the same translator and reader.
  const uint32_t clk = TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE |
                       TEXELCALL_CLK_FILTER_LINEAR;
  texelcall_sampler decoded;
  if (texelcall_decode_sampler(clk, &decoded) != TEXELCALL_OK) return 1;
  const texelcall_sampler_row& row = texelcall_record_of_const(&image)->samplers[clk];
  std::printf("sampler value 0x%02x: addressing 0x%x, row holds the selected pair: %s\n", unsigned(clk),
              unsigned(decoded.addressing_mode),
              row.translate == cb.translate_corners && row.read == cb.read ? "yes" : "no");
  return 0;
}
