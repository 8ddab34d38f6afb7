// The .npy reader and writer: every dtype and shape it serves round trips,
// every malformed or unserved header is refused with its reason, and no
// prefix of a file is taken for a whole one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/npy.h"

namespace {

// Puts together a file by hand, so that a test can hold headers the writer would not produce:
// magic, version with minor 0, little-endian header length, the header exactly as given, then
// filler data. A header of 300 bytes gets the length bytes 44 and 1. No padding or newline is
// added; a case that wants them puts them in `header`.
std::vector<unsigned char> file_of(const std::string& header, size_t data_bytes, int version = 1) {
  std::vector<unsigned char> f = {0x93, 'N', 'U', 'M', 'P', 'Y', uint8_t(version), 0};
  const size_t n = header.size();
  f.push_back(uint8_t(n));
  f.push_back(uint8_t(n >> 8));
  // Only version 2 has a four-byte length, which moves the header from offset 10 to 12. Version 3
  // keeps the two-byte form here, since its case expects a refusal that names the version.
  if (version == 2) f.push_back(uint8_t(n >> 16)), f.push_back(uint8_t(n >> 24));
  f.insert(f.end(), header.begin(), header.end());
  f.resize(f.size() + data_bytes, 0xA5);
  return f;
}

// Writes an array, parses it back and compares each field, then parses every shorter cut of the
// same bytes. The comparisons have to come before the cuts, which reuse `b` and `error`.
TEST(Npy, EveryServedDtypeAndShapeRoundTrips) {
  const struct {
    char kind;
    int bytes;
  } kTypes[] = {{'u', 1}, {'u', 2}, {'u', 4}, {'i', 1}, {'i', 2}, {'i', 4}, {'f', 2}, {'f', 4}};
  // `{}` is a scalar with one element and `{0, 7, 2}` an array with none, so its file ends with
  // the header.
  const std::vector<std::vector<uint64_t>> kShapes = {{}, {5}, {3, 4, 1}, {2, 3, 4, 4}, {0, 7, 2}, {1, 1, 1, 1}};
  for (const auto& t : kTypes)
    for (const auto& shape : kShapes) {
      common::NpyArray a{t.kind, t.bytes, shape, {}};
      // Starting from the element size gives a scalar one element's bytes; four-byte `{3, 4, 1}`
      // comes to 48.
      size_t n = size_t(t.bytes);
      for (const uint64_t d : shape) n *= size_t(d);
      // 37 is odd, so the bytes (11, 48, 85, ...) repeat only after 256, and data shifted by a few
      // bytes would not compare equal.
      for (size_t k = 0; k < n; ++k) a.data.push_back(uint8_t(k * 37 + 11));
      const std::vector<unsigned char> f = common::format_npy(a);
      SCOPED_TRACE(std::string(f.begin() + 10, f.end() - long(n)));
      EXPECT_EQ((f.size() - n) % 64, 0u);  // numpy's alignment of the data
      common::NpyArray b;
      std::string error;
      ASSERT_TRUE(common::parse_npy(f.data(), f.size(), &b, &error)) << error;
      EXPECT_EQ(b.kind, a.kind);
      EXPECT_EQ(b.bytes, a.bytes);
      EXPECT_EQ(b.shape, a.shape);
      EXPECT_EQ(b.data, a.data);
      // No shorter prefix is a whole file.
      for (size_t cut = 0; cut < f.size(); ++cut) EXPECT_FALSE(common::parse_npy(f.data(), cut, &b, &error)) << cut;
    }
}

// The shape of 2^32 by 2^32 by 2 has 2^65 elements, which wraps to 0 in 64 bits and would then
// agree with its empty data; the case expects the element limit to be reported instead.
TEST(Npy, HeadersAreReadAsNumpyWritesThemAndRefusedOtherwise) {
  // Two by three floats need 24 bytes; the cases with 23 and 25 sit one byte to either side.
  const std::string ok = "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }";
  const struct {
    std::vector<unsigned char> file;
    const char* error;  // nullptr: accepted
  } kCases[] = {
      {file_of(ok + "     \n", 24), nullptr},
      {file_of(ok + "\n", 24, 2), nullptr},
      {file_of("{\"shape\":(2,3),\"descr\":\"|u1\",\"fortran_order\":False}", 6), nullptr},
      {file_of("{'descr': '=i2', 'fortran_order': False, 'shape': (3,)}", 6), nullptr},
      {file_of("{'descr': '|i1', 'fortran_order': False, 'shape': ()}", 1), nullptr},
      {file_of(ok, 23), "holds 23 bytes of data where its shape needs 24"},
      {file_of(ok, 25), "holds 25 bytes of data where its shape needs 24"},
      {file_of(ok, 24, 3), "version 3.0, which is not served"},
      {file_of("{'descr': '<f4', 'fortran_order': True, 'shape': (2, 3), }", 24), "Fortran order"},
      {file_of("{'descr': '>f4', 'fortran_order': False, 'shape': (2, 3), }", 24), "big-endian dtype '>f4'"},
      {file_of("{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }", 48), "dtype '<f8', which is not served"},
      {file_of("{'descr': '|f1', 'fortran_order': False, 'shape': (2, 3), }", 6), "not served"},
      {file_of("{'descr': '<u1', 'fortran_order': False, 'shape': (2, 3), }", 6), nullptr},
      {file_of("{'descr': [('r', '<f4')], 'fortran_order': False, 'shape': (2,)}", 8), "'descr' that is not a string"},
      {file_of("{'descr': '<f4', 'fortran_order': False, 'shape': (4294967296, 4294967296, 2), }", 0),
       "more than 2^40 elements"},
      {file_of("{'descr': '<f4', 'fortran_order': False, 'shape': (99999999999999999999,), }", 0), "not a tuple"},
      {file_of("{'descr': '<f4', 'fortran_order': False, 'shape': (5), }", 20), "not a tuple"},
      {file_of("{'descr': '<f4', 'fortran_order': False, 'shape': (-5,), }", 20), "not a tuple"},
      {file_of("{'descr': '<f4', 'descr': '<f4', 'fortran_order': False, 'shape': (5,), }", 20), "repeated key"},
      {file_of("{'descr': '<f4', 'shape': (5,), }", 20), "lacks"},
      {file_of("{'descr': '<f4', 'fortran_order': 0, 'shape': (5,), }", 20), "neither True nor False"},
      {file_of(ok + " x", 24), "text after its '}'"},
      {file_of("'descr': '<f4'", 4), "does not start with '{'"},
      {file_of("{'descr' '<f4'}", 4), "no ':'"},
      {file_of("{'descr': '<f4' 'x'}", 4), "no ',' or '}'"},
      {file_of("{'descr': '<f4", 4), "not a string"},
      // Quoted text reaches one-line messages: printable characters only.
      {file_of("{'de\nscr': '<f4', 'fortran_order': False, 'shape': (1,)}", 4), "a key that is not a quoted string"},
      {file_of("{'descr': '<f\x01', 'fortran_order': False, 'shape': (1,)}", 4), "'descr' that is not a string"},
      {{'N', 'U', 'M', 'P', 'Y', 1, 0, 0, 0, 0}, "is not a .npy file"},
  };
  for (const auto& c : kCases) {
    // Built from iterators because the file contains zero bytes, which would end a C string early.
    SCOPED_TRACE(std::string(c.file.begin(), c.file.end()));
    common::NpyArray a;
    std::string error;
    const bool read = common::parse_npy(c.file.data(), c.file.size(), &a, &error);
    // Accepted cases check only that parsing succeeds; the values read are compared in the round
    // trip test.
    if (!c.error) {
      EXPECT_TRUE(read) << error;
      continue;
    }
    EXPECT_FALSE(read);
    // The table holds a fragment of the message, so wording around it may change freely.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// A header of 2^32 - 1 bytes in a file of a few: refused without reading past it.
TEST(Npy, HeaderLengthsBeyondTheFileAreRefused) {
  std::vector<unsigned char> f = file_of("{}", 0, 2);
  // Bytes 8 to 11 are version 2's length field. The file has 14 bytes; 12 + (2^32 - 1) in 32 bits
  // would wrap to 11 and seem to fit, so the bounds check needs a wider type or a subtraction.
  f[8] = f[9] = f[10] = f[11] = 0xff;
  common::NpyArray a;
  std::string error;
  EXPECT_FALSE(common::parse_npy(f.data(), f.size(), &a, &error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

}  // namespace
