// The completeness check of the OpenCL C built-ins: every function that
// clang-14's opencl-c.h declares for OpenCL C 1.2 and 2.0 (the lists that
// tests/kernels/declarations.cmake writes: a line holds the header's mangled
// name, the one a kernel's call gets and the declaration) is defined by
// texelcall_cl_builtins, texelcall_cl_images or texelcall_launch under both
// names, or excluded by a line of src/cl_builtins/not_provided.txt; no line
// of that file is stale, and the archives define no mangled name that the
// header and the kernels' calls do not give.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nm.h"

namespace {

struct Declaration {
  std::string mangled;
  std::string kernel;  // the name a kernel's call gets; "-": a kernel compile does not declare it
  std::string name;
  std::string text;                // as the header writes it
  std::vector<std::string> words;  // of the result and the parameters
};

// Identifier-like words of a declaration, the function's name left out.
std::vector<std::string> words_of(const std::string& text, const std::string& name) {
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty() && word != name) out.push_back(word);
    word.clear();
  };
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
      word += c;
    else
      flush();
  }
  flush();
  return out;
}

Declaration parse_declaration(const std::string& line) {
  Declaration d;
  const size_t space = line.find(' ');
  const size_t second = line.find(' ', space + 1);
  d.mangled = line.substr(0, space);
  d.kernel = line.substr(space + 1, second - space - 1);
  d.text = line.substr(second + 1);
  const size_t open = d.text.find('(');
  const size_t start = d.text.rfind(' ', open) + 1;
  d.name = d.text.substr(start, open - start);
  d.words = words_of(d.text, d.name);
  return d;
}

std::vector<Declaration> read_declarations(const char* path) {
  std::vector<Declaration> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(parse_declaration(line));
  return out;
}

bool glob(const std::string& pattern, const std::string& s) { return fnmatch(pattern.c_str(), s.c_str(), 0) == 0; }

// A word without the vector width that may end it (half16 -> half).
std::string without_width(const std::string& word) {
  for (const char* width : {"16", "2", "3", "4", "8"}) {
    const std::string w = width;
    if (word.size() > w.size() && word.compare(word.size() - w.size(), w.size(), w) == 0 &&
        !std::isdigit(static_cast<unsigned char>(word[word.size() - w.size() - 1])))
      return word.substr(0, word.size() - w.size());
  }
  return word;
}

// One line of the exclusion file: NAMES[:WORD] and the reason.
struct Exclusion {
  std::string pattern;
  std::vector<std::string> names;  // globs, any of which the name matches
  std::string word;                // empty: every declaration of the names
  std::string reason;

  bool matches(const Declaration& d) const {
    bool named = false;
    for (const std::string& n : names) named = named || glob(n, d.name);
    if (!named) return false;
    if (word.empty()) return true;
    for (const std::string& w : d.words)
      if (glob(word, w) || glob(word, without_width(w))) return true;
    return false;
  }
};

Exclusion parse_exclusion(const std::string& pattern, const std::string& reason) {
  Exclusion e{pattern, {}, "", reason};
  std::string names = pattern;
  const size_t colon = pattern.find(':');
  if (colon != std::string::npos) {
    names = pattern.substr(0, colon);
    e.word = pattern.substr(colon + 1);
  }
  std::stringstream alternatives(names);
  std::string n;
  while (std::getline(alternatives, n, '|')) e.names.push_back(n);
  return e;
}

std::string read_file(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Exclusion> read_exclusions() {
  std::vector<Exclusion> out;
  std::stringstream in(read_file(TEXELCALL_NOT_PROVIDED));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string pattern, reason;
    fields >> pattern;
    std::getline(fields >> std::ws, reason);
    EXPECT_FALSE(reason.empty()) << "no reason given for " << pattern;
    out.push_back(parse_exclusion(pattern, reason));
  }
  return out;
}

std::set<std::string> defined_names() {
  int status = 0;
  std::set<std::string> out;
  for (const tc_test::NmSymbol& s : tc_test::nm_symbols(TEXELCALL_CL_ARCHIVES, "-g --defined-only", &status))
    if (s.type == 'T' || s.type == 'W') out.insert(s.name);
  EXPECT_EQ(status, 0) << "nm " << TEXELCALL_CL_ARCHIVES;
  return out;
}

struct Header {
  const char* version;
  std::vector<Declaration> declarations;
};

class ClComplete : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    headers_ = new std::vector<Header>{{"OpenCL C 1.2", read_declarations(TEXELCALL_DECLARATIONS_CL12)},
                                       {"OpenCL C 2.0", read_declarations(TEXELCALL_DECLARATIONS_CL20)}};
    defined_ = new std::set<std::string>(defined_names());
  }
  static void TearDownTestSuite() {
    delete headers_;
    delete defined_;
  }
  static std::vector<Header>* headers_;
  static std::set<std::string>* defined_;
};
std::vector<Header>* ClComplete::headers_ = nullptr;
std::set<std::string>* ClComplete::defined_ = nullptr;

TEST(ClCompleteMatcher, NamesWordsAndWidths) {
  const Declaration fract =
      parse_declaration("_Z5fractDv2_DhPU8CLglobalS_ - half2 fract(half2 x, __global half2 *iptr)");
  const Declaration half_cos = parse_declaration("_Z8half_cosf _Z8half_cosf float half_cos(float x)");
  const Declaration lod = parse_declaration(
      "_Z11read_imagef14ocl_image1d_ro11ocl_samplerff - float4 read_imagef(__read_only image1d_t image, "
      "sampler_t sampler, float coord, float lod)");
  const Declaration convert = parse_declaration("_Z11convert_intDh _Z11convert_intDh int convert_int(half)");
  EXPECT_EQ(fract.name, "fract");
  EXPECT_EQ(fract.kernel, "-");
  EXPECT_EQ(convert.name, "convert_int");
  EXPECT_EQ(half_cos.kernel, "_Z8half_cosf");
  EXPECT_EQ(half_cos.text, "float half_cos(float x)");
  // The function's name is no word (half_cos has none); float4 holds float.
  struct Case {
    const char* pattern;
    const Declaration& declaration;
    bool matches;
  };
  const Case cases[] = {
      {"fract", fract, true},           {"fr*", fract, true},       {"sin|fract", fract, true},
      {"sin|cos", fract, false},        {"*:half", fract, true},    {"*:half", half_cos, false},
      {"*:half", convert, true},        {"half_*", half_cos, true}, {"*:__global", fract, true},
      {"*:__local", fract, false},      {"*:lod", lod, true},       {"*:lo", lod, false},
      {"read_image*:float", lod, true}, {"*:image1d_t", lod, true}, {"*:image1d", lod, false},
      {"fract:float", fract, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_exclusion(c.pattern, "why").matches(c.declaration), c.matches)
        << c.pattern << " on " << c.declaration.text;
}

TEST_F(ClComplete, EveryDeclarationIsDefinedOrNotProvided) {
  const std::vector<Exclusion> exclusions = read_exclusions();
  for (const Header& h : *headers_) {
    // opencl-c.h of clang 14: 12024 functions in 1.2, 12008 in 2.0.
    EXPECT_GT(h.declarations.size(), 12000u) << h.version;
    size_t defined = 0, missing = 0, called = 0;
    for (const Declaration& d : h.declarations) {
      called += d.kernel != "-";
      if (defined_->count(d.mangled) && (d.kernel == "-" || defined_->count(d.kernel))) {
        ++defined;
        continue;
      }
      bool excluded = false;
      for (const Exclusion& e : exclusions) excluded = excluded || e.matches(d);
      if (!excluded && ++missing <= 50)
        ADD_FAILURE() << h.version << ": not defined: " << d.text << " (" << d.mangled << ", called as " << d.kernel
                      << ")";
    }
    EXPECT_EQ(missing, 0u) << h.version;
    EXPECT_GT(defined, 7000u) << h.version;
    // A kernel compile resolves all but the vendor, sub-group, mipmapped and a
    // few half forms (declarations.cmake).
    EXPECT_GT(called, 11000u) << h.version;
  }
}

TEST_F(ClComplete, EveryNotProvidedLineExcludesOnlyMissingFunctions) {
  const std::vector<Exclusion> exclusions = read_exclusions();
  EXPECT_GT(exclusions.size(), 10u);
  for (const Exclusion& e : exclusions) {
    size_t matched = 0;
    for (const Header& h : *headers_)
      for (const Declaration& d : h.declarations) {
        if (!e.matches(d)) continue;
        ++matched;
        EXPECT_EQ(defined_->count(d.mangled), 0u)
            << "'" << e.pattern << "' excludes " << d.text << ", which is defined (" << h.version << ")";
      }
    EXPECT_GT(matched, 0u) << "'" << e.pattern << "' excludes nothing that opencl-c.h declares";
  }
}

TEST_F(ClComplete, TheArchivesDefineOnlyDeclaredBuiltins) {
  std::set<std::string> declared;
  for (const Header& h : *headers_)
    for (const Declaration& d : h.declarations) {
      declared.insert(d.mangled);
      declared.insert(d.kernel);
    }
  size_t mangled = 0;
  for (const std::string& n : *defined_) {
    // Built-ins are global functions (_Z<length><name>): the library's own C
    // names and C++ instantiations (the launcher's std::vector) are not.
    if (n.size() < 3 || n.compare(0, 2, "_Z") != 0 || !std::isdigit(static_cast<unsigned char>(n[2]))) continue;
    ++mangled;
    EXPECT_EQ(declared.count(n), 1u) << "defined, but neither declared by opencl-c.h nor called so by a kernel: " << n;
  }
  EXPECT_GT(mangled, 7000u);
}

TEST(ClCompleteReadme, QuotesTheNotProvidedList) {
  const std::string list = read_file(TEXELCALL_NOT_PROVIDED);
  ASSERT_FALSE(list.empty());
  EXPECT_NE(read_file(TEXELCALL_README).find("```text\n" + list + "```\n"), std::string::npos)
      << "README.md does not quote " << TEXELCALL_NOT_PROVIDED << " as it is";
}

}  // namespace
