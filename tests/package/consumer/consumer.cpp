// A program built against an installed texelcall: reads pixels of a small
// image the way a runtime's compiled kernel would, and checks that it was
// compiled for the level of the library it links.
#include <texelcall/arch.h>
#include <texelcall/runtime.h>
#include <texelcall/texelcall.h>
#include <texelcall/version.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#ifndef TEXELCALL_EXPECTED_ARCH
#error "TEXELCALL_EXPECTED_ARCH names the level this program must be compiled for"
#endif

// The level the compiler was told to build for, by its predefined macros.
static const char* compiled_level() {
#if defined(__aarch64__)
  return "aarch64";
#elif defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512CD__) && defined(__AVX512DQ__) && \
    defined(__AVX512VL__)
  return "x86-64-v4";
#elif defined(__AVX2__) && defined(__FMA__) && defined(__F16C__) && defined(__BMI2__)
  return "x86-64-v3";
#elif defined(__SSE4_2__) && defined(__POPCNT__)
  return "x86-64-v2";
#else
  return "x86-64";
#endif
}

int main() {
  int failures = 0;
  if (std::strcmp(compiled_level(), TEXELCALL_EXPECTED_ARCH) != 0) {
    std::printf("compiled for %s, expected %s\n", compiled_level(), TEXELCALL_EXPECTED_ARCH);
    ++failures;
  }

  // A 3 x 2 RGBA_UNORM_INT8 image with a padded row pitch of 16 bytes.
  alignas(16) unsigned char pixels[2 * 16];
  std::memset(pixels, 0xEE, sizeof pixels);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      unsigned char* p = pixels + y * 16 + x * 4;
      p[0] = (unsigned char)(x * 100);
      p[1] = (unsigned char)(y * 255);
      p[2] = 51;
      p[3] = (unsigned char)(17 * (x + 3 * y));
    }

  ImageDescriptor image;
  std::memset(&image, 0, sizeof image);
  image.pixels = pixels;
  image.extent = int4{3, 2, 1, 1};
  image.lastIndex = int4{2, 1, 0, 0};
  image.extentF = float4{3.0f, 2.0f, 1.0f, 1.0f};
  image.pitch = uint4{4, 16, 0, 0};
  image.checkMask = 0x00FF;

  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const float4 got = read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8(int4{x, y, 0, 0}, &image, pixels);
      const float want[4] = {x * 100 / 255.0f, float(y), 51 / 255.0f, 17 * (x + 3 * y) / 255.0f};
      for (int c = 0; c < 4; ++c)
        if (!(std::fabs(got[c] - want[c]) <= 1e-6f)) {
          std::printf("pixel (%d, %d) channel %d: got %.9g, expected %.9g\n", x, y, c, got[c], want[c]);
          ++failures;
        }
    }

  // The runtime helpers of the same level: the name table and the selection.
  const void* by_name = texelcall_lookup("read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8");
  if (by_name != reinterpret_cast<const void*>(&read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8)) {
    std::printf("texelcall_lookup gave %p\n", by_name);
    ++failures;
  }
  texelcall_callbacks cb;
  texelcall_sampler edge = {TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 0, TEXELCALL_CL_FILTER_NEAREST};
  if (!texelcall_select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 2, edge, 0, &cb) ||
      reinterpret_cast<const void*>(cb.read) != by_name) {
    std::printf("texelcall_select did not pick the NO_CLAMP reader\n");
    ++failures;
  }

  // The installed headers and archives are of one version.
  if (texelcall_version() != TEXELCALL_VERSION) {
    std::printf("the archive is version %s, the headers %s\n", texelcall_version_string(), TEXELCALL_VERSION_STRING);
    ++failures;
  }

  std::printf("%s: %s build on a %s processor\n", failures ? "FAILED" : "ok", TEXELCALL_EXPECTED_ARCH,
              texelcall_detect_arch());
  return failures ? 1 : 0;
}
