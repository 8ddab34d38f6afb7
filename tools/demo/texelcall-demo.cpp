// texelcall-demo: renders one PNG contact sheet of every addressing mode x
// filter x normalisation, for a few image formats, through the callbacks that
// texelcall_select picks - the way a device runtime wires texelcall up.
//
//   texelcall-demo [--input FILE.png] [--out FILE.png]
//
// Without --input it samples a built-in 32 x 32 test image: a red-green
// gradient under a checkerboard, with a red, green, blue and white marker in
// its four corners, so that clamping, wrapping and mirroring show. Each
// format's image is written with that format's writer and read back through
// the selected translator and reader, over a checkerboard that shows
// transparency; a non-square input keeps its aspect ratio. Per tile it
// prints the throughput in megasamples per second, one sample per call and
// through the batch entry (texelcall_sample_batch, the vectorised reads),
// whose colours it checks against the callbacks' bit for bit. The output is checked
// before rendering and written under a temporary name, then renamed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "font.h"
#include "common/output_file.h"
#include "common/png_io.h"
#include "test_picture.h"
#include "texelcall/contract.h"
#include "texelcall/cxx.h"
#include "texelcall/runtime.h"

namespace {

const char kUsage[] = "usage: texelcall-demo [--input FILE.png] [--out FILE.png]";

// Display colours (sRGB-coded values in [0, 1]) of the source picture.
struct Picture {
  int width = 0, height = 0;
  std::vector<float4> colours;
};

Picture builtin_picture() {
  const int n = demo::kImageSize;
  Picture p{n, n, std::vector<float4>(size_t(n) * n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const std::array<float, 4> c = demo::test_picture_colour(x, y, n);
      p.colours[size_t(y) * n + x] = float4{c[0], c[1], c[2], c[3]};
    }
  return p;
}

Picture picture_from(const common::Rgba8Image& img) {
  Picture p{int(img.width), int(img.height), std::vector<float4>(size_t(img.width) * img.height)};
  for (size_t i = 0; i < p.colours.size(); ++i) {
    const uint8_t* q = &img.rgba[i * 4];
    p.colours[i] = float4{q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f};
  }
  return p;
}

float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float linear_to_srgb(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

bool is_srgb(const demo::Format& f) { return f.order == TEXELCALL_CL_sRGBA; }
bool is_luminance(const demo::Format& f) { return f.order == TEXELCALL_CL_LUMINANCE; }

// The colour handed to the format's writer for a display colour: sRGB
// formats store linear light (their writer encodes it), luminance formats
// store one value.
float4 to_stored(const demo::Format& f, float4 c) {
  if (is_srgb(f)) return float4{srgb_to_linear(c[0]), srgb_to_linear(c[1]), srgb_to_linear(c[2]), c[3]};
  if (is_luminance(f)) {
    float y = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    return float4{y, y, y, c[3]};
  }
  return c;
}

uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;  // NaN included
  if (v >= 1.0f) return 255;
  return uint8_t(std::lrint(v * 255.0f));
}

// A read-back colour over the background of tile pixel (i, j), as an 8-bit
// display pixel.
void to_display(const demo::Format& f, float4 c, int i, int j, uint8_t* out) {
  float a = c[3];
  a = a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f;
  for (int k = 0; k < 3; ++k) {
    float v = is_srgb(f) ? linear_to_srgb(c[k] > 0.0f ? c[k] : 0.0f) : c[k];
    float bg = demo::tile_background(i, j)[k] / 255.0f;
    out[k] = to_byte(v * a + bg * (1.0f - a));
  }
}

// One image in a format, filled the way a runtime fills it.
struct Image {
  ImageDescriptor desc;
  std::vector<unsigned char> storage;
  unsigned char* data = nullptr;
};

void make_image(const demo::Format& f, const Picture& p, Image* img) {
  texelcall_format_caps caps;
  texelcall_format_caps_of(f.order, f.type, &caps);
  const uint32_t bpp = caps.bytes_per_pixel, row_pitch = bpp * uint32_t(p.width);
  img->storage.assign(size_t(row_pitch) * p.height + 16, 0);
  // 16-byte aligned data, as the 16-byte formats need.
  img->data = img->storage.data() + (16 - reinterpret_cast<uintptr_t>(img->storage.data()) % 16) % 16;
  // The descriptor and its record through the checking initialiser, as a
  // runtime sets an image up (the batch entry reads the record).
  texelcall_image_desc desc{};
  desc.channel_order = f.order;
  desc.channel_type = f.type;
  desc.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE2D;
  desc.width = size_t(p.width);
  desc.height = size_t(p.height);
  desc.data = img->data;
  const texelcall_status status = texelcall_image_init(&img->desc, &desc);
  if (status != TEXELCALL_OK) {
    std::fprintf(stderr, "texelcall-demo: %s\n", texelcall_status_string(status));
    std::exit(1);
  }
  // Any sampler gives the format's writer.
  texelcall::Callbacks writer = texelcall::select(f.order, f.type, 2, texelcall::Sampler{});
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      writer.write(to_stored(f, p.colours[size_t(y) * p.width + x]), img->data + size_t(y) * row_pitch + size_t(x) * bpp);
}

void fill_rect(std::vector<uint8_t>& sheet, int x0, int y0, int w, int h, const uint8_t colour[3]) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) std::memcpy(&sheet[(size_t(y) * demo::kSheetWidth + x) * 3], colour, 3);
}

// The positions of a tile's columns and rows in the image's coordinates.
struct TilePositions {
  std::vector<float> x, y;
};

TilePositions tile_positions(const Image& img, bool normalized) {
  const int w = img.desc.extent[0], h = img.desc.extent[1], longest = w > h ? w : h;
  const float sx = normalized ? 1.0f : float(w), sy = normalized ? 1.0f : float(h);
  TilePositions t{std::vector<float>(demo::kTile), std::vector<float>(demo::kTile)};
  for (int i = 0; i < demo::kTile; ++i) {
    t.x[i] = demo::tile_position(i, w, longest) * sx;
    t.y[i] = demo::tile_position(i, h, longest) * sy;
  }
  return t;
}

// Megasamples per second of render(), repeated for at least 20 ms.
template <class F>
double throughput(F render) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  long passes = 0;
  double seconds = 0;
  do {
    render();
    ++passes;
    seconds = std::chrono::duration<double>(clock::now() - start).count();
  } while (seconds < 0.02);
  return double(passes) * demo::kTile * demo::kTile / seconds / 1e6;
}

// Samples one tile through the selected callbacks, one coordinate a call.
double render_tile(const texelcall::Callbacks& cb, const Image& img, bool normalized, std::vector<float4>& out) {
  const TilePositions t = tile_positions(img, normalized);
  return throughput([&] {
    for (int j = 0; j < demo::kTile; ++j)
      for (int i = 0; i < demo::kTile; ++i)
        out[size_t(j) * demo::kTile + i] = cb.sample<float4>(float4{t.x[i], t.y[j], 0.0f, 0.0f}, &img.desc, img.data);
  });
}

// The same tile through the batch entry (the vectorised reads, a whole row
// a call); 0 when the batch entry refuses the sampler (the configurations
// served by stubs).
double render_tile_batch(const texelcall_sampler& s, const Image& img, bool normalized, std::vector<float4>& out) {
  const TilePositions t = tile_positions(img, normalized);
  std::vector<float> ys(demo::kTile);
  bool ok = true;
  const double msps = throughput([&] {
    for (int j = 0; j < demo::kTile && ok; ++j) {
      std::fill(ys.begin(), ys.end(), t.y[j]);
      ok = texelcall_sample_batch(&img.desc, s, t.x.data(), ys.data(), demo::kTile, &out[size_t(j) * demo::kTile]) ==
           TEXELCALL_OK;
    }
  });
  return ok ? msps : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output = "texelcall-demo.png";
  std::string input;
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--input" || arg == "--out") {
      // A following option is no file name ("./--x" names such a file).
      if (i + 1 == argc || std::strncmp(argv[i + 1], "--", 2) == 0 || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "texelcall-demo: %s needs a file name; %s\n", arg.c_str(), kUsage);
        return 1;
      }
      if (arg == "--input") {
        input = argv[++i];
        have_input = true;
      } else {
        output = argv[++i];
      }
    } else if (arg == "--help" || arg == "-h") {
      std::puts(kUsage);
      return 0;
    } else {
      std::fprintf(stderr, "texelcall-demo: unknown argument '%s'; %s\n", arg.c_str(), kUsage);
      return 1;
    }
  }

  // The output is checked before any work: its temporary file is made now
  // and renamed over it once the sheet is written.
  common::OutputFile out;
  std::string error;
  if (!out.open(output, &error)) {
    std::fprintf(stderr, "texelcall-demo: %s\n", error.c_str());
    return 1;
  }

  texelcall_callbacks probe;
  const texelcall_sampler linear_edge{TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR};
  if (!texelcall_select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 2, linear_edge, 0, &probe) ||
      probe.write == reinterpret_cast<texelcall_fn>(&trap_function) ||
      probe.read == reinterpret_cast<texelcall_fn>(&trap_function)) {
    std::fprintf(stderr, "texelcall-demo: this build of texelcall lacks translators, writers or linear readers\n");
    return 1;
  }

  Picture picture;
  if (!have_input) {
    picture = builtin_picture();
  } else {
    common::Rgba8Image png;
    if (!common::read_png(input, &png, &error)) {
      std::fprintf(stderr, "texelcall-demo: %s\n", error.c_str());
      return 1;
    }
    picture = picture_from(png);
  }

  std::vector<uint8_t> sheet(size_t(demo::kSheetWidth) * demo::kSheetHeight * 3);
  fill_rect(sheet, 0, 0, demo::kSheetWidth, demo::kSheetHeight, demo::kSheetBackground);
  const uint8_t white[3] = {235, 235, 235}, grey[3] = {170, 170, 170};
  std::vector<float4> tile(size_t(demo::kTile) * demo::kTile), batch(tile.size());

  std::printf("%-21s %-16s %-8s %-11s %10s %10s\n", "format", "addressing", "filter", "coordinates", "MS/s",
              "batch MS/s");
  for (int fi = 0; fi < demo::kFormatCount; ++fi) {
    const demo::Format& f = demo::kFormats[fi];
    Image img;
    make_image(f, picture, &img);
    const demo::Point block = demo::tile_origin(fi, 0, 0);
    demo::draw_text(sheet.data(), demo::kSheetWidth, demo::kSheetHeight, block.x,
                    block.y - demo::kLabel - demo::kHeader + 6, f.name, 2, white);
    for (int row = 0; row < demo::kRows; ++row)
      for (int col = 0; col < demo::kColumns; ++col) {
        const demo::Row& r = demo::kRowKinds[row];
        const demo::Addressing& a = demo::kAddressing[col];
        texelcall::Callbacks cb = texelcall::select(f.order, f.type, 2, texelcall::Sampler{a.mode, r.normalized, r.filter});
        const bool undefined = (cb.raw().flags & TEXELCALL_READ_UNDEFINED) != 0;
        const double msps = render_tile(cb, img, r.normalized, tile);
        const texelcall_sampler sampler{a.mode, r.normalized ? 1u : 0u, r.filter};
        const double batch_msps = undefined ? 0.0 : render_tile_batch(sampler, img, r.normalized, batch);
        // The batch entry gives the callbacks' colours bit for bit.
        if (!undefined && std::memcmp(tile.data(), batch.data(), tile.size() * sizeof tile[0]) != 0) {
          size_t k = 0;
          while (std::memcmp(&tile[k], &batch[k], sizeof tile[k]) == 0) ++k;
          std::fprintf(stderr, "texelcall-demo: the batch entry disagrees with the callbacks (%s %s %s, pixel %zu: %a %a)\n",
                       f.name, a.name, r.name, k, tile[k][0], batch[k][0]);
          return 1;
        }
        const demo::Point o = demo::tile_origin(fi, col, row);
        for (int j = 0; j < demo::kTile; ++j)
          for (int i = 0; i < demo::kTile; ++i)
            to_display(f, tile[size_t(j) * demo::kTile + i], i, j,
                       &sheet[(size_t(o.y + j) * demo::kSheetWidth + o.x + i) * 3]);
        std::string title = std::string(a.name) + (undefined ? " (UNDEFINED)" : "");
        demo::draw_text(sheet.data(), demo::kSheetWidth, demo::kSheetHeight, o.x, o.y - demo::kLabel + 1,
                        title.c_str(), 1, white);
        demo::draw_text(sheet.data(), demo::kSheetWidth, demo::kSheetHeight, o.x, o.y - demo::kLabel + 10, r.name, 1,
                        grey);
        std::printf("%-21s %-16s %-8s %-11s %10.1f %10.1f%s\n", f.name, a.name, texelcall_filter_mode_name(r.filter),
                    r.normalized ? "normalized" : "pixels", msps, batch_msps, undefined ? "  (undefined: stubs)" : "");
      }
  }

  if (!common::write_png_rgb(out.target(), sheet.data(), demo::kSheetWidth, demo::kSheetHeight, &error) ||
      !out.commit(&error)) {
    std::fprintf(stderr, "texelcall-demo: %s\n", out.named(error).c_str());
    return 1;
  }
  std::printf("wrote %s (%d x %d)\n", output.c_str(), demo::kSheetWidth, demo::kSheetHeight);
  return 0;
}
