// texelcall-demo: the contact sheet decodes, has the layout's size, and its
// tiles hold the pixels the sampler rules predict for a known input; bad
// inputs get one line on stderr and exit status 1.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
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

// Transparent samples show the checkerboard: a stub tile (REPEAT in pixels,
// served by the UNDEFINED stubs) is the bare background, both squares of it.
TEST(Demo, TransparentTilesShowTheCheckerboard) {
  TC_NEEDS_COMPLETE_LIBRARY();
  const std::string png = temp_dir() + "/checker.png";
  DemoRun r = run_demo("--out " + png);
  ASSERT_EQ(r.status, 0) << r.err;
  Rgb sheet;
  ASSERT_TRUE(read_rgb(png, &sheet));
  const demo::Point o = demo::tile_origin(0, 3, 0);  // RGBA_UNORM_INT8, REPEAT, NEAREST in pixels
  for (int j = 0; j < demo::kTile; ++j)
    for (int i = 0; i < demo::kTile; ++i) {
      const uint8_t* got = sheet.at(o.x + i, o.y + j);
      const uint8_t* bg = demo::tile_background(i, j);
      ASSERT_TRUE(got[0] == bg[0] && got[1] == bg[1] && got[2] == bg[2]) << i << "," << j;
    }
  // Two shades, one square apart.
  EXPECT_NE(sheet.at(o.x, o.y)[0], sheet.at(o.x + demo::kCheck, o.y)[0]);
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
          const uint8_t* bg = demo::tile_background(i, j);
          SCOPED_TRACE(std::string(mode) + " row " + std::to_string(row) + " at " + std::to_string(i) + "," +
                       std::to_string(j));
          if (undefined) {  // the stubs read zeros: transparent black over the background
            ASSERT_EQ(got[0], bg[0]);
            continue;
          }
          const int x = index(mode, demo::tile_position(i, w, w), w), y = index(mode, demo::tile_position(j, h, w), h);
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

  // The 8 x 6 input keeps its aspect ratio: in the CLAMP tile (border
  // outside the image) the image spans a third of the tile across and
  // 6/8 of that down, counted along the tile's middle row and column.
  {
    const demo::Point c = demo::tile_origin(0, 2, 0);
    auto is_background = [&](int i, int j) {
      const uint8_t* got = sheet.at(c.x + i, c.y + j);
      const uint8_t* bg = demo::tile_background(i, j);
      return got[0] == bg[0] && got[1] == bg[1] && got[2] == bg[2];
    };
    int across = 0, down = 0;
    for (int k = 0; k < demo::kTile; ++k) {
      across += !is_background(k, demo::kTile / 2);
      down += !is_background(demo::kTile / 2, k);
    }
    EXPECT_NEAR(across, demo::kTile / 3, 1);
    EXPECT_NEAR(down, demo::kTile / 3 * h / w, 1);
  }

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
  // A PNG whose header claims 5000 x 10 pixels: few pixels, but a side over
  // the limit.
  {
    std::string bytes = slurp(dir + "/tiny.png");
    auto put32 = [&](size_t at, uint32_t v) {
      for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (24 - 8 * k));
    };
    put32(16, 5000);
    put32(20, 10);
    put32(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
    std::ofstream(dir + "/wide.png", std::ios::binary) << bytes;
  }
  const std::string out = dir + "/never.png";
  // Each with a part of the message it must give.
  const struct {
    std::string args, says;
  } cases[] = {
      {"--input " + dir + "/missing.png", "No such file or directory"},
      {"--input " + dir + "/text.png", "is not a PNG file"},
      {"--input " + dir + "/cut.png", "cannot read"},
      {"--input " + dir + "/huge.png", "at most 4096 pixels a side"},
      {"--input " + dir + "/wide.png", "is 5000 x 10 pixels; at most 4096 pixels a side"},
      {"--input " + dir, "it is a directory"},
      {"--bogus", "unknown argument '--bogus'"},
      {"--input", "--input needs a file name"},
      {"--input ''", "--input needs a file name"},
      {"--out", "--out needs a file name"},
  };
  for (const auto& c : cases) {
    std::remove(out.c_str());
    DemoRun r = run_demo(c.args + " --out " + out);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(lines(r.err), 1) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("texelcall-demo: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(std::ifstream(out).good()) << c.args;
  }
}

// Names of the files in a directory.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  const std::string listing = temp_dir() + "/listing";
  std::system(("ls -A '" + dir + "' >'" + listing + "'").c_str());
  std::ifstream in(listing);
  for (std::string name; std::getline(in, name);) out.push_back(name);
  return out;
}

// A bad --out is found before any tile is rendered; a failed write leaves an
// earlier file as it was and no partial file, and says why.
TEST(Demo, OutputIsCheckedFirstAndNeverLeftHalfWritten) {
  TC_NEEDS_COMPLETE_LIBRARY();
  const std::string dir = temp_dir() + "/out";
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
  for (const auto& [args, says] : std::vector<std::pair<std::string, std::string>>{
           {"--out " + dir + "/no/such/dir/sheet.png", "No such file or directory"},
           {"--out " + dir, "it is a directory"}}) {
    DemoRun r = run_demo(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_TRUE(r.out.empty()) << args << ": rendered before the output was checked";
    EXPECT_NE(r.err.find(says), std::string::npos) << args << ": " << r.err;
  }

  // The sheet is far larger than a 64-block file size limit; with SIGXFSZ
  // ignored the write fails with EFBIG.
  const std::string sheet = dir + "/sheet.png";
  std::ofstream(sheet) << "earlier";
  const std::string err = temp_dir() + "/limited.err";
  const std::string cmd = "trap '' XFSZ; ulimit -f 64; " + std::string(TEXELCALL_DEMO) + " --out " + sheet +
                          " >/dev/null 2>" + err;
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string message = slurp(err);
  EXPECT_NE(message.find("cannot write '" + sheet + "': File too large"), std::string::npos) << message;
  EXPECT_EQ(slurp(sheet), "earlier");
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"sheet.png"}) << "a temporary file was left behind";

  // A complete write replaces the file, with the permissions of a new file.
  DemoRun r = run_demo("--out " + sheet);
  ASSERT_EQ(r.status, 0) << r.err;
  Rgb picture;
  EXPECT_TRUE(read_rgb(sheet, &picture));
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"sheet.png"});
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(sheet.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // An output that is no regular file is written in place, not replaced.
  DemoRun null_run = run_demo("--out /dev/null");
  EXPECT_EQ(null_run.status, 0) << null_run.err;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
