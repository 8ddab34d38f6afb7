// The name table: it holds exactly the archive's exported symbols, each at
// its real address, in strcmp order, with the kind and family the naming
// rules give; the installed names file lists the same names.
#include <cxxabi.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "nm.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace {

using NmSymbol = tc_test::NmSymbol;

// Global defined symbols of a file, by name (nm -g, weak and undefined ones
// left out).
std::map<std::string, NmSymbol> nm_defined(const std::string& file) {
  std::map<std::string, NmSymbol> out;
  for (const NmSymbol& s : tc_test::nm_symbols(file, "-g")) {
    if (s.undefined() || s.weak()) continue;
    // AddressSanitizer's own markers of instrumented globals.
    if (s.name.rfind("__odr_asan", 0) == 0 || s.name.rfind("__asan", 0) == 0) continue;
    out[s.name] = s;
  }
  return out;
}

std::vector<texelcall_symbol> table() {
  std::vector<texelcall_symbol> out;
  texelcall_symbol s;
  for (size_t i = 0; texelcall_symbol_at(i, &s); ++i) out.push_back(s);
  return out;
}

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The family of a name by the naming rules.
int expected_family(const std::string& name, int kind) {
  static const std::set<std::string> contract = {"read_sample_UNDEFINED_QUAD_INT", "read_sample_UNDEFINED_QUAD_FLOAT",
                                                 "trans_coord_float_UNDEFINED", "trans_coord_float_float_UNDEFINED",
                                                 "trap_function", "dummyFnc"};
  if (contract.count(name)) return TEXELCALL_FAMILY_CONTRACT;
  if (starts(name, "soa") || (starts(name, "_Z") && name.find("soa") != std::string::npos))
    return TEXELCALL_FAMILY_VECTORISED;
  if (starts(name, "__ocl_") || name == "__translate_sampler_initializer") return TEXELCALL_FAMILY_BUILTIN;
  if (starts(name, "trans_coord_") || name == "ProjectNearest" || name == "ProjectToEdgeInt" ||
      name == "Unnormalize" || name == "frac")
    return TEXELCALL_FAMILY_TRANSLATOR;
  if (starts(name, "load_pixel_") || starts(name, "load_value_") || name == "luminance_post_process" ||
      name == "read_imagef_sRGBA_UNORM_INT8_LUT")
    return TEXELCALL_FAMILY_DECODER;
  if (starts(name, "write_sample_") || name == "cvt_to_norm") return TEXELCALL_FAMILY_ENCODER;
  if (starts(name, "read_sample_NEAREST_") || name == "isOutOfBoundsInt" || name == "extract_pixel_pointer_quad")
    return TEXELCALL_FAMILY_NEAREST;
  if (starts(name, "read_sample_LINEAR") || starts(name, "SampleImage")) return TEXELCALL_FAMILY_LINEAR;
  if (kind == TEXELCALL_KIND_OBJECT) return TEXELCALL_FAMILY_CONSTANT;
  return 0;
}

TEST(Lookup, TableHoldsExactlyTheArchiveSymbols) {
  auto archive = nm_defined(TEXELCALL_ARCHIVE);
  ASSERT_FALSE(archive.empty());
  std::set<std::string> names;
  for (auto& s : table()) {
    names.insert(s.name);
    auto it = archive.find(s.name);
    ASSERT_NE(it, archive.end()) << "in the table but not exported: " << s.name;
    // nm: T/t text is a function; R/r, D/d, B/b data is an object.
    bool is_function = it->second.type == 'T' || it->second.type == 't';
    EXPECT_EQ(s.kind, is_function ? TEXELCALL_KIND_FUNCTION : TEXELCALL_KIND_OBJECT) << s.name;
  }
  for (auto& [name, sym] : archive) EXPECT_TRUE(names.count(name)) << "exported but not in the table: " << name;
  EXPECT_EQ(names.size(), archive.size());
}

// Every entry's address is the address at which this very program has the
// symbol of that name: the program's symbol table, shifted by its load bias.
TEST(Lookup, EveryAddressIsTheNamedSymbol) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = 0;
  auto self = nm_defined(exe);
  ASSERT_TRUE(self.count("trap_function"));
  const unsigned long long bias =
      reinterpret_cast<unsigned long long>(reinterpret_cast<const void*>(&trap_function)) -
      self["trap_function"].value;
  for (auto& s : table()) {
    auto it = self.find(s.name);
    ASSERT_NE(it, self.end()) << s.name;
    EXPECT_EQ(reinterpret_cast<unsigned long long>(s.address), it->second.value + bias) << s.name;
  }
}

TEST(Lookup, SortedUniqueWithKindFamilyAndSignature) {
  auto t = table();
  ASSERT_EQ(t.size(), texelcall_symbol_count());
  for (size_t i = 1; i < t.size(); ++i) EXPECT_LT(std::strcmp(t[i - 1].name, t[i].name), 0) << t[i].name;
  for (auto& s : t) {
    EXPECT_EQ(s.family, expected_family(s.name, s.kind)) << s.name;
    EXPECT_NE(texelcall_family_name(s.family), nullptr) << s.name;
    EXPECT_EQ(texelcall_lookup(s.name), s.address) << s.name;
    texelcall_symbol again;
    ASSERT_TRUE(texelcall_lookup_symbol(s.name, &again));
    EXPECT_EQ(again.address, s.address);
    EXPECT_EQ(again.family, s.family);
    if (starts(s.name, "_Z")) {
      // A C++ overload: the recorded signature is the demangled linker name.
      int status = 0;
      char* demangled = abi::__cxa_demangle(s.name, nullptr, nullptr, &status);
      ASSERT_EQ(status, 0) << s.name;
      ASSERT_NE(s.signature, nullptr) << s.name;
      EXPECT_STREQ(s.signature, demangled);
      std::free(demangled);
    } else {
      EXPECT_EQ(s.signature, nullptr) << s.name;
    }
  }
}

TEST(Lookup, KnownNamesGiveTheDeclaredAddresses) {
  EXPECT_EQ(texelcall_lookup("read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8"),
            reinterpret_cast<const void*>(&read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8));
  EXPECT_EQ(texelcall_lookup("load_value_LUMINANCE_HALF_FLOAT"),
            reinterpret_cast<const void*>(&load_value_LUMINANCE_HALF_FLOAT));
  EXPECT_EQ(texelcall_lookup("read_imagef_sRGBA_UNORM_INT8_LUT"),
            static_cast<const void*>(read_imagef_sRGBA_UNORM_INT8_LUT));
  EXPECT_EQ(texelcall_lookup("trap_function"), reinterpret_cast<const void*>(&trap_function));
  // Before the first entry, after the last, and one letter off.
  texelcall_symbol first, last;
  ASSERT_TRUE(texelcall_symbol_at(0, &first));
  ASSERT_TRUE(texelcall_symbol_at(texelcall_symbol_count() - 1, &last));
  EXPECT_EQ(texelcall_lookup(first.name), first.address);
  EXPECT_EQ(texelcall_lookup(last.name), last.address);
  for (const char* unknown : {"", "A", "zzzz", "read_sample", "read_sample_NEAREST_CLAMP_RGBA_UNORM_INT",
                              "read_sample_NEAREST_CLAMP_RGBA_UNORM_INT88", "read_sample_NEAREST_CLAMP_rgba_UNORM_INT8",
                              "read_sample_NEAREST_CLAMP_RGB_UNORM_INT8", "load_pixel_DEPTH_HALF_FLOAT",
                              "read_sample_LINEAR2D_CLAMP_RGBA_UNSIGNED_INT8", "trans_coord_float_REPEAT_FALSE_NEAREST"})
    EXPECT_EQ(texelcall_lookup(unknown), nullptr) << unknown;
  EXPECT_EQ(texelcall_lookup(nullptr), nullptr);
  texelcall_symbol s;
  EXPECT_FALSE(texelcall_lookup_symbol("nope", &s));
  EXPECT_FALSE(texelcall_symbol_at(texelcall_symbol_count(), &s));
  EXPECT_EQ(texelcall_family_name(0), nullptr);
}

// The installed list: the table's names in its order, C++ overloads followed
// by a tab and their signature.
TEST(Lookup, NamesFileListsTheTable) {
  std::ifstream in(TEXELCALL_NAMES_FILE);
  ASSERT_TRUE(in) << TEXELCALL_NAMES_FILE;
  std::string line;
  size_t i = 0;
  texelcall_symbol s;
  while (std::getline(in, line)) {
    ASSERT_TRUE(texelcall_symbol_at(i++, &s)) << "extra line " << line;
    std::string expected = s.name;
    if (s.signature) expected += std::string("\t") + s.signature;
    EXPECT_EQ(line, expected);
  }
  EXPECT_EQ(i, texelcall_symbol_count());
}

}  // namespace
