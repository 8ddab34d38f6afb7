// Status codes: every status has its own text and name, and the OpenCL
// error of each is the one OpenCL's header gives for that kind of fault.
#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "texelcall/runtime.h"

namespace {

struct StatusCase {
  texelcall_status status;
  const char* name;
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
};

TEST(Status, EveryStatusHasItsNameTextAndOpenClError) {
  std::set<std::string> texts;
  std::set<int> values;
  for (const StatusCase& c : kStatuses) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(values.insert(int(c.status)).second);
    ASSERT_NE(texelcall_status_name(c.status), nullptr);
    EXPECT_STREQ(texelcall_status_name(c.status), c.name);
    EXPECT_EQ(texelcall_status_cl_error(c.status), c.cl_error);
    const char* text = texelcall_status_string(c.status);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::string(text).size(), 5u);
    EXPECT_TRUE(texts.insert(text).second) << "the same text twice: " << text;
  }
  // The statuses are numbered from 0 without gaps, so the table is all of them.
  EXPECT_EQ(int(TEXELCALL_OK), 0);
  const int after = int(sizeof kStatuses / sizeof kStatuses[0]);
  for (int v : values) EXPECT_LT(v, after);
  EXPECT_EQ(texelcall_status_name(after), nullptr) << "a status the table here misses";
}

TEST(Status, ValuesThatAreNoStatusAreNotSuccess) {
  for (int v : {-1, 1000, 0x7FFFFFFF, int(0x80000000)}) {
    EXPECT_EQ(texelcall_status_name(v), nullptr);
    EXPECT_STREQ(texelcall_status_string(v), "unknown status");
    EXPECT_EQ(texelcall_status_cl_error(v), CL_INVALID_VALUE);
  }
}

}  // namespace
