// The link test of the image built-ins. This program links the kernels that
// overloads.cmake generates from clang-14's opencl-c.h for OpenCL C 1.2 and
// 2.0, one per image function declared there: it exists only if every one
// of them resolved against texelcall_cl_images. The test adds the other
// direction: the archive defines no image function beyond those.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "nm.h"

namespace {

// nm's undefined ("U") and defined text ("T") names.
std::set<std::string> names(const std::string& options, const std::string& files) {
  int status = 0;
  std::set<std::string> out;
  for (const tc_test::NmSymbol& s : tc_test::nm_symbols(files, options, &status))
    if (s.type == 'U' || s.type == 'T') out.insert(s.name);
  EXPECT_EQ(status, 0) << "nm " << options << " " << files;
  return out;
}

std::string demangled(const std::string& name) {
  const std::vector<std::string> lines = tc_test::command_lines("c++filt " + name);
  return lines.empty() ? name : lines.front();
}

TEST(ClOverloads, TheArchiveDefinesExactlyTheImageFunctionsOfOpenclC) {
  std::string objects = TEXELCALL_OVERLOAD_OBJECTS;
  for (char& c : objects)
    if (c == ',') c = ' ';
  const std::set<std::string> needed = names("-u", objects);
  const std::set<std::string> defined = names("--defined-only", TEXELCALL_CL_IMAGES_ARCHIVE);
  // opencl-c.h of clang 14: 150 image functions in 1.2, 228 in 2.0 (read_write
  // images), the 1.2 ones among them.
  EXPECT_EQ(needed.size(), 228u);
  for (const std::string& n : needed) EXPECT_EQ(defined.count(n), 1u) << "not defined: " << demangled(n);
  for (const std::string& n : defined) EXPECT_EQ(needed.count(n), 1u) << "not in opencl-c.h: " << demangled(n);
}

}  // namespace
