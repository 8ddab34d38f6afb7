// A shared object built against the installed archives, as a runtime built
// as a loadable library (an ICD) is: the archives must be
// position-independent for this to link. load_plugin.cpp loads it with
// dlopen and calls consumer_plugin_sample.
#include <texelcall/runtime.h>
#include <texelcall/texelcall.h>

#include <cstring>

// Samples the centre of pixel (1, 0) of a 2 x 2 RGBA_UNORM_INT8 image
// through the selected translator and reader, and the written-then-read
// pixel (0, 1); stores the 8 floats at out. Returns 0 when the selection
// fails.
extern "C" __attribute__((visibility("default"))) int consumer_plugin_sample(float* out) {
  alignas(16) unsigned char pixels[2 * 8] = {0, 0, 0, 0, 255, 51, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0};
  alignas(16) ImageDescriptor image;
  std::memset(&image, 0, sizeof image);
  image.pixels = pixels;
  image.extent = int4{2, 2, 1, 1};
  image.lastIndex = int4{1, 1, 0, 0};
  image.extentF = float4{2.0f, 2.0f, 1.0f, 1.0f};
  image.pitch = uint4{4, 8, 0, 0};
  image.checkMask = 0x00FF;

  texelcall_callbacks cb;
  const texelcall_sampler sampler = {TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 0, TEXELCALL_CL_FILTER_NEAREST};
  if (!texelcall_select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 2, sampler, 0, &cb)) return 0;
  auto translate = reinterpret_cast<int4 (*)(float4, const ImageDescriptor*)>(cb.translate);
  auto read = reinterpret_cast<float4 (*)(int4, const ImageDescriptor*, const void*)>(cb.read);
  auto write = reinterpret_cast<void (*)(float4, void*)>(cb.write);
  const float4 a = read(translate(float4{1.5f, 0.5f, 0.0f, 0.0f}, &image), &image, pixels);
  write(float4{1.0f, 0.2f, 0.6f, 0.0f}, pixels + 8);
  const float4 b = read(int4{0, 1, 0, 0}, &image, pixels);
  for (int c = 0; c < 4; ++c) {
    out[c] = a[c];
    out[4 + c] = b[c];
  }
  return 1;
}
