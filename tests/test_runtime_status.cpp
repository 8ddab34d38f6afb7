// Status codes: every status has its own text and name, the OpenCL error of
// each is the one OpenCL's header gives for that kind of fault, and every
// runtime helper gives each of its statuses, for each NULL argument and each
// undefined flag bit.
#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "texelcall/runtime.h"

namespace {

// One expected row for the status tables. The values are spelled by hand, so a wrong entry in the
// library's own list shows up as a mismatch here instead of being compared with itself.
struct StatusCase {
  texelcall_status status;
  // Compared by content with texelcall_status_name, so it has to match the enumerator's spelling
  // exactly. It also labels the failure trace of its row.
  const char* name;
  // Several statuses may share one OpenCL code: the four sampler bit errors all map to
  // CL_INVALID_SAMPLER. That is why the test demands distinct values and texts but not distinct
  // OpenCL errors.
  cl_int cl_error;
};

// Written out here, not taken from the library's list.
const StatusCase kStatuses[] = {
    {TEXELCALL_OK, "TEXELCALL_OK", CL_SUCCESS},
    {TEXELCALL_ERR_NULL_ARGUMENT, "TEXELCALL_ERR_NULL_ARGUMENT", CL_INVALID_VALUE},
    {TEXELCALL_ERR_UNDEFINED_FLAGS, "TEXELCALL_ERR_UNDEFINED_FLAGS", CL_INVALID_VALUE},
    {TEXELCALL_ERR_UNKNOWN_NAME, "TEXELCALL_ERR_UNKNOWN_NAME", CL_INVALID_VALUE},
    {TEXELCALL_ERR_INDEX_OUT_OF_RANGE, "TEXELCALL_ERR_INDEX_OUT_OF_RANGE", CL_INVALID_VALUE},
    {TEXELCALL_ERR_UNSUPPORTED_FORMAT, "TEXELCALL_ERR_UNSUPPORTED_FORMAT", CL_IMAGE_FORMAT_NOT_SUPPORTED},
    {TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE, "TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE", CL_INVALID_IMAGE_DESCRIPTOR},
    {TEXELCALL_ERR_INVALID_DIMENSION, "TEXELCALL_ERR_INVALID_DIMENSION", CL_INVALID_VALUE},
    {TEXELCALL_ERR_INVALID_ACCESS, "TEXELCALL_ERR_INVALID_ACCESS", CL_INVALID_VALUE},
    {TEXELCALL_ERR_INVALID_ADDRESSING_MODE, "TEXELCALL_ERR_INVALID_ADDRESSING_MODE", CL_INVALID_VALUE},
    {TEXELCALL_ERR_INVALID_FILTER_MODE, "TEXELCALL_ERR_INVALID_FILTER_MODE", CL_INVALID_VALUE},
    {TEXELCALL_ERR_INVALID_NORMALIZED_COORDS, "TEXELCALL_ERR_INVALID_NORMALIZED_COORDS", CL_INVALID_VALUE},
    {TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS, "TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS", CL_INVALID_SAMPLER},
    {TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS, "TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS", CL_INVALID_SAMPLER},
    {TEXELCALL_ERR_SAMPLER_FILTER_BITS, "TEXELCALL_ERR_SAMPLER_FILTER_BITS", CL_INVALID_SAMPLER},
    {TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED, "TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED", CL_INVALID_SAMPLER},
    {TEXELCALL_ERR_UNALIGNED_DESCRIPTOR, "TEXELCALL_ERR_UNALIGNED_DESCRIPTOR", CL_INVALID_VALUE},
    {TEXELCALL_ERR_ZERO_SIZE, "TEXELCALL_ERR_ZERO_SIZE", CL_INVALID_IMAGE_SIZE},
    {TEXELCALL_ERR_SIZE_OUT_OF_RANGE, "TEXELCALL_ERR_SIZE_OUT_OF_RANGE", CL_INVALID_IMAGE_SIZE},
    {TEXELCALL_ERR_ROW_PITCH_TOO_SMALL, "TEXELCALL_ERR_ROW_PITCH_TOO_SMALL", CL_INVALID_IMAGE_DESCRIPTOR},
    {TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL, "TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL", CL_INVALID_IMAGE_DESCRIPTOR},
    {TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE, "TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE", CL_INVALID_IMAGE_DESCRIPTOR},
    {TEXELCALL_ERR_NULL_DATA, "TEXELCALL_ERR_NULL_DATA", CL_INVALID_HOST_PTR},
    {TEXELCALL_ERR_UNALIGNED_DATA, "TEXELCALL_ERR_UNALIGNED_DATA", CL_INVALID_HOST_PTR},
    {TEXELCALL_ERR_IMAGE_TOO_LARGE, "TEXELCALL_ERR_IMAGE_TOO_LARGE", CL_INVALID_IMAGE_SIZE},
    {TEXELCALL_ERR_INVALID_LANES, "TEXELCALL_ERR_INVALID_LANES", CL_INVALID_VALUE},
    {TEXELCALL_ERR_NOT_FILTERABLE, "TEXELCALL_ERR_NOT_FILTERABLE", CL_IMAGE_FORMAT_NOT_SUPPORTED},
    {TEXELCALL_ERR_NOT_2D_IMAGE, "TEXELCALL_ERR_NOT_2D_IMAGE", CL_INVALID_IMAGE_DESCRIPTOR},
    {TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR, "TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR",
     CL_INVALID_IMAGE_FORMAT_DESCRIPTOR},
    {TEXELCALL_ERR_SAMPLER_SYNTAX, "TEXELCALL_ERR_SAMPLER_SYNTAX", CL_INVALID_VALUE},
};

// The launcher's, negative: the values launch.h has always given them.
const StatusCase kLaunchStatuses[] = {
    {texelcall_status(-1), "TEXELCALL_LAUNCH_INVALID_WORK_DIM", CL_INVALID_WORK_DIMENSION},
    {texelcall_status(-2), "TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE", CL_INVALID_GLOBAL_WORK_SIZE},
    {texelcall_status(-3), "TEXELCALL_LAUNCH_INVALID_LOCAL_SIZE", CL_INVALID_WORK_GROUP_SIZE},
    {texelcall_status(-4), "TEXELCALL_LAUNCH_INVALID_ARGUMENT", CL_INVALID_VALUE},
    {texelcall_status(-5), "TEXELCALL_LAUNCH_THREAD_FAILED", CL_OUT_OF_RESOURCES},
    {texelcall_status(-6), "TEXELCALL_LAUNCH_OUT_OF_MEMORY", CL_OUT_OF_RESOURCES},
    {texelcall_status(-7), "TEXELCALL_LAUNCH_INVALID_WORK_GROUP_SIZE", CL_INVALID_WORK_GROUP_SIZE},
    {texelcall_status(-8), "TEXELCALL_LAUNCH_DIVERGENT_BARRIER", CL_OUT_OF_RESOURCES},
    {texelcall_status(-9), "TEXELCALL_LAUNCH_INVALID_OPTIONS", CL_INVALID_VALUE},
};
// Ties the launcher's enumerators to the bare numbers cast in the table above, at compile time. It
// covers 0 to -5; the rows -6 to -9 are tied to their names at run time, through
// texelcall_status_name. Launcher success is 0, the same number as TEXELCALL_OK, so it has no row
// of its own in the launcher table.
static_assert(TEXELCALL_LAUNCH_OK == 0 && TEXELCALL_LAUNCH_INVALID_WORK_DIM == -1 &&
                  TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE == -2 && TEXELCALL_LAUNCH_INVALID_LOCAL_SIZE == -3 &&
                  TEXELCALL_LAUNCH_INVALID_ARGUMENT == -4 && TEXELCALL_LAUNCH_THREAD_FAILED == -5,
              "the launcher's codes keep their values");

// Runs both tables through the three status functions, collecting values and texts in sets to find
// duplicates. It then uses the table sizes to prove that no status is left out: distinct values
// that fill the whole range between two bounds must be all of that range, and the numbers just
// outside it must have no name.
TEST(Status, EveryStatusHasItsNameTextAndOpenClError) {
  std::set<std::string> texts;
  std::set<int> values;
  // The two tables are joined so that uniqueness is checked across them: a launcher text may not
  // repeat a helper text either.
  std::vector<StatusCase> all(std::begin(kStatuses), std::end(kStatuses));
  all.insert(all.end(), std::begin(kLaunchStatuses), std::end(kLaunchStatuses));
  for (const StatusCase& c : all) {
    SCOPED_TRACE(c.name);
    // insert reports false when the value is already there, so a number listed twice fails here.
    // The gap argument after the loop relies on this, because a duplicate would hide a missing
    // status.
    EXPECT_TRUE(values.insert(int(c.status)).second);
    ASSERT_NE(texelcall_status_name(c.status), nullptr);
    EXPECT_STREQ(texelcall_status_name(c.status), c.name);
    EXPECT_EQ(texelcall_status_cl_error(c.status), c.cl_error);
    const char* text = texelcall_status_string(c.status);
    // This has to be an ASSERT: the next lines build std::string from the pointer, which is
    // undefined for NULL, so the test must stop here first.
    ASSERT_NE(text, nullptr);
    // Rejects empty or token texts; six characters is the shortest that passes.
    EXPECT_GT(std::string(text).size(), 5u);
    EXPECT_TRUE(texts.insert(text).second) << "the same text twice: " << text;
  }
  // The helpers' statuses are numbered from 0 and the launcher's from -1
  // without gaps, so the tables are all of them.
  EXPECT_EQ(int(TEXELCALL_OK), 0);
  // First number past the helpers' statuses. With the 30 rows above, numbered 0 to 29, this is 30.
  const int after = int(sizeof kStatuses / sizeof kStatuses[0]);
  // First number below the launcher's statuses. Its 9 rows run from -1 to -9, so this is -1 - 9 =
  // -10.
  const int before = -1 - int(sizeof kLaunchStatuses / sizeof kLaunchStatuses[0]);
  // Both bounds are exclusive. Between -10 and 30 lie 39 integers, and the tables hold 39 rows, so
  // distinct values that all pass this check leave no gap.
  for (int v : values) EXPECT_TRUE(v > before && v < after) << v;
  // A status appended to the library as number 30 gets a name there and fails this line until a
  // row is added to kStatuses. The next line does the same for a launcher status -10.
  EXPECT_EQ(texelcall_status_name(after), nullptr) << "a status the table here misses";
  EXPECT_EQ(texelcall_status_name(before), nullptr) << "a launcher status the table here misses";
}

// A number outside the tables must get a fixed text and an error code, not NULL text or
// CL_SUCCESS, so a caller that passes on a corrupt status still reports a failure. The name is the
// one answer that is NULL, which lets callers tell unknown from known.
TEST(Status, ValuesThatAreNoStatusAreNotSuccess) {
  // Besides two plain misses, these are the ends of the int range. The smallest int has no
  // positive counterpart, so a lookup that turned negative codes into an index by negating them
  // would overflow on it; the value next to it negates to the largest int.
  for (int v : {-1000, 1000, 0x7FFFFFFF, int(0x80000000), int(0x80000001)}) {
    EXPECT_EQ(texelcall_status_name(v), nullptr);
    EXPECT_STREQ(texelcall_status_string(v), "unknown status");
    EXPECT_EQ(texelcall_status_cl_error(v), CL_INVALID_VALUE);
  }
}

}  // namespace

// ---- every status of every helper ------------------------------------------------
//
// One row per call: the helper, what is wrong with its arguments, the call,
// and the status it must give. The statuses each helper is documented to
// give are listed separately, and every one of them must turn up in the rows.

namespace {

// One row of the argument table. The call is kept as a std::function and made later by the test,
// so a row can hold a plain lambda as well as one from init_with that carries a captured change.
struct Call {
  // Must be spelled as a key of kHelperStatuses; the test stops at a row whose helper has no entry
  // there.
  const char* helper;
  // Used in the failure trace alone; it has no influence on the call or the expected status.
  const char* what;
  std::function<texelcall_status()> call;
  texelcall_status expected;
};

// Takes raw numbers and checks nothing, because many rows need samplers with values that OpenCL
// does not define, such as addressing 0x1135 or a normalised field of 2.
texelcall_sampler sampler_of(uint32_t addressing, uint32_t normalized, uint32_t filter) {
  return texelcall_sampler{addressing, normalized, filter};
}

// Valid in all three fields, so in a row that uses it the expected error has to come from another
// argument.
const texelcall_sampler kGoodSampler = sampler_of(CL_ADDRESS_CLAMP, 1, CL_FILTER_LINEAR);

// Target of the image_init calls, overwritten by one after another, so nothing may rely on its
// content between rows. The alignment matters: a descriptor 8 bytes off is expected to be refused
// with TEXELCALL_ERR_UNALIGNED_DESCRIPTOR, and a misaligned global would make other rows fail with
// that status.
alignas(16) ImageDescriptor g_image;
// 4096 bytes, while the 4 x 4 image of good_desc needs 4 * 4 * 16 = 256. The 16-byte alignment
// makes the plain address acceptable and g_pixels + 4 certainly unaligned for a 16-byte pixel.
alignas(16) unsigned char g_pixels[16 * 16 * 16];

// Gives a fresh description that texelcall_image_init accepts, so that a row can spoil one thing
// and know which status follows. An RGBA FLOAT pixel takes 16 bytes and a row 4 * 16 = 64, which
// explains the pitch rows: 48 is too small for a row, and 72 is large enough but not a multiple of
// 16.
texelcall_image_desc good_desc() {
  // The braces zero the fields not set below, among them the pitches and select_flags. Zero
  // pitches must be accepted, as the unchanged description is expected to give TEXELCALL_OK.
  texelcall_image_desc d{};
  d.channel_order = CL_RGBA;
  d.channel_type = CL_FLOAT;
  d.image_type = CL_MEM_OBJECT_IMAGE2D;
  d.width = 4;
  d.height = 4;
  d.data = g_pixels;
  return d;
}

// Builds an image_init row from a change to the good description. The change must take its
// parameter by reference, as the rows do through D; by value it would alter a copy and the call
// would succeed.
template <class F>
std::function<texelcall_status()> init_with(F change) {
  // Captured by copy because the returned function runs after init_with has returned, when a
  // reference to the parameter would dangle.
  return [change] {
    // Built anew at each call, so one row's change cannot leak into another.
    texelcall_image_desc d = good_desc();
    change(d);
    return texelcall_image_init(&g_image, &d);
  };
}

// Builds the rows without calling any helper; the test does that one by one. A row normally breaks
// a single argument, so its status does not depend on the order in which a helper checks them.
// Every status listed for a helper in kHelperStatuses needs a row here, or the final comparison of
// the test fails.
std::vector<Call> calls() {
  // The outputs are static for two reasons: lambdas without a capture may name them, and they
  // still exist when the calls are made, after this function has returned. The rows share them and
  // look at the status alone, so their content is never compared.
  static texelcall_symbol sym;
  static texelcall_format_caps caps;
  static uint32_t order, type, value;
  static int supported;
  static texelcall_callbacks cb;
  // The decode_sampler rows read by bits: 0x01 is normalised, 0x0E holds the addressing mode, 0x10
  // and 0x20 are the filters. So 0x22 is CLAMP_TO_EDGE with LINEAR; 0x1B has addressing 0x0A,
  // which is no mode; 0x03 has no filter and 0x33 has both; 0x16 is REPEAT with the normalised bit
  // clear; and 0x62 is the good 0x22 plus the undefined bit 0x40.
  static texelcall_sampler sampler;
  using D = texelcall_image_desc&;
  return {
      {"try_lookup_symbol", "known name", [] { return texelcall_try_lookup_symbol("trap_function", &sym); },
       TEXELCALL_OK},
      {"try_lookup_symbol", "NULL out", [] { return texelcall_try_lookup_symbol("trap_function", nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"try_lookup_symbol", "NULL name", [] { return texelcall_try_lookup_symbol(nullptr, &sym); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"try_lookup_symbol", "unknown name", [] { return texelcall_try_lookup_symbol("trap_functio", &sym); },
       TEXELCALL_ERR_UNKNOWN_NAME},
      {"try_lookup_symbol", "empty name", [] { return texelcall_try_lookup_symbol("", &sym); },
       TEXELCALL_ERR_UNKNOWN_NAME},

      {"try_symbol_at", "first", [] { return texelcall_try_symbol_at(0, &sym); }, TEXELCALL_OK},
      {"try_symbol_at", "last", [] { return texelcall_try_symbol_at(texelcall_symbol_count() - 1, &sym); },
       TEXELCALL_OK},
      {"try_symbol_at", "NULL out", [] { return texelcall_try_symbol_at(0, nullptr); }, TEXELCALL_ERR_NULL_ARGUMENT},
      {"try_symbol_at", "one past the end", [] { return texelcall_try_symbol_at(texelcall_symbol_count(), &sym); },
       TEXELCALL_ERR_INDEX_OUT_OF_RANGE},
      {"try_symbol_at", "SIZE_MAX", [] { return texelcall_try_symbol_at(SIZE_MAX, &sym); },
       TEXELCALL_ERR_INDEX_OUT_OF_RANGE},

      {"try_format_caps", "RGBA FLOAT", [] { return texelcall_try_format_caps(CL_RGBA, CL_FLOAT, &caps); },
       TEXELCALL_OK},
      {"try_format_caps", "NULL out", [] { return texelcall_try_format_caps(CL_RGBA, CL_FLOAT, nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"try_format_caps", "BGRA FLOAT", [] { return texelcall_try_format_caps(CL_BGRA, CL_FLOAT, &caps); },
       TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"try_format_caps", "order and type swapped", [] { return texelcall_try_format_caps(CL_FLOAT, CL_RGBA, &caps); },
       TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {"try_format_caps", "order one past ABGR",
       [] { return texelcall_try_format_caps(CL_ABGR + 1, CL_UNORM_INT8, &caps); },
       TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {"try_format_caps", "type one before SNORM_INT8",
       [] { return texelcall_try_format_caps(CL_RGBA, CL_SNORM_INT8 - 1, &caps); },
       TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {"try_format_caps", "type one past UNORM_INT_101010_2",
       [] { return texelcall_try_format_caps(CL_RGBA, CL_UNORM_INT_101010_2 + 1, &caps); },
       TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {"try_format_caps", "ABGR UNORM_INT_101010_2, real but not served",
       [] { return texelcall_try_format_caps(CL_ABGR, CL_UNORM_INT_101010_2, &caps); },
       TEXELCALL_ERR_UNSUPPORTED_FORMAT},

      {"try_format_at", "first", [] { return texelcall_try_format_at(0, &order, &type); }, TEXELCALL_OK},
      {"try_format_at", "NULL order", [] { return texelcall_try_format_at(0, nullptr, &type); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"try_format_at", "NULL type", [] { return texelcall_try_format_at(0, &order, nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"try_format_at", "one past the end",
       [] { return texelcall_try_format_at(texelcall_format_count(), &order, &type); },
       TEXELCALL_ERR_INDEX_OUT_OF_RANGE},

      {"image_support", "RGBA8 2D read",
       [] { return texelcall_image_support(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 1, &supported); },
       TEXELCALL_OK},
      {"image_support", "NULL out",
       [] { return texelcall_image_support(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 1, nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"image_support", "unknown format",
       [] { return texelcall_image_support(CL_ARGB, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 1, &supported); },
       TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"image_support", "order 0",
       [] { return texelcall_image_support(0, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 1, &supported); },
       TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {"image_support", "DEPTH 1D array",
       [] { return texelcall_image_support(CL_DEPTH, CL_FLOAT, CL_MEM_OBJECT_IMAGE1D_ARRAY, 1, &supported); },
       TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"image_support", "buffer",
       [] { return texelcall_image_support(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_BUFFER, 1, &supported); },
       TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE},
      {"image_support", "access 0",
       [] { return texelcall_image_support(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 0, &supported); },
       TEXELCALL_ERR_INVALID_ACCESS},
      {"image_support", "access 4",
       [] { return texelcall_image_support(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 4, &supported); },
       TEXELCALL_ERR_INVALID_ACCESS},
      {"image_support", "access 7",
       [] { return texelcall_image_support(CL_RGBA, CL_UNORM_INT8, CL_MEM_OBJECT_IMAGE2D, 7, &supported); },
       TEXELCALL_ERR_INVALID_ACCESS},

      {"try_select", "RGBA FLOAT 2D", [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 2, kGoodSampler, 0, &cb); },
       TEXELCALL_OK},
      {"try_select", "NULL out", [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 2, kGoodSampler, 0, nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"try_select", "all flag bits",
       [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 2, kGoodSampler, 0xFFFFFFFFu, &cb); },
       TEXELCALL_ERR_UNDEFINED_FLAGS},
      {"try_select", "unknown format",
       [] { return texelcall_try_select(CL_ARGB, CL_UNORM_INT8, 2, kGoodSampler, 0, &cb); },
       TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"try_select", "type 0x1234", [] { return texelcall_try_select(CL_RGBA, 0x1234, 2, kGoodSampler, 0, &cb); },
       TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {"try_select", "dimension 0", [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 0, kGoodSampler, 0, &cb); },
       TEXELCALL_ERR_INVALID_DIMENSION},
      {"try_select", "dimension 4", [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 4, kGoodSampler, 0, &cb); },
       TEXELCALL_ERR_INVALID_DIMENSION},
      {"try_select", "addressing 0x1135",
       [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 2, sampler_of(0x1135, 1, CL_FILTER_LINEAR), 0, &cb); },
       TEXELCALL_ERR_INVALID_ADDRESSING_MODE},
      {"try_select", "addressing as a sampler bit",
       [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 2, sampler_of(4, 1, CL_FILTER_LINEAR), 0, &cb); },
       TEXELCALL_ERR_INVALID_ADDRESSING_MODE},
      {"try_select", "normalised 2",
       [] {
         // The field must be exactly 0 or 1 and is not read as a truth value, so 2 is refused.
         // Addressing and filter are valid here, which leaves the 2 as the cause. The encoder's
         // row with 0xFF checks the same rule.
         return texelcall_try_select(CL_RGBA, CL_FLOAT, 2, sampler_of(CL_ADDRESS_CLAMP, 2, CL_FILTER_LINEAR), 0, &cb);
       },
       TEXELCALL_ERR_INVALID_NORMALIZED_COORDS},
      {"try_select", "filter 0x1142",
       [] { return texelcall_try_select(CL_RGBA, CL_FLOAT, 2, sampler_of(CL_ADDRESS_CLAMP, 1, 0x1142), 0, &cb); },
       TEXELCALL_ERR_INVALID_FILTER_MODE},

      {"decode_sampler", "CLAMP_TO_EDGE LINEAR", [] { return texelcall_decode_sampler(0x22, &sampler); }, TEXELCALL_OK},
      {"decode_sampler", "NULL out", [] { return texelcall_decode_sampler(0x22, nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"decode_sampler", "bit 0x40", [] { return texelcall_decode_sampler(0x62, &sampler); },
       TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS},
      {"decode_sampler", "addressing bits 0x0A", [] { return texelcall_decode_sampler(0x1B, &sampler); },
       TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS},
      {"decode_sampler", "no filter bit", [] { return texelcall_decode_sampler(0x03, &sampler); },
       TEXELCALL_ERR_SAMPLER_FILTER_BITS},
      {"decode_sampler", "both filter bits", [] { return texelcall_decode_sampler(0x33, &sampler); },
       TEXELCALL_ERR_SAMPLER_FILTER_BITS},
      {"decode_sampler", "REPEAT unnormalised", [] { return texelcall_decode_sampler(0x16, &sampler); },
       TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED},

      {"encode_sampler", "MIRRORED_REPEAT normalised",
       [] { return texelcall_encode_sampler(sampler_of(CL_ADDRESS_MIRRORED_REPEAT, 1, CL_FILTER_NEAREST), &value); },
       TEXELCALL_OK},
      {"encode_sampler", "NULL out", [] { return texelcall_encode_sampler(kGoodSampler, nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"encode_sampler", "addressing 0",
       [] { return texelcall_encode_sampler(sampler_of(0, 1, CL_FILTER_NEAREST), &value); },
       TEXELCALL_ERR_INVALID_ADDRESSING_MODE},
      {"encode_sampler", "normalised 0xFF",
       [] { return texelcall_encode_sampler(sampler_of(CL_ADDRESS_NONE, 0xFF, CL_FILTER_NEAREST), &value); },
       TEXELCALL_ERR_INVALID_NORMALIZED_COORDS},
      {"encode_sampler", "filter 0", [] { return texelcall_encode_sampler(sampler_of(CL_ADDRESS_NONE, 0, 0), &value); },
       TEXELCALL_ERR_INVALID_FILTER_MODE},
      {"encode_sampler", "REPEAT unnormalised",
       [] { return texelcall_encode_sampler(sampler_of(CL_ADDRESS_REPEAT, 0, CL_FILTER_LINEAR), &value); },
       TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED},

      {"parse_sampler", "clamp_to_edge,false,nearest",
       [] { return texelcall_parse_sampler("clamp_to_edge,false,nearest", &sampler, &value); }, TEXELCALL_OK},
      {"parse_sampler", "NULL text", [] { return texelcall_parse_sampler(nullptr, &sampler, &value); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"parse_sampler", "both outputs NULL", [] { return texelcall_parse_sampler("NONE,0,LINEAR", nullptr, nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"parse_sampler", "two fields", [] { return texelcall_parse_sampler("NONE,LINEAR", &sampler, &value); },
       TEXELCALL_ERR_SAMPLER_SYNTAX},
      {"parse_sampler", "four fields", [] { return texelcall_parse_sampler("NONE,0,LINEAR,", &sampler, &value); },
       TEXELCALL_ERR_SAMPLER_SYNTAX},
      {"parse_sampler", "addressing WRAP", [] { return texelcall_parse_sampler("WRAP,1,LINEAR", &sampler, &value); },
       TEXELCALL_ERR_INVALID_ADDRESSING_MODE},
      {"parse_sampler", "normalised yes", [] { return texelcall_parse_sampler("NONE,yes,LINEAR", &sampler, &value); },
       TEXELCALL_ERR_INVALID_NORMALIZED_COORDS},
      {"parse_sampler", "filter empty", [] { return texelcall_parse_sampler("NONE,1,", &sampler, &value); },
       TEXELCALL_ERR_INVALID_FILTER_MODE},
      {"parse_sampler", "REPEAT unnormalised",
       [] { return texelcall_parse_sampler("REPEAT,false,NEAREST", &sampler, &value); },
       TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED},

      {"parse_addressing_mode", "Mirrored_Repeat",
       [] { return texelcall_parse_addressing_mode("Mirrored_Repeat", &value); }, TEXELCALL_OK},
      {"parse_addressing_mode", "NULL out", [] { return texelcall_parse_addressing_mode("NONE", nullptr); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"parse_addressing_mode", "CLAMP_TO_EDGEX",
       [] { return texelcall_parse_addressing_mode("CLAMP_TO_EDGEX", &value); }, TEXELCALL_ERR_INVALID_ADDRESSING_MODE},
      {"parse_filter_mode", "linear", [] { return texelcall_parse_filter_mode("linear", &value); }, TEXELCALL_OK},
      {"parse_filter_mode", "NULL name", [] { return texelcall_parse_filter_mode(nullptr, &value); },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"parse_filter_mode", "BILINEAR", [] { return texelcall_parse_filter_mode("BILINEAR", &value); },
       TEXELCALL_ERR_INVALID_FILTER_MODE},

      {"image_init", "RGBA FLOAT 4 x 4", init_with([](D) {}), TEXELCALL_OK},
      {"image_init", "NULL image",
       [] {
         // A good description, so that the NULL image is the one thing wrong.
         texelcall_image_desc d = good_desc();
         return texelcall_image_init(nullptr, &d);
       },
       TEXELCALL_ERR_NULL_ARGUMENT},
      {"image_init", "NULL desc", [] { return texelcall_image_init(&g_image, nullptr); }, TEXELCALL_ERR_NULL_ARGUMENT},
      {"image_init", "descriptor at +8",
       [] {
         texelcall_image_desc d = good_desc();
         // The alignment makes buf + 8 miss a 16-byte boundary every time; without it the sum
         // could happen to be aligned. The 16 spare bytes keep a whole descriptor at +8 inside the
         // array.
         alignas(16) static unsigned char buf[sizeof(ImageDescriptor) + 16];
         // Only the address matters: the call is expected to refuse it, and nothing here reads the
         // bytes as a descriptor.
         return texelcall_image_init(reinterpret_cast<ImageDescriptor*>(buf + 8), &d);
       },
       TEXELCALL_ERR_UNALIGNED_DESCRIPTOR},
      {"image_init", "select flag 0x80000000", init_with([](D d) { d.select_flags = 0x80000000u; }),
       TEXELCALL_ERR_UNDEFINED_FLAGS},
      {"image_init", "image type 0x10F7", init_with([](D d) { d.image_type = 0x10F7; }),
       TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE},
      {"image_init", "unknown format", init_with([](D d) { d.channel_type = CL_UNORM_SHORT_565; }),
       TEXELCALL_ERR_UNSUPPORTED_FORMAT},
      {"image_init", "channel type 0", init_with([](D d) { d.channel_type = 0; }),
       TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {"image_init", "height 0", init_with([](D d) { d.height = 0; }), TEXELCALL_ERR_ZERO_SIZE},
      {"image_init", "width 2^31", init_with([](D d) { d.width = size_t(1) << 31; }), TEXELCALL_ERR_SIZE_OUT_OF_RANGE},
      {"image_init", "row pitch 48", init_with([](D d) { d.row_pitch = 48; }), TEXELCALL_ERR_ROW_PITCH_TOO_SMALL},
      {"image_init", "row pitch 72", init_with([](D d) { d.row_pitch = 72; }), TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE},
      {"image_init", "3D slice pitch one row short",
       init_with([](D d) { d.image_type = CL_MEM_OBJECT_IMAGE3D, d.depth = 2, d.slice_pitch = 192; }),
       TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL},
      {"image_init", "NULL data", init_with([](D d) { d.data = nullptr; }), TEXELCALL_ERR_NULL_DATA},
      {"image_init", "data at +4", init_with([](D d) { d.data = g_pixels + 4; }), TEXELCALL_ERR_UNALIGNED_DATA},
      {"image_init", "last pixel beyond 2^32", init_with([](D d) { d.width = d.height = 20000; }),
       TEXELCALL_ERR_IMAGE_TOO_LARGE},
  };
}

// What each helper may give.
const std::map<std::string, std::set<texelcall_status>> kHelperStatuses = {
    {"try_lookup_symbol", {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_UNKNOWN_NAME}},
    {"try_symbol_at", {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INDEX_OUT_OF_RANGE}},
    {"try_format_caps",
     {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_UNSUPPORTED_FORMAT,
      TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR}},
    {"try_format_at", {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INDEX_OUT_OF_RANGE}},
    {"image_support",
     {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_UNSUPPORTED_FORMAT,
      TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR, TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE, TEXELCALL_ERR_INVALID_ACCESS}},
    {"try_select",
     {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_UNDEFINED_FLAGS, TEXELCALL_ERR_UNSUPPORTED_FORMAT,
      TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR, TEXELCALL_ERR_INVALID_DIMENSION, TEXELCALL_ERR_INVALID_ADDRESSING_MODE,
      TEXELCALL_ERR_INVALID_NORMALIZED_COORDS, TEXELCALL_ERR_INVALID_FILTER_MODE}},
    {"decode_sampler",
     {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS,
      TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS, TEXELCALL_ERR_SAMPLER_FILTER_BITS,
      TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED}},
    {"encode_sampler",
     {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INVALID_ADDRESSING_MODE,
      TEXELCALL_ERR_INVALID_NORMALIZED_COORDS, TEXELCALL_ERR_INVALID_FILTER_MODE,
      TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED}},
    {"parse_sampler",
     {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_SAMPLER_SYNTAX, TEXELCALL_ERR_INVALID_ADDRESSING_MODE,
      TEXELCALL_ERR_INVALID_NORMALIZED_COORDS, TEXELCALL_ERR_INVALID_FILTER_MODE,
      TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED}},
    {"parse_addressing_mode", {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INVALID_ADDRESSING_MODE}},
    {"parse_filter_mode", {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INVALID_FILTER_MODE}},
    {"image_init",
     {TEXELCALL_OK, TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_UNALIGNED_DESCRIPTOR, TEXELCALL_ERR_UNDEFINED_FLAGS,
      TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE, TEXELCALL_ERR_UNSUPPORTED_FORMAT, TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR,
      TEXELCALL_ERR_ZERO_SIZE, TEXELCALL_ERR_SIZE_OUT_OF_RANGE, TEXELCALL_ERR_ROW_PITCH_TOO_SMALL,
      TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL, TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE, TEXELCALL_ERR_NULL_DATA,
      TEXELCALL_ERR_UNALIGNED_DATA, TEXELCALL_ERR_IMAGE_TOO_LARGE}},
};

// Checks the rows and the status lists against each other in both directions. Each call must give
// the status its row expects, that status must be in its helper's list, and at the end the
// statuses really returned must equal the list, so a listed status without a row fails too. To add
// a status to a helper, extend both the list and the rows.
TEST(HelperStatus, EveryStatusOfEveryHelper) {
  std::map<std::string, std::set<texelcall_status>> seen;
  for (const Call& c : calls()) {
    SCOPED_TRACE(std::string(c.helper) + ": " + c.what);
    // Stops the test on an unknown helper name, because at() in the next line would throw for it.
    ASSERT_TRUE(kHelperStatuses.count(c.helper));
    EXPECT_TRUE(kHelperStatuses.at(c.helper).count(c.expected)) << "a status the helper does not give";
    // Called once and kept, so the comparison, the message and the collected set all speak of the
    // same result.
    const texelcall_status got = c.call();
    EXPECT_EQ(got, c.expected) << texelcall_status_name(got);
    // Collects what was returned, not what was expected, so the sets compared below rest on the
    // library's behaviour.
    seen[c.helper].insert(got);
  }
  // The loop goes over the lists, not over seen, so a helper without any row is noticed:
  // operator[] makes an empty set for it, which differs from its list.
  for (const auto& [helper, statuses] : kHelperStatuses) EXPECT_EQ(seen[helper], statuses) << helper;
}

// The int forms agree with the status forms, and NULL gives 0 instead of a
// crash; texelcall_lookup keeps answering NULL for what it does not know.
TEST(HelperStatus, IntFormsRefuseNullWithZero) {
  // Left uninitialised because only the return values are checked, never what the calls write.
  texelcall_symbol sym;
  texelcall_format_caps caps;
  texelcall_callbacks cb;
  uint32_t o, t;
  EXPECT_EQ(texelcall_lookup_symbol("trap_function", nullptr), 0);
  EXPECT_EQ(texelcall_lookup_symbol(nullptr, &sym), 0);
  EXPECT_EQ(texelcall_lookup_symbol("trap_function", &sym), 1);
  EXPECT_EQ(texelcall_symbol_at(0, nullptr), 0);
  // The count is the first index past the end, so this is a failure that has nothing to do with
  // NULL; the int form answers 0 for both and does not say which it was.
  EXPECT_EQ(texelcall_symbol_at(texelcall_symbol_count(), &sym), 0);
  EXPECT_EQ(texelcall_symbol_at(0, &sym), 1);
  EXPECT_EQ(texelcall_format_caps_of(CL_RGBA, CL_FLOAT, nullptr), 0);
  EXPECT_EQ(texelcall_format_caps_of(CL_RGBA, CL_FLOAT, &caps), 1);
  // Both outputs are required: either one missing is enough for 0, and the call with both present
  // shows that index 0 itself is valid.
  EXPECT_EQ(texelcall_format_at(0, nullptr, nullptr), 0);
  EXPECT_EQ(texelcall_format_at(0, &o, nullptr), 0);
  EXPECT_EQ(texelcall_format_at(0, nullptr, &t), 0);
  EXPECT_EQ(texelcall_format_at(0, &o, &t), 1);
  EXPECT_EQ(texelcall_select(CL_RGBA, CL_FLOAT, 2, kGoodSampler, 0, nullptr), 0);
  EXPECT_EQ(texelcall_select(CL_RGBA, CL_FLOAT, 2, kGoodSampler, 0, &cb), 1);
  // This lookup returns a pointer, not a status or an int, so NULL is how it says no, alike for a
  // NULL, an empty and an unknown name.
  EXPECT_EQ(texelcall_lookup(nullptr), nullptr);
  EXPECT_EQ(texelcall_lookup(""), nullptr);
  EXPECT_EQ(texelcall_lookup("no_such_function"), nullptr);
  EXPECT_NE(texelcall_lookup("trap_function"), nullptr);
}

// Each undefined flag bit alone is refused, by the selection and by the
// initialiser, and never changes what a defined flag selects.
TEST(HelperStatus, EveryUndefinedFlagBitIsRefused) {
  // A sampler that the selection accepts, since the defined flag must give TEXELCALL_OK with it.
  // For the other bits the flag is then the only thing wrong.
  const texelcall_sampler none = sampler_of(CL_ADDRESS_NONE, 0, CL_FILTER_NEAREST);
  // The address that a refused selection must leave in the callbacks; they are compared with it
  // below.
  const void* trap = texelcall_lookup("trap_function");
  // Turns callback pointers into the pointer type of trap, so that EXPECT_EQ can compare and print
  // them.
  auto addr = [](texelcall_fn f) { return reinterpret_cast<const void*>(f); };
  for (int bit = 0; bit < 32; ++bit) {
    // The unsigned 1 matters for bit 31, which does not fit in a positive int.
    const uint32_t flag = 1u << bit;
    SCOPED_TRACE("flag " + std::to_string(flag));
    // One flag is known here. When the library defines another, this condition has to accept it
    // too, or the test will demand that the new flag be refused.
    const bool defined = flag == TEXELCALL_SELECT_ALLOW_NO_CLAMP;
    const texelcall_status want = defined ? TEXELCALL_OK : TEXELCALL_ERR_UNDEFINED_FLAGS;
    // Not initialised, so the trap addresses expected below have to be written by the calls; a
    // refusal that left the output alone would not meet them dependably.
    texelcall_callbacks cb;
    EXPECT_EQ(texelcall_try_select(CL_RGBA, CL_UNORM_INT8, 2, none, flag, &cb), want);
    EXPECT_EQ(texelcall_select(CL_RGBA, CL_UNORM_INT8, 2, none, flag, &cb), defined ? 1 : 0);
    if (!defined) {
      // Refusing is more than an error code: the four callbacks must point to trap_function and
      // the flags must be 0, so the output never holds a usable selection. Both calls above write
      // to the same cb, so this is its state after the int form.
      EXPECT_EQ(addr(cb.read), trap);
      EXPECT_EQ(addr(cb.write), trap);
      EXPECT_EQ(addr(cb.translate), trap);
      EXPECT_EQ(addr(cb.translate_corners), trap);
      EXPECT_EQ(cb.flags, 0u);
    }
    // The flag together with the defined one is refused as well.
    EXPECT_EQ(texelcall_try_select(CL_RGBA, CL_UNORM_INT8, 2, none, flag | TEXELCALL_SELECT_ALLOW_NO_CLAMP, &cb),
              want);
    // The same flag goes through the image initialiser, which must agree with the selection on
    // every bit. The description is otherwise good, so the defined flag gives TEXELCALL_OK here as
    // well.
    texelcall_image_desc d = good_desc();
    d.select_flags = flag;
    EXPECT_EQ(texelcall_image_init(&g_image, &d), want);
  }
}

// Every 32-bit sampler value whose low six bits are defined, and every value
// with one more bit: the decoder's answer follows the bits alone.
TEST(HelperStatus, EveryUndefinedSamplerBitIsRefused) {
  texelcall_sampler s;
  // The 64 low values include faulty ones, such as 0x03 without a filter. With one of the 26 upper
  // bits added, the undefined bit must win: 0x03 alone gives TEXELCALL_ERR_SAMPLER_FILTER_BITS,
  // but 0x43 gives TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS. So the decoder has to test the upper bits
  // before it looks at the fields. That makes 64 * 26 = 1664 refused values.
  for (uint32_t low = 0; low < 64; ++low) {
    // Whatever the low bits alone give, success or error; which one is right is left to the rows
    // of calls().
    const texelcall_status base = texelcall_decode_sampler(low, &s);
    for (int bit = 6; bit < 32; ++bit)
      EXPECT_EQ(texelcall_decode_sampler(low | 1u << bit, &s), TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS) << low;
    // The same value must decode as before after 26 refusals, so the decoder may not carry
    // anything over from one call to the next.
    EXPECT_EQ(texelcall_decode_sampler(low, &s), base);
  }
}

}  // namespace
