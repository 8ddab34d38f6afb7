// texelcall-demo: the contact sheet decodes, has the layout's size, and its
// tiles hold the pixels the sampler rules predict for a known input; bad
// inputs get one line on stderr and exit status 1.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <zlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "texelcall/runtime.h"

namespace {

struct DemoRun {
  int status;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string temp_dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/texelcall-demo-test-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

DemoRun run_demo(const std::string& args) {
  const std::string out = temp_dir() + "/stdout", err = temp_dir() + "/stderr";
  const std::string cmd = std::string(TEXELCALL_DEMO) + " " + args + " >" + out + " 2>" + err;
  int status = std::system(cmd.c_str());
  return DemoRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

struct Rgb {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGB
  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

bool read_rgb(const std::string& path, Rgb* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = image.width;
  out->height = image.height;
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
}

bool write_rgba(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The demo needs the translators, writers and linear readers in the library.
bool library_complete() {
  return texelcall_lookup("trans_coord_float_NONE_FALSE_NEAREST") && texelcall_lookup("write_sample_RGBA_UNORM_INT8") &&
         texelcall_lookup("read_sample_LINEAR2D_CLAMP_RGBA_UNORM_INT8");
}
#define TC_NEEDS_COMPLETE_LIBRARY() \
  if (!library_complete()) GTEST_SKIP() << "the library lacks translators, writers or linear readers"

int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(Demo, BuiltInImageGivesTheWholeSheetAndItsThroughputs) {
  TC_NEEDS_COMPLETE_LIBRARY();
  const std::string png = temp_dir() + "/builtin.png";
  DemoRun r = run_demo("--out " + png);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  Rgb sheet;
  ASSERT_TRUE(read_rgb(png, &sheet));
  EXPECT_EQ(sheet.width, uint32_t(demo::kSheetWidth));
  EXPECT_EQ(sheet.height, uint32_t(demo::kSheetHeight));
  // A header line, one line per tile with its MS/s, and the closing line.
  EXPECT_EQ(lines(r.out), 1 + demo::kFormatCount * demo::kColumns * demo::kRows + 1);
  EXPECT_NE(r.out.find("MS/s"), std::string::npos);
  // In the RGBA_UNORM_INT8 CLAMP_TO_EDGE NEAREST tile the four corner regions
  // repeat the image's corner markers: red, green, blue, white.
  const demo::Point o = demo::tile_origin(0, 1, 0);
  const uint8_t want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const demo::Point corners[4] = {{0, 0}, {demo::kTile - 1, 0}, {0, demo::kTile - 1}, {demo::kTile - 1, demo::kTile - 1}};
  for (int k = 0; k < 4; ++k) {
    const uint8_t* p = sheet.at(o.x + corners[k].x, o.y + corners[k].y);
    EXPECT_EQ(p[0], want[k][0]) << k;
    EXPECT_EQ(p[1], want[k][1]) << k;
    EXPECT_EQ(p[2], want[k][2]) << k;
  }
}

// The picture of an 8 x 6 input with a distinct colour per pixel, predicted
// tile pixel by tile pixel from the addressing rules for the nearest rows of
// the RGBA_UNORM_INT8 block (whose stored bytes are the input's bytes).
TEST(Demo, NearestTilesHoldThePixelsTheAddressingRulesPredict) {
  TC_NEEDS_COMPLETE_LIBRARY();
  const int w = 8, h = 6;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(30 * x + 10), p[1] = uint8_t(40 * y + 5), p[2] = uint8_t((x * 7 + y * 13) * 3), p[3] = 255;
    }
  const std::string in = temp_dir() + "/input.png", out = temp_dir() + "/input-sheet.png";
  ASSERT_TRUE(write_rgba(in, w, h, rgba));
  DemoRun r = run_demo("--input " + in + " --out " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  Rgb sheet;
  ASSERT_TRUE(read_rgb(out, &sheet));
  ASSERT_EQ(sheet.width, uint32_t(demo::kSheetWidth));

  const uint8_t* bg = demo::kTileBackground;
  // Pixel index along one axis of size n for image-relative position u, or
  // -1 for the border; -2 where u lies too close to a pixel edge to predict.
  auto index = [](const char* mode, float u, int n) -> int {
    const double x = double(u) * n;
    if (std::fabs(x - std::round(x)) < 1e-3) return -2;
    const std::string m = mode;
    if (m == "CLAMP_TO_EDGE") return std::min(std::max(int(std::floor(x)), 0), n - 1);
    if (m == "NONE" || m == "CLAMP") return (x < 0 || x >= n) ? -1 : int(std::floor(x));
    if (m == "REPEAT") return int(std::floor((u - std::floor(u)) * n));
    // MIRRORED_REPEAT
    const double t = std::fabs(u - 2.0 * std::nearbyint(0.5 * u));
    return std::min(int(std::floor(t * n)), n - 1);
  };
  int checked = 0;
  for (int row = 0; row < 2; ++row)  // NEAREST in pixels, NEAREST normalised
    for (int col = 0; col < demo::kColumns; ++col) {
      const char* mode = demo::kAddressing[col].name;
      const bool undefined = !demo::kRowKinds[row].normalized &&
                             (std::string(mode) == "REPEAT" || std::string(mode) == "MIRRORED_REPEAT");
      const demo::Point o = demo::tile_origin(0, col, row);
      for (int j = 0; j < demo::kTile; ++j)
        for (int i = 0; i < demo::kTile; ++i) {
          const uint8_t* got = sheet.at(o.x + i, o.y + j);
          SCOPED_TRACE(std::string(mode) + " row " + std::to_string(row) + " at " + std::to_string(i) + "," +
                       std::to_string(j));
          if (undefined) {  // the stubs read zeros: transparent black over the background
            ASSERT_EQ(got[0], bg[0]);
            continue;
          }
          const int x = index(mode, demo::tile_position(i), w), y = index(mode, demo::tile_position(j), h);
          if (x == -2 || y == -2) continue;
          if (x == -1 || y == -1) {  // the border colour (0, 0, 0, 0) over the background
            ASSERT_EQ(got[0], bg[0]);
            ASSERT_EQ(got[1], bg[1]);
            ASSERT_EQ(got[2], bg[2]);
          } else {
            const uint8_t* want = &rgba[(size_t(y) * w + x) * 4];
            ASSERT_EQ(got[0], want[0]);
            ASSERT_EQ(got[1], want[1]);
            ASSERT_EQ(got[2], want[2]);
          }
          ++checked;
        }
    }
  EXPECT_GT(checked, 8 * demo::kTile * demo::kTile * 9 / 10);

  // The LUMINANCE block's border is opaque black: (0, 0, 0, 1).
  const demo::Point lum = demo::tile_origin(3, 2, 0);  // CLAMP, NEAREST in pixels
  const uint8_t* corner = sheet.at(lum.x, lum.y);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
}

TEST(Demo, BadInputsGetOneLineAndStatusOne) {
  const std::string dir = temp_dir();
  {
    std::ofstream(dir + "/text.png") << "this is not a picture\n";
  }
  // A PNG cut short after its header.
  {
    std::vector<uint8_t> px(4 * 4 * 4, 200);
    ASSERT_TRUE(write_rgba(dir + "/whole.png", 4, 4, px));
    std::string bytes = slurp(dir + "/whole.png");
    std::ofstream(dir + "/cut.png", std::ios::binary) << bytes.substr(0, 40);
  }
  // A PNG whose header claims 100000 x 100000 pixels (IHDR with a valid CRC).
  {
    std::vector<uint8_t> px(4, 0);
    ASSERT_TRUE(write_rgba(dir + "/tiny.png", 1, 1, px));
    std::string bytes = slurp(dir + "/tiny.png");
    auto put32 = [&](size_t at, uint32_t v) {
      for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (24 - 8 * k));
    };
    put32(16, 100000);  // width
    put32(20, 100000);  // height
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
    put32(29, crc);
    std::ofstream(dir + "/huge.png", std::ios::binary) << bytes;
  }
  const std::string out = dir + "/never.png";
  for (const std::string& args : std::vector<std::string>{"--input " + dir + "/missing.png", "--input " + dir + "/text.png", "--input " + dir + "/cut.png",
        "--input " + dir + "/huge.png", "--input " + dir, "--bogus", "--input"}) {
    std::remove(out.c_str());
    DemoRun r = run_demo(args + " --out " + out);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(lines(r.err), 1) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("texelcall-demo: ", 0), 0u) << r.err;
    EXPECT_FALSE(std::ifstream(out).good()) << args;
  }
}

}  // namespace
