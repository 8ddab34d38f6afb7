/*
 * Reads PNG files into RGBA samples and writes sample rows as PNG through libpng. Both public
 * readers share read_rgba, which checks the file and its size before allocating pixels and then
 * has libpng convert every layout to four channels. libpng reports errors by longjmp: on_error
 * stores the text in the state's ErrorSink and jumps back to the setjmp in read_rgba or write_png,
 * which turns it into *error and returns false. ReadState and WriteState own the file and libpng
 * structures, so each return path releases them.
 */
#include "png_io.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace common {
namespace {

struct ErrorSink {
  char message[256] = "libpng error";
};

// libpng requires that this handler does not return. The text is copied into a fixed buffer, cut
// to 255 characters, so nothing with a destructor is alive at the jump.
void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

// Without this handler libpng would print its warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

// libpng's own writer reports a failed write as "Write Error"; this one says
// why (a full disk, a file size limit, ...).
void write_bytes(png_structp png, png_bytep data, size_t length) {
  // png_error does not return: it ends in on_error, so the errno text becomes the message
  // write_png reports.
  if (std::fwrite(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
    png_error(png, std::strerror(errno));
}

void flush_bytes(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

struct File {
  FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// Everything the longjmp may cross lives on the heap behind a pointer that is
// not changed after setjmp.
struct ReadState {
  // The destructor body runs before the members are destroyed, so libpng's structures are gone
  // before the file closes.
  File file;
  ErrorSink sink;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  ~ReadState() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct WriteState {
  File file;
  ErrorSink sink;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_const_bytep> rows;
  ~WriteState() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

}  // namespace

namespace {

// Reads the file into RGBA rows of 8- or 16-bit samples: 16-bit files keep
// their samples unless `strip16`.
bool read_rgba(const std::string& path, bool strip16, uint32_t* width_out, uint32_t* height_out, int* bits_out,
               std::vector<unsigned char>* bytes, std::string* error) {
  const std::unique_ptr<ReadState> s(new ReadState);
  s->file.f = std::fopen(path.c_str(), "rb");
  if (!s->file.f) {
    *error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // fopen can open a directory for reading, so that case is recognised here to get a clear
  // message.
  if (fstat(fileno(s->file.f), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "cannot read '" + path + "': it is a directory";
    return false;
  }
  unsigned char head[24];
  // 24 bytes reach to the end of the height: signature at 0, chunk length at 8, type at 12, width
  // at 16, height at 20.
  const size_t got = std::fread(head, 1, sizeof head, s->file.f);
  if (std::ferror(s->file.f)) {
    *error = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  if (got < 8 || png_sig_cmp(head, 0, 8) != 0) {
    *error = "'" + path + "' is not a PNG file";
    return false;
  }
  // The side limit, from the header chunk itself: libpng's own limit check
  // reports only "Invalid IHDR data".
  if (got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0) {
    auto be32 = [&](int at) {
      return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    const uint32_t width = be32(16), height = be32(20);
    if (width > kMaxInputSide || height > kMaxInputSide) {
      *error = "'" + path + "' is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
               std::to_string(kMaxInputSide) + " pixels a side are taken";
      return false;
    }
  }
  // Back to just after the signature, which png_set_sig_bytes below declares as already read.
  if (std::fseek(s->file.f, 8, SEEK_SET) != 0) {
    *error = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s->sink, on_error, on_warning);
  if (!s->png || !(s->info = png_create_info_struct(s->png))) {
    *error = "out of memory";
    return false;
  }
  // setjmp returns 0 at first; a later libpng error in this function comes back here with 1. Only
  // s, which has not changed since, and the parameters are used in this branch.
  if (setjmp(png_jmpbuf(s->png))) {
    *error = "cannot read '" + path + "': " + s->sink.message;
    return false;
  }
  png_init_io(s->png, s->file.f);
  png_set_sig_bytes(s->png, 8);
  png_set_user_limits(s->png, kMaxInputSide, kMaxInputSide);
  // Limits the memory for a single chunk to 8 MiB, whatever length the file claims.
  png_set_chunk_malloc_max(s->png, 8u << 20);
  png_read_info(s->png, s->info);
  const uint32_t width = png_get_image_width(s->png, s->info);
  const uint32_t height = png_get_image_height(s->png, s->info);
  // The side limit alone would let through 4096 x 4096, which is 16777216 pixels. This one stops
  // at 4194304, so 4096 x 1024 is just accepted.
  if (uint64_t(width) * height > kMaxInputPixels) {
    *error = "'" + path + "' is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
             std::to_string(kMaxInputPixels) + " pixels are taken";
    return false;
  }
  const int bits = !strip16 && png_get_bit_depth(s->png, s->info) == 16 ? 16 : 8;
  // Palette entries become RGB, grey below 8 bits becomes 8-bit, and a transparency chunk becomes
  // an alpha channel.
  png_set_expand(s->png);
  if (bits == 8) png_set_strip_16(s->png);
  png_set_gray_to_rgb(s->png);
  // Adds an opaque alpha only to pixels that still have none, so real transparency is kept.
  png_set_filler(s->png, bits == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
  if (bits == 16) png_set_swap(s->png);  // host (little-endian) order
  png_set_interlace_handling(s->png);
  // Brings info up to date with the conversions requested above, which must therefore come first;
  // png_get_rowbytes then gives the converted row size.
  png_read_update_info(s->png, s->info);
  const size_t row_bytes = size_t(width) * 4 * (bits / 8);
  // libpng writes rows of its own size into the buffer, so a different size must be caught before
  // the buffer is laid out.
  if (png_get_rowbytes(s->png, s->info) != row_bytes) {
    *error = "cannot read '" + path + "': unexpected pixel layout";
    return false;
  }
  bytes->assign(row_bytes * height, 0);
  s->rows.resize(height);
  // The row pointers lead into *bytes, which must not be resized until reading is over.
  for (uint32_t y = 0; y < height; ++y) s->rows[y] = bytes->data() + size_t(y) * row_bytes;
  png_read_image(s->png, s->rows.data());
  png_read_end(s->png, nullptr);
  *width_out = width;
  *height_out = height;
  *bits_out = bits;
  return true;
}

}  // namespace

bool read_png(const std::string& path, Rgba8Image* out, std::string* error) {
  int bits = 8;
  return read_rgba(path, true, &out->width, &out->height, &bits, &out->rgba, error);
}

bool read_png16(const std::string& path, Rgba16Image* out, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!read_rgba(path, false, &out->width, &out->height, &out->bits, &bytes, error)) return false;
  const size_t n = size_t(out->width) * out->height * 4;
  out->rgba.resize(n);
  // Rows are already in host order, so 16-bit samples are copied as they are. 8-bit ones are
  // widened without scaling: 255 stays 255, and out->bits tells the two ranges apart.
  if (out->bits == 16)
    std::memcpy(out->rgba.data(), bytes.data(), n * 2);
  else
    for (size_t i = 0; i < n; ++i) out->rgba[i] = bytes[i];
  return true;
}

bool write_png(const std::string& path, const void* samples, uint32_t width, uint32_t height, int channels, int bits,
               std::string* error) {
  static const int kColourTypes[4] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
  if (channels < 1 || channels > 4 || (bits != 8 && bits != 16)) {
    *error = "cannot write '" + path + "': unsupported sample layout";
    return false;
  }
  const std::unique_ptr<WriteState> s(new WriteState);
  s->file.f = std::fopen(path.c_str(), "wb");
  if (!s->file.f) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s->sink, on_error, on_warning);
  if (!s->png || !(s->info = png_create_info_struct(s->png))) {
    *error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(s->png))) {
    *error = "cannot write '" + path + "': " + s->sink.message;
    return false;
  }
  png_set_write_fn(s->png, s->file.f, write_bytes, flush_bytes);
  png_set_IHDR(s->png, s->info, width, height, bits, kColourTypes[channels - 1], PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s->png, s->info);
  // PNG stores 16-bit samples high byte first, so libpng has to swap the host's order while
  // writing.
  if (bits == 16) png_set_swap(s->png);  // samples in host (little-endian) order
  // 100 RGB pixels of 16 bits take 100 * 3 * 2 = 600 bytes; rows follow each other without
  // padding.
  const size_t row_bytes = size_t(width) * channels * (bits / 8);
  s->rows.resize(height);
  for (uint32_t y = 0; y < height; ++y) s->rows[y] = static_cast<const unsigned char*>(samples) + y * row_bytes;
  // The casts only satisfy libpng's non-const signature; the caller's samples are not modified.
  png_write_rows(s->png, const_cast<png_bytepp>(reinterpret_cast<png_const_bytep*>(s->rows.data())), height);
  png_write_end(s->png, nullptr);
  // Small writes may still sit in stdio's buffer, so a full disk may show only at this flush.
  if (std::fflush(s->file.f) != 0 || std::ferror(s->file.f)) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  // Closing can fail too (a network file system reports late).
  FILE* f = s->file.f;
  // Cleared before closing so that File's destructor does not close the file a second time.
  s->file.f = nullptr;
  if (std::fclose(f) != 0) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

bool write_png_rgb(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height, std::string* error) {
  return write_png(path, rgb, width, height, 3, 8, error);
}

}  // namespace common
