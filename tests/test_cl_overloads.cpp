// The link test of the image built-ins. This program links the kernels that
// overloads.cmake generates from clang-14's opencl-c.h for OpenCL C 1.2 and
// 2.0, one per image function declared there: it exists only if every one
// of them resolved against texelcall_cl_images. The test adds the other
// direction: the archive defines no image function beyond those.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> names(const std::string& args) {
  const std::string cmd = std::string(TEXELCALL_NM) + " " + args;
  FILE* p = popen(cmd.c_str(), "r");
  EXPECT_NE(p, nullptr) << cmd;
  std::set<std::string> out;
  if (!p) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string a, b, c;
    in >> a >> b >> c;
    // "U name" (undefined) or "address T name" (defined).
    if (a == "U") out.insert(b);
    else if (b == "T") out.insert(c);
  }
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

std::string demangled(const std::string& name) {
  const std::string cmd = "c++filt " + name;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return name;
  char line[1024] = {};
  const bool ok = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  std::string s = ok ? line : name;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

TEST(ClOverloads, TheArchiveDefinesExactlyTheImageFunctionsOfOpenclC) {
  std::string objects = TEXELCALL_OVERLOAD_OBJECTS;
  for (char& c : objects)
    if (c == ',') c = ' ';
  const std::set<std::string> needed = names("-u " + objects);
  const std::set<std::string> defined = names("--defined-only " TEXELCALL_CL_IMAGES_ARCHIVE);
  // opencl-c.h of clang 14: 150 image functions in 1.2, 228 in 2.0 (read_write
  // images), the 1.2 ones among them.
  EXPECT_EQ(needed.size(), 228u);
  for (const std::string& n : needed) EXPECT_EQ(defined.count(n), 1u) << "not defined: " << demangled(n);
  for (const std::string& n : defined) EXPECT_EQ(needed.count(n), 1u) << "not in opencl-c.h: " << demangled(n);
}

}  // namespace
