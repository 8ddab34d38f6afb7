/*
 * Turns .npy files into NpyArray values and back. A read goes from read_npy, which loads the whole
 * file, to parse_npy, which checks the magic, version and header length, gives the header text to
 * HeaderReader for the element type and shape, and copies the data only once its size fits that
 * shape exactly. A write goes from write_npy to format_npy, which builds the complete file in
 * memory first. parse_npy's failure reasons are phrases without a subject, such as "is a truncated
 * .npy file", because read_npy puts the quoted path in front.
 */
#include "npy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace common {

namespace {

// The hex escape ends at 'N', which is no hex digit. The array also holds a terminating NUL, so
// kMagicBytes is given separately and sizeof would be one too many.
constexpr char kMagic[] = "\x93NUMPY";
constexpr size_t kMagicBytes = 6;
constexpr uint64_t kMaxDataBytes = uint64_t(1) << 40;
constexpr size_t kMaxDims = 32;

// The header's Python dict literal, read strictly: {'descr': '<f4',
// 'fortran_order': False, 'shape': (2, 3), } with any spaces.
class HeaderReader {
 public:
  // Only a reference is kept, so the text must outlive the reader.
  explicit HeaderReader(const std::string& text) : s_(text) {}

  // Takes the three keys in any order, each exactly once: a repeated key fails its have_ test and
  // ends in the last branch. The shape goes straight into *out, so after a failure *out may be
  // partly filled.
  bool read(NpyArray* out, std::string* error) {
    bool have_descr = false, have_order = false, have_shape = false;
    std::string descr;
    bool fortran = false;
    if (!take('{')) return fail(error, "does not start with '{'");
    while (true) {
      skip();
      // Reached after a trailing comma, as in "(2, 3), }", and also for "{}", which is refused
      // further down for its missing keys.
      if (take('}')) break;
      std::string key;
      if (!string(&key)) return fail(error, "has a key that is not a quoted string");
      skip();
      if (!take(':')) return fail(error, "has no ':' after '" + key + "'");
      skip();
      if (key == "descr" && !have_descr) {
        if (!string(&descr)) return fail(error, "has a 'descr' that is not a string");
        have_descr = true;
      } else if (key == "fortran_order" && !have_order) {
        // word() matches a prefix, so "Truest" passes here but then fails for want of a ',' or
        // '}'.
        if (word("True"))
          fortran = true;
        else if (!word("False"))
          return fail(error, "has a 'fortran_order' that is neither True nor False");
        have_order = true;
      } else if (key == "shape" && !have_shape) {
        if (!shape(&out->shape)) return fail(error, "has a 'shape' that is not a tuple of sizes");
        have_shape = true;
      } else {
        return fail(error, "has an unknown or repeated key '" + key + "'");
      }
      skip();
      if (take(',')) continue;
      skip();
      if (take('}')) break;
      return fail(error, "has no ',' or '}' after '" + key + "'");
    }
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n')) ++at_;
    if (at_ != s_.size()) return fail(error, "has text after its '}'");
    if (!have_descr || !have_order || !have_shape) return fail(error, "lacks 'descr', 'fortran_order' or 'shape'");
    if (fortran) return fail(error, "is in Fortran order, which is not served (only C order)");
    return dtype(descr, out, error);
  }

 private:
  static bool fail(std::string* error, const std::string& why) {
    *error = "its header " + why;
    return false;
  }
  // Splits a descr into byte order, kind and size: "<f4" gives kind 'f' and 4 bytes. "<f8" fails
  // on its size, and "|f1" because there is no one-byte float here.
  static bool dtype(const std::string& d, NpyArray* out, std::string* error) {
    if (d.size() != 3 || (d[1] != 'u' && d[1] != 'i' && d[1] != 'f') || (d[2] != '1' && d[2] != '2' && d[2] != '4') ||
        (d[1] == 'f' && d[2] == '1'))
      return fail(error, "has dtype '" + d + "', which is not served (|u1 <u2 <u4 |i1 <i2 <i4 <f2 <f4)");
    const bool one = d[2] == '1';
    if (d[0] == '>' && !one) return fail(error, "has the big-endian dtype '" + d + "', which is not served");
    // One-byte elements have no byte order, so '|', '<' and '=' all do. Wider ones need '<' or
    // '=', the latter read as little-endian; "|u2" is refused.
    if (!(d[0] == '<' || (one && (d[0] == '|' || d[0] == '=')) || (d[0] == '=' && !one)))
      return fail(error, "has dtype '" + d + "', which is not served (|u1 <u2 <u4 |i1 <i2 <i4 <f2 <f4)");
    out->kind = d[1];
    out->bytes = d[2] - '0';
    return true;
  }
  void skip() {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
  }
  // Moves on only when the character matches, so a caller can try one alternative after another.
  // It skips no spaces itself; callers use skip() first.
  bool take(char c) {
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  bool word(const char* w) {
    const size_t n = std::strlen(w);
    if (s_.compare(at_, n, w) != 0) return false;
    at_ += n;
    return true;
  }
  // Reads up to the next quote of the kind that opened the string, at most 64 characters.
  // Backslashes are ordinary characters, not escapes.
  bool string(std::string* out) {
    if (at_ >= s_.size() || (s_[at_] != '\'' && s_[at_] != '"')) return false;
    const char quote = s_[at_++];
    const size_t end = s_.find(quote, at_);
    if (end == std::string::npos || end - at_ > 64) return false;
    // Printable ASCII only: what is read may be quoted in a one-line message.
    for (size_t k = at_; k < end; ++k)
      if (s_[k] < 0x20 || s_[k] > 0x7e) return false;
    *out = s_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }
  bool number(uint64_t* out) {
    const size_t start = at_;
    uint64_t v = 0;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
      // Checked before multiplying: a v that passes gives at most v * 10 + 9, which still fits in
      // 64 bits.
      if (v > (UINT64_MAX - 9) / 10) return false;
      v = v * 10 + uint64_t(s_[at_++] - '0');
    }
    *out = v;
    return at_ > start;
  }
  // Reads a tuple of sizes: "()" leaves the shape empty, "(5,)" gives one size, and "(2, 3)" and
  // "(2, 3,)" give the same two.
  bool shape(std::vector<uint64_t>* out) {
    out->clear();
    if (!take('(')) return false;
    while (true) {
      skip();
      if (take(')')) return true;  // (), or (5,) after its comma
      uint64_t n;
      if (out->size() == kMaxDims || !number(&n)) return false;
      out->push_back(n);
      skip();
      if (take(',')) continue;
      skip();
      return take(')') && out->size() != 1;  // one dimension needs its comma: (5,)
    }
  }

  const std::string& s_;
  size_t at_ = 0;
};

}  // namespace

std::string NpyArray::dtype() const { return std::string(bytes == 1 ? "|" : "<") + kind + char('0' + bytes); }

bool parse_npy(const unsigned char* file, size_t size, NpyArray* out, std::string* error) {
  *out = NpyArray();
  // Ten bytes cover the magic, two version bytes and the shorter length field, so file[6] to
  // file[9] can be read below.
  if (size < kMagicBytes + 4 || std::memcmp(file, kMagic, kMagicBytes) != 0) {
    *error = "is not a .npy file";
    return false;
  }
  const unsigned major = file[6], minor = file[7];
  if ((major != 1 && major != 2) || minor != 0) {
    *error = "is a .npy file of version " + std::to_string(major) + "." + std::to_string(minor) +
             ", which is not served (1.0, 2.0)";
    return false;
  }
  size_t header_bytes, start;
  if (major == 1) {
    // The length is little-endian: bytes 118 and 0 mean a 118-byte header, with the data starting
    // at 10 + 118 = 128.
    header_bytes = size_t(file[8]) | size_t(file[9]) << 8;
    start = 10;
  } else {
    if (size < 12) {
      *error = "is a truncated .npy file";
      return false;
    }
    header_bytes = size_t(file[8]) | size_t(file[9]) << 8 | size_t(file[10]) << 16 | size_t(file[11]) << 24;
    start = 12;
  }
  // Subtracting is sound because size is at least start by now; it leaves no sum that could
  // overflow.
  if (header_bytes > size - start) {
    *error = "is a truncated .npy file";
    return false;
  }
  std::string header(reinterpret_cast<const char*>(file + start), header_bytes);
  if (!HeaderReader(header).read(out, error)) return false;
  // Starting from 1 makes an empty shape a single element, while a size of 0 makes the array
  // empty. The limit is tested after each factor, so a huge size is refused even when a later one
  // is 0.
  uint64_t elements = 1;
  for (const uint64_t n : out->shape)
    if (__builtin_mul_overflow(elements, n, &elements) || elements > kMaxDataBytes) {
      *error = "has a shape of more than 2^40 elements";
      return false;
    }
  const uint64_t data_bytes = elements * uint64_t(out->bytes);
  const size_t have = size - start - header_bytes;
  // The match must be exact: surplus bytes after the data are refused just as missing ones are.
  if (data_bytes > kMaxDataBytes || data_bytes != have) {
    *error = "holds " + std::to_string(have) + " bytes of data where its shape needs " + std::to_string(data_bytes);
    return false;
  }
  out->data.assign(file + start + header_bytes, file + size);
  return true;
}

bool read_npy(const std::string& path, NpyArray* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  if (!parse_npy(bytes.data(), bytes.size(), out, error)) {
    *error = "'" + path + "' " + *error;
    return false;
  }
  return true;
}

std::vector<unsigned char> format_npy(const NpyArray& a) {
  std::string header = "{'descr': '" + a.dtype() + "', 'fortran_order': False, 'shape': (";
  for (size_t k = 0; k < a.shape.size(); ++k)
    header += std::to_string(a.shape[k]) + (k + 1 < a.shape.size() || a.shape.size() == 1 ? "," : "") +
              (k + 1 < a.shape.size() ? " " : "");
  header += "), }";
  // Magic, version and length (10 bytes), the header and its newline: a
  // multiple of 64 bytes.
  const size_t padded = (10 + header.size() + 1 + 63) / 64 * 64;
  // For "<f4" and shape (2, 3) the dict has 59 characters: 10 + 59 + 1 = 70 rounds up to 128, so
  // 58 spaces are added and the stored header length is 118.
  header.append(padded - 10 - header.size() - 1, ' ');
  header += '\n';
  std::vector<unsigned char> out(kMagic, kMagic + kMagicBytes);
  out.push_back(1);
  out.push_back(0);
  // The length is stored low byte first and counts the padding and the newline, but not the ten
  // bytes before the header.
  out.push_back(uint8_t(header.size()));
  out.push_back(uint8_t(header.size() >> 8));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), a.data.begin(), a.data.end());
  return out;
}

bool write_npy(const std::string& path, const NpyArray& a, std::string* error) {
  const std::vector<unsigned char> bytes = format_npy(a);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its own failure
  // counts too, since buffered bytes may only be written then.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) *error = "cannot write '" + path + "': " + std::strerror(errno);
  return ok;
}

}  // namespace common
