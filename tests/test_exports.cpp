// The archive exports exactly the names the naming rules give, and nothing
// else. The expected names are built here from the rules, independently of
// the library's own format list, so that a slip in that list shows.
#include <gtest/gtest.h>

#include "cl_formats.h"
#include "nm.h"

#include "texelcall/runtime.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

struct NmSymbols {
  Names defined;    // global symbols defined in the archive
  Names undefined;  // symbols the archive needs from elsewhere
};

// Symbols the sanitized build adds of its own: AddressSanitizer gives every
// global object an ODR indicator, and C++-linkage functions (the overloaded
// building blocks) a reference to the unwinding personality.
bool is_toolchain_symbol(const std::string& name) {
  return name.rfind("__odr_asan", 0) == 0 || name == "DW.ref.__gxx_personality_v0";
}

NmSymbols read_archive(const char* archive) {
  NmSymbols out;
  for (const tc_test::NmSymbol& s : tc_test::nm_symbols(archive, "-g")) {
    if (is_toolchain_symbol(s.name)) continue;
    if (s.undefined())
      out.undefined.insert(s.name);
    else if (s.type != 'w' && s.type != 'v')
      out.defined.insert(s.name);
  }
  return out;
}

// The 53 formats, by channel type, as the format table lists them.
std::vector<std::pair<std::string, std::string>> formats() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const tc_test::ClFormat& f : tc_test::cl_formats()) out.emplace_back(f.order, f.type);
  return out;
}

using tc_test::is_integer_type;

// ---- One function per family -------------------------------------------

void contract_names(Names& n) {
  for (const char* s : {"read_sample_UNDEFINED_QUAD_INT", "read_sample_UNDEFINED_QUAD_FLOAT",
                        "trans_coord_float_UNDEFINED", "trans_coord_float_float_UNDEFINED", "trap_function",
                        "dummyFnc"})
    n.insert(s);
}

void decoder_names(Names& n) {
  for (auto& [order, type] : formats()) n.insert("load_pixel_" + order + "_" + type);
  for (const char* order : {"INTENSITY", "LUMINANCE"})
    for (const char* type : {"FLOAT", "UNORM_INT8", "UNORM_INT16", "HALF_FLOAT"})
      n.insert(std::string("load_value_") + order + "_" + type);
  n.insert("luminance_post_process");
  n.insert("read_imagef_sRGBA_UNORM_INT8_LUT");
}

void nearest_names(Names& n) {
  for (auto& [order, type] : formats())
    for (const char* kind : {"CLAMP", "NO_CLAMP"})
      n.insert(std::string("read_sample_NEAREST_") + kind + "_" + order + "_" + type);
  n.insert("isOutOfBoundsInt");
  n.insert("extract_pixel_pointer_quad");
}

void constant_names(Names& n) {
  for (const char* s :
       {"BorderColorNoAlphaFloat", "BorderColorNoAlphaInt", "BorderColorNoAlphaUint", "BorderColorAlphaFloat",
        "BorderColorAlphaInt", "BorderColorAlphaUint", "BorderColorDepthFloat", "halfhalfhalfzero", "f4half",
        "f4two", "oneOneOneZero", "int4AllZeros", "int4MinusOnes", "float4AllZeros", "f4Unorm8Dim",
        "f4Unorm16Dim", "f4unorm8mul", "f4unorm8lim", "f4unorm16mul", "f4unorm16lim", "i4int16Min",
        "i4int16Max", "i4uint16Max", "f4SignMask", "mth_signMask", "Fvec4Float32ExponentMask",
        "Fvec4Float32NanMask", "f4minNorm", "Fvec8Float16ExponentMask", "Fvec8Float16MantissaMask",
        "Fvec8Float16SignMask", "Fvec4Float16NaNExpMask", "FVec4Float16Implicit1Mask", "Fvec4Float16ExpMin",
        "Fvec4Float16ExpBiasDifference", "Fvec4Float16BiasDiffDenorm", "float_const_signMask",
        "as_float_min_char", "as_float_max_char", "generic_min_short", "generic_max_short",
        "generic_max_ushort", "generic_max_uchar"})
    n.insert(s);
}

// The compiler built-ins: the conversion table row by row (element counts
// 1, 2, 3, 4, 8, 16 marked where the conversion exists), the narrowings,
// selects, bit counts, mask expansion, pipes and sampler literals.
void builtin_names(Names& n) {
  struct Row {
    const char* op;
    int from, to;
    const char* present;  // one mark per element count 1 2 3 4 8 16
  };
  const Row rows[] = {
      {"zext", 8, 16, "xxxxxx"},  {"sext", 8, 16, "xxxxxx"},  {"trunc", 16, 8, "xxxxxx"},
      {"zext", 8, 32, "xxx..."},  {"sext", 8, 32, "..x.xx"},  {"trunc", 32, 8, "..x..."},
      {"zext", 8, 64, "xxxxxx"},  {"sext", 8, 64, "xxxxxx"},  {"trunc", 64, 8, "xxxxxx"},
      {"zext", 16, 32, ".xxxxx"}, {"sext", 16, 32, "..x.xx"}, {"trunc", 32, 16, ".xxxxx"},
      {"zext", 16, 64, "xxxxxx"}, {"sext", 16, 64, "xxxxxx"}, {"trunc", 64, 16, "xxxxxx"},
      {"zext", 32, 64, "xxxxxx"}, {"sext", 32, 64, "xxxxxx"}, {"trunc", 64, 32, "xxxxxx"},
  };
  const int counts[] = {1, 2, 3, 4, 8, 16};
  for (const Row& r : rows)
    for (int i = 0; i < 6; ++i)
      if (r.present[i] == 'x') {
        const std::string v = "v" + std::to_string(counts[i]) + "i";
        n.insert(std::string("__ocl_") + r.op + "_" + v + std::to_string(r.from) + "_" + v + std::to_string(r.to));
      }
  for (const char* s : {"", "2", "3", "4", "8", "16"})
    n.insert(std::string("__ocl_trunc_double") + s + "_float" + s);
  n.insert("__ocl_select_v8i64");
  n.insert("__ocl_select_v16i32");
  for (const char* op : {"clz", "ctz"})
    for (int count : {1, 2, 4, 8, 16})
      for (int bits : {8, 16, 32, 64})
        n.insert(std::string("__ocl_helper_") + op + "_v" + std::to_string(count) + "u" + std::to_string(bits));
  for (const char* s : {"__ocl_expand_mask_4x16", "__ocl_wpipe2ptr", "__ocl_rpipe2ptr", "__translate_sampler_initializer"})
    n.insert(s);
}

void coords_names(Names& n) {
  const std::vector<std::pair<std::string, std::string>> configs = {
      {"NONE", "FALSE"}, {"NONE", "TRUE"}, {"CLAMP_TO_EDGE", "FALSE"},
      {"CLAMP_TO_EDGE", "TRUE"}, {"REPEAT", "TRUE"}, {"MIRRORED_REPEAT", "TRUE"}};
  for (auto& [addressing, normalized] : configs) {
    const std::string tail = addressing + "_" + normalized + "_";
    n.insert("trans_coord_float_" + tail + "NEAREST");
    for (const char* filter : {"NEAREST", "LINEAR"}) n.insert("trans_coord_float_float_" + tail + filter);
  }
  for (const char* s : {"ProjectNearest", "ProjectToEdgeInt", "Unnormalize", "frac"}) n.insert(s);
}

void encoder_names(Names& n) {
  for (auto& [order, type] : formats()) n.insert("write_sample_" + order + "_" + type);
  n.insert("cvt_to_norm");
}

void linear_names(Names& n) {
  for (auto& [order, type] : formats()) {
    if (is_integer_type(type)) continue;
    for (const char* dims : {"1D", "2D", "3D"})
      for (const char* kind : {"CLAMP", "NO_CLAMP"})
        n.insert(std::string("read_sample_LINEAR") + dims + "_" + kind + "_" + order + "_" + type);
  }
  for (const char* s : {"SampleImage1DFloat", "SampleImage2DFloat", "SampleImage2DFloatCh1", "SampleImage3DFloat"})
    n.insert(s);
}

// The vectorised reads, stubs and writes: RGBA, RG, R with the three
// unsigned types, at the widths 4, 8 and 16.
void soa_names(Names& n) {
  for (const char* w : {"4", "8", "16"}) {
    const std::string soa = std::string("soa") + w + "_";
    n.insert(soa + "read_sample_UNDEFINED_QUAD_INT");
    for (const char* order : {"RGBA", "RG", "R"})
      for (const char* type : {"UNSIGNED_INT8", "UNSIGNED_INT16", "UNSIGNED_INT32"}) {
        const std::string format = std::string(order) + "_" + type;
        n.insert(soa + "read_sample_NEAREST_CLAMP_" + format);
        n.insert(soa + "read_sample_NEAREST_NO_CLAMP_" + format);
        n.insert(soa + "write_sample_" + format);
      }
  }
}

// The sampled reads: every format with NEAREST, the filterable ones with
// LINEAR, for the five addressing modes (REPEAT and MIRRORED_REPEAT
// normalised only), at the widths 8 and 16.
void sample_names(Names& n) {
  const std::vector<std::pair<std::string, std::string>> configs = {
      {"NONE", "FALSE"},          {"NONE", "TRUE"}, {"CLAMP", "FALSE"},  {"CLAMP", "TRUE"},
      {"CLAMP_TO_EDGE", "FALSE"}, {"CLAMP_TO_EDGE", "TRUE"}, {"REPEAT", "TRUE"}, {"MIRRORED_REPEAT", "TRUE"}};
  for (const char* w : {"8", "16"})
    for (auto& [order, type] : formats())
      for (auto& [addressing, normalized] : configs)
        for (const char* filter : {"NEAREST", "LINEAR"}) {
          if (std::string(filter) == "LINEAR" && is_integer_type(type)) continue;
          n.insert(std::string("soa") + w + "_sample_" + filter + "_" + addressing + "_" + normalized + "_" + order +
                   "_" + type);
        }
}

TEST(Exports, SampledReadsAre1408) {
  Names n;
  sample_names(n);
  EXPECT_EQ(n.size(), 2u * 8u * (53u + 35u));
}

// The 21 overloaded building blocks, as nm -C shows their link names.
Names soa_block_signatures() {
  Names n;
  for (int w : {4, 8, 16}) {
    const std::string soa = "soa" + std::to_string(w) + "_";
    const std::string vec = "int __vector(" + std::to_string(w) + ")";
    const std::string out = "unsigned int __vector(" + std::to_string(w) + ")*";
    auto repeat = [](const std::string& s, int k) {
      std::string r;
      for (int i = 0; i < k; ++i) r += (i ? ", " : "") + s;
      return r;
    };
    for (const char* image : {"ocl_image2d_ro", "ocl_image2d_wo", "ocl_image2d_rw"})
      n.insert(soa + "isInsideBoundsInt(" + image + ", " + vec + ", " + vec + ")");
    for (const char* image : {"ocl_image2d_ro", "ocl_image2d_rw"})
      n.insert(soa + "extract_pixel_pointer_quad(" + image + ", " + vec + ", " + vec + ", unsigned char*, " +
               repeat("unsigned char**", w) + ")");
    n.insert(soa + "load_pixel_RGBA_UNSIGNED_INT8(" + repeat("unsigned char*", w) + ", " + repeat(out, 4) + ")");
    n.insert(soa + "load_pixel_RGBA_UNSIGNED_INT8_oob(" + vec + ", " + repeat("unsigned char*", w) + ", " +
             repeat(out, 4) + ")");
  }
  return n;
}

Names expected_names() {
  Names n;
  contract_names(n);
  decoder_names(n);
  nearest_names(n);
  constant_names(n);
  builtin_names(n);
  coords_names(n);
  encoder_names(n);
  linear_names(n);
  soa_names(n);
  sample_names(n);
  return n;
}

TEST(Exports, ConstantObjectsAre43PlusTheSrgbTable) {
  Names c;
  constant_names(c);
  EXPECT_EQ(c.size(), 43u);
}

TEST(Exports, LinearFamilyIs210ReadersAndFourKernels) {
  Names l;
  linear_names(l);
  EXPECT_EQ(l.size(), 214u);
}

// Demangled names of the archive's defined global symbols (nm -C).
Names read_demangled_definitions(const char* archive) {
  Names out;
  for (const tc_test::NmSymbol& s : tc_test::nm_symbols(archive, "-g -C --defined-only")) {
    if (s.type == 'w' || s.type == 'v' || is_toolchain_symbol(s.name)) continue;
    out.insert(s.name);
  }
  return out;
}

TEST(Exports, FormatTableHas53FormatsAnd35Filterable) {
  auto f = formats();
  int filterable = 0;
  for (auto& [order, type] : f) filterable += !is_integer_type(type);
  EXPECT_EQ(f.size(), 53u);
  EXPECT_EQ(filterable, 35);
}

TEST(Exports, BuiltinsAre144Names) {
  Names n;
  builtin_names(n);
  EXPECT_EQ(n.size(), 144u);
  size_t conversions = 0;
  for (auto& name : n)
    conversions += name.rfind("__ocl_zext_", 0) == 0 || name.rfind("__ocl_sext_", 0) == 0 ||
                   (name.rfind("__ocl_trunc_v", 0) == 0);
  EXPECT_EQ(conversions, 92u);
}

TEST(Exports, ArchiveExportsExactlyTheExpectedNames) {
  NmSymbols syms = read_archive(TEXELCALL_ARCHIVE);
  ASSERT_FALSE(syms.defined.empty()) << "nm found no symbols in " << TEXELCALL_ARCHIVE;
  Names expected = expected_names();
  for (auto& name : expected) EXPECT_TRUE(syms.defined.count(name)) << "missing export: " << name;
  for (auto& name : syms.defined)
    EXPECT_TRUE(expected.count(name) || name.rfind("_Z", 0) == 0) << "unexpected export: " << name;
}

TEST(Exports, SoaNamesAre84PlainAnd21Overloads) {
  Names plain;
  soa_names(plain);
  EXPECT_EQ(plain.size(), 84u);
  EXPECT_EQ(soa_block_signatures().size(), 21u);
}

// The overloaded building blocks are the only C++ link names, and they
// demangle exactly to their kernel-language signatures.
TEST(Exports, ArchiveDefinesTheOverloadsUnderTheirSignatures) {
  const Names defined = read_demangled_definitions(TEXELCALL_ARCHIVE);
  ASSERT_FALSE(defined.empty());
  const Names expected = expected_names();
  const Names signatures = soa_block_signatures();
  for (auto& sig : signatures) EXPECT_TRUE(defined.count(sig)) << "missing overload: " << sig;
  for (auto& name : defined)
    EXPECT_TRUE(expected.count(name) || signatures.count(name)) << "unexpected export: " << name;
}

#ifndef TEXELCALL_SANITIZED
// An optimised archive needs nothing but puts with fflush and stdout (the
// trap's line), the stand-in conversion routines and, without hardware FMA,
// fmaf: every helper is inlined. Position-independent members may also name
// _GLOBAL_OFFSET_TABLE_, which the linker provides.
TEST(Exports, ArchiveNeedsOnlyTheAllowedSymbols) {
  NmSymbols syms = read_archive(TEXELCALL_ARCHIVE);
  const Names allowed = {"puts",
                         "_GLOBAL_OFFSET_TABLE_",
                         "fflush",
                         "stdout",
                         "fmaf",
                         "__ocl_kelp_x0_cvtfptou32rtesatf1",
                         "__ocl_kelp_x0_cvtfptoi32rtesatf1",
                         "__ocl_kelp_x0_cvtfptoi32rtesatf4",
                         "__ocl_kelp_x0_cvtfptoi32rtenosatf1",
                         "__ocl_kelp_x0_cvtfptoi32rtenosatf4"};
  for (auto& name : syms.undefined) {
    if (syms.defined.count(name)) continue;  // defined in another member
    EXPECT_TRUE(allowed.count(name)) << "unexpected undefined symbol: " << name;
  }
}
#endif

#ifdef TEXELCALL_SHARED_LIBRARY
// The runtime helpers, as their headers (arch.h, the headers runtime.h
// includes, status.h, version.h) document them.
const char* const kRuntimeHelpers[] = {
    "texelcall_detect_arch",     "texelcall_lookup",          "texelcall_lookup_symbol",
    "texelcall_try_lookup_symbol", "texelcall_symbol_count",  "texelcall_symbol_at",
    "texelcall_try_symbol_at",   "texelcall_family_name",     "texelcall_format_caps_of",
    "texelcall_try_format_caps", "texelcall_format_count",    "texelcall_format_at",
    "texelcall_try_format_at",   "texelcall_format_name",     "texelcall_image_support",
    "texelcall_select",          "texelcall_try_select",      "texelcall_decode_sampler",
    "texelcall_encode_sampler",  "texelcall_image_init",      "texelcall_image_layer_data",
    "texelcall_image_layer_data_at", "texelcall_array_layer", "texelcall_array_layer_data",
    "texelcall_status_string",   "texelcall_status_name",     "texelcall_status_cl_error",
    "texelcall_version",         "texelcall_version_string",  "texelcall_select_sample",
    "texelcall_try_select_sample", "texelcall_sample_batch",   "texelcall_addressing_mode_name",
    "texelcall_filter_mode_name", "texelcall_parse_addressing_mode", "texelcall_parse_filter_mode",
    "texelcall_parse_sampler"};

// The level's shared library exports exactly the names of the name table
// and the runtime helpers: no internal helper, no stand-in routine.
TEST(Exports, SharedLibraryExportsExactlyTheNameTableAndTheHelpers) {
  Names exported;
  for (const tc_test::NmSymbol& sym : tc_test::nm_symbols(TEXELCALL_SHARED_LIBRARY, "-D --defined-only"))
    if (!is_toolchain_symbol(sym.name)) exported.insert(sym.name);
  ASSERT_FALSE(exported.empty()) << "nm -D found no symbols in " << TEXELCALL_SHARED_LIBRARY;

  Names expected(std::begin(kRuntimeHelpers), std::end(kRuntimeHelpers));
  texelcall_symbol sym;
  for (size_t i = 0; texelcall_symbol_at(i, &sym); ++i) expected.insert(sym.name);
  EXPECT_EQ(expected.size(), texelcall_symbol_count() + std::size(kRuntimeHelpers));
  for (auto& name : expected) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
  for (auto& name : exported) EXPECT_TRUE(expected.count(name)) << "exported but not documented: " << name;
}
#endif

}  // namespace
