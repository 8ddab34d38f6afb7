/*
 * Turns the command line into a Settings value and builds the help text from the same option
 * table. The parser looks each argument up by its row's name, fetches a value where the row has
 * one, and calls the row's apply function, which checks the value with the helpers above the table
 * and stores it. A value that is refused leaves through fail as a Failure with status 2, so no
 * partly filled Settings is returned. The order of the arguments matters: images record how many
 * formats came before them, buffers share one list, and a repeated single-valued option keeps its
 * last value.
 */
#include "options.h"

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "images.h"
#include "texelcall/sampler.h"
#include "texelcall/status.h"

namespace run {

// Does not return. The helpers below rely on that: they go on to use the parsed value after a fail
// call without an else.
void fail(const std::string& message, int status) { throw Failure{message, status}; }

// Reads the whole string as one unsigned number through strtoull with base 0, so "16", "0x10" and
// "020" all give 16. On failure *out is left as it was.
bool parse_u64(const std::string& s, uint64_t* out) {
  // strtoull itself would skip leading white space and accept a sign, turning "-1" into the
  // largest 64-bit value, so these are refused first, as is an empty string.
  if (s.empty() || s[0] == '-' || s[0] == '+' || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  // strtoull sets errno on overflow but does not clear it on success, so a stale value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  // Trailing text is refused too: for "12ab", end stops at the 'a'.
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

namespace {

// Both bounds are inclusive. The range text is written by hand at each call and has to be kept in
// step with lo and hi.
uint64_t number(const std::string& option, const std::string& v, uint64_t lo, uint64_t hi, const char* range) {
  uint64_t n;
  if (!parse_u64(v, &n)) fail(option + " '" + v + "' is not a number", 2);
  if (n < lo || n > hi) fail(option + " takes " + range, 2);
  return n;
}

// "W", "WxH" or "WxHxD", each at least 1.
std::vector<uint64_t> size(const std::string& option, const std::string& s) {
  // Holds one to three numbers on return, in the order written; missing dimensions are not filled
  // in here.
  std::vector<uint64_t> out;
  size_t start = 0;
  while (true) {
    // Every 'x' is a separator, so "64x32" gives 64 and 32, while a hexadecimal "0x10" splits into
    // "0" and "10" and is refused for its zero.
    const size_t x = s.find('x', start);
    uint64_t v;
    // The last test runs before the push, so a fourth number is refused. A trailing 'x' as in
    // "64x" leaves an empty piece, which parse_u64 refuses.
    if (!parse_u64(s.substr(start, x == std::string::npos ? std::string::npos : x - start), &v) || v == 0 ||
        out.size() == 3)
      fail(option + " '" + s + "' is not a size WxH[xD] of positive numbers", 2);
    out.push_back(v);
    if (x == std::string::npos) break;
    start = x + 1;
  }
  return out;
}

// MODE,NORMALISED,FILTER to the sampler value, through the runtime's
// parser, which refuses what OpenCL does not define.
uint64_t sampler(const std::string& option, const std::string& text) {
  uint32_t value = 0;
  const texelcall_status status = texelcall_parse_sampler(text.c_str(), nullptr, &value);
  if (status != TEXELCALL_OK) fail(option + " '" + text + "': " + texelcall_status_string(status), 2);
  return value;
}

// Accepts 1 byte up to and including 2^32 bytes.
BufferOption out_buffer(const std::string& option, const std::string& v) {
  // The last colon separates the size, so the path may hold colons itself: "a:b.bin:64" is the
  // path "a:b.bin" with 64 bytes.
  const size_t colon = v.rfind(':');
  BufferOption b;
  b.output = true;
  if (colon == std::string::npos || colon == 0 || !parse_u64(v.substr(colon + 1), &b.bytes) || b.bytes == 0 ||
      b.bytes > (uint64_t(1) << 32))
    fail(option + " '" + v + "' is not OUT.bin:BYTES", 2);
  b.path = v.substr(0, colon);
  return b;
}

// A served format's name; a refusal names the nearest.
std::string format(const std::string& option, const std::string& v) {
  Format f;
  if (!parse_format(v, &f))
    fail(option + ": unknown image format '" + v + "' (did you mean " + nearest_format(v) +
             "? texelcall-run --help lists the formats)",
         2);
  // Stores the name from the parsed format rather than the user's spelling, so later code sees one
  // form whatever case or separator was typed.
  return f.name;
}

// Compares exactly, case included, and returns only on a match, so callers can store the value
// straight after the call.
void one_of(const std::string& option, const std::string& v, std::initializer_list<const char*> values,
            const char* list) {
  for (const char* x : values)
    if (v == x) return;
  fail(option + " takes " + list, 2);
}

// clBuildProgram's options string: words split at white space, -D and -I
// with their value attached or following.
void build_options(const std::string& option, const std::string& text, texelcall::pipeline::BuildOptions* build) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    // With white space at the end of the text, at and end are both the text's size; the test keeps
    // an empty word from being added. Quotes have no special meaning, so a value cannot contain a
    // space.
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  for (size_t k = 0; k < words.size(); ++k) {
    const std::string& w = words[k];
    const std::string what = option + " '" + text + "': ";
    if (w == "-D" || w == "-I") {
      // The following word is taken as the value whatever it looks like, and ++k keeps the loop
      // from reading it again as an option.
      if (k + 1 == words.size()) fail(what + w + " needs a value", 2);
      (w == "-D" ? build->defines : build->include_dirs).push_back(words[++k]);
    } else if (w.rfind("-D", 0) == 0) {
      build->defines.push_back(w.substr(2));
    } else if (w.rfind("-I", 0) == 0) {
      build->include_dirs.push_back(w.substr(2));
    } else if (w.rfind("-cl-std=", 0) == 0) {
      // This case has to come before the general -cl- one, which would also match it and hand it
      // on unchecked. It sets the same field as --cl-std, so whichever comes later on the command
      // line wins.
      one_of(option, w.substr(8), {"CL1.1", "CL1.2", "CL2.0"}, "-cl-std=CL1.1, CL1.2 or CL2.0");
      build->cl_std = w.substr(8);
    } else if (w.rfind("-cl-", 0) == 0 || w == "-w" || w == "-Werror") {
      build->clang_options.push_back(w);
    } else {
      fail(what + "'" + w + "' is not an option of clBuildProgram that texelcall-run serves", 2);
    }
  }
}

using S = Settings;
using V = const std::string&;

// One row per option: its name, its value's form (nullptr: a flag), its
// help, and what it does. -D and -I also take their value attached
// (-DNAME=1).
const struct Option {
  const char* name;
  const char* value;
  const char* help;
  // Receives the option's name for use in messages, and an empty value for a flag. The rows'
  // lambdas must not capture anything, or they would not convert to this plain function pointer.
  void (*apply)(S& s, V option, V value);
} kOptions[] = {
    {"--kernel", "NAME", "the kernel to run (needed when the file defines several)",
     [](S& s, V, V v) { s.kernel_name = v; }},
    {"--input", "IN.png|IN.npy", "a read_only image from a PNG file or a NumPy array of its stored values (repeatable)",
     [](S& s, V, V v) {
       // The index is -1 while no --format has been seen, which format_of maps to the first one.
       // With --input a --format X --input b --format Y --input c, the indices are -1, 0 and 1,
       // giving X, X and Y.
       s.inputs.push_back(Input{v, 0, int(s.formats.size()) - 1});
     }},
    {"--test-picture", "N", "a read_only image of the built-in test picture, N x N, N from 8 to 4096 (repeatable)",
     [](S& s, V o, V v) {
       // The empty path is what marks the test picture, and the upper bound of 4096 keeps the side
       // within uint32_t.
       s.inputs.push_back(
           Input{"", uint32_t(number(o, v, 8, 4096, "a side from 8 to 4096")), int(s.formats.size()) - 1});
     }},
    {"--out", "OUT.png|OUT.npy",
     "a write_only image, written as PNG or as a NumPy array of its stored values (repeatable)",
     [](S& s, V, V v) {
       s.outs.push_back(Out{v, int(s.formats.size()) - 1});
     }},
    {"--arg", "VALUE", "a scalar or vector value, lanes separated by commas; one value fills every lane (repeatable)",
     [](S& s, V, V v) { s.args.push_back(v); }},
    {"--arg-file", "FILE", "a struct or union by value: the file's bytes in the kernel's layout (repeatable)",
     [](S& s, V, V v) { s.arg_files.push_back(v); }},
    {"--sampler", "MODE,NORMALISED,FILTER",
     "a sampler_t: MODE NONE, CLAMP_TO_EDGE, CLAMP, REPEAT, MIRRORED_REPEAT; NORMALISED true, false; FILTER "
     "NEAREST, LINEAR (repeatable)",
     [](S& s, V o, V v) { s.samplers.push_back(sampler(o, v)); }},
    {"--buffer", "IN.bin", "a __global or __constant buffer holding the file's bytes (repeatable)",
     [](S& s, V, V v) {
       // Input and output buffers go into the same vector, which keeps their relative order on the
       // command line for binding to the pointer parameters.
       s.buffers.push_back(BufferOption{v, false, 0});
     }},
    {"--out-buffer", "OUT.bin:BYTES", "a __global buffer of BYTES zero bytes, written to the file (repeatable)",
     [](S& s, V o, V v) { s.buffers.push_back(out_buffer(o, v)); }},
    {"--local-mem", "BYTES",
     "the next __local pointer parameter's memory, 1 to 65536 bytes per work-group (repeatable)",
     [](S& s, V o, V v) {
       s.local_mems.push_back(number(o, v, 1, texelcall::pipeline::kMaxLocalMemory, "1 to 65536 bytes"));
     }},
    {"--global", "WxH[xD]", "the NDRange (default: the first output image's size)",
     [](S& s, V o, V v) { s.global = size(o, v); }},
    {"--local", "WxH[xD]", "the work-group size (default: the launcher's choice)",
     [](S& s, V o, V v) { s.local = size(o, v); }},
    {"--threads", "N", "threads, 0 (default) every core, up to 1024",
     [](S& s, V o, V v) { s.threads = number(o, v, 0, 1024, "0 (every core) to 1024"); }},
    {"--repeat", "K", "run the kernel K times, 1 to 100000, timing each",
     [](S& s, V o, V v) { s.repeat = number(o, v, 1, 100000, "1 to 100000"); }},
    {"--link", "LIB.bc", "a bitcode library of your own, linked before the library's (repeatable)",
     [](S& s, V, V v) { s.build.link.push_back(v); }},
    {"--format", "FMT",
     "the format (ORDER_TYPE or ORDER,TYPE, any case) of every following --input, --test-picture and --out "
     "until the next --format, and of those before the first one (default RGBA_UNORM_INT8, RGBA_UNORM_INT16 for a "
     "16-bit PNG; outputs: the first input's; the formats are listed below)",
     [](S& s, V o, V v) { s.formats.push_back(format(o, v)); }},
    {"--out-format", "FMT", "every output image's format, whatever --format says",
     [](S& s, V o, V v) { s.out_format = format(o, v); }},
    {"--size", "WxH[xD]", "the output images' size (default: the first input's)",
     [](S& s, V o, V v) { s.size = size(o, v); }},
    {"--depth", "N", "slices or layers (1 to 2048) the pictures of 3D and array images are cut into, top to bottom",
     [](S& s, V o, V v) { s.depth = number(o, v, 1, 2048, "1 to 2048"); }},
    {"--png", "grey|grey-alpha|rgb|rgba", "the output PNGs' channels (default: from the channel order)",
     [](S& s, V o, V v) {
       one_of(o, v, {"grey", "grey-alpha", "rgb", "rgba"}, "grey, grey-alpha, rgb or rgba");
       s.png = v;
     }},
    {"--archives", nullptr, "call the archives' built-ins in the process instead of linking the bitcode modules",
     [](S& s, V, V) { s.archives = true; }},
    {"--no-specialise", nullptr, "keep the image descriptors' contents out of the optimised kernel",
     [](S& s, V, V) { s.specialise = false; }},
    {"--no-coarsen", nullptr, "one work-item per call of the work-item function (default: 16 along x where it can)",
     [](S& s, V, V) { s.coarsen = false; }},
    {"--no-vectorise", nullptr, "run coarsened work-items one after another, not in SIMD lanes",
     [](S& s, V, V) { s.vectorise = false; }},
    {"--emit-llvm", "OUT.ll", "write the optimised module", [](S& s, V, V v) { s.emit_llvm = v; }},
    {"--cl-std", "CL1.1|CL1.2|CL2.0", "the OpenCL C version (default CL2.0)",
     [](S& s, V o, V v) {
       one_of(o, v, {"CL1.1", "CL1.2", "CL2.0"}, "CL1.1, CL1.2 or CL2.0");
       s.build.cl_std = v;
     }},
    {"--build-options", "STR",
     "clBuildProgram's options, split at white space: -D, -I, -cl-std= and the -cl-... "
     "options of clang, -w, -Werror",
     [](S& s, V o, V v) { build_options(o, v, &s.build); }},
    {"-D", "NAME[=VALUE]", "a macro for the kernel (repeatable)", [](S& s, V, V v) { s.build.defines.push_back(v); }},
    {"-I", "DIR", "an include directory for the kernel (repeatable)",
     [](S& s, V, V v) { s.build.include_dirs.push_back(v); }},
    {"--quiet", nullptr, "print no timings", [](S& s, V, V) { s.quiet = true; }},
    {"--help", nullptr, "print this text", [](S& s, V, V) { s.help = true; }},
};

// `words` after `text` (whose last line is `column` wide), wrapped at 100
// columns, continuation lines indented by `indent`.
void append_wrapped(std::string* text, const std::string& words, size_t column, size_t indent) {
  for (size_t start = 0; start < words.size();) {
    const size_t end = std::min(words.find(' ', start), words.size());
    const std::string word = words.substr(start, end - start);
    // Breaks only when the line already holds a word, so a word too long for the line does not
    // leave an empty one before it. At column 95 a word of 4 letters still fits, ending at 100,
    // and one of 5 wraps.
    if (column > indent && column + 1 + word.size() > 100) {
      *text += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (column > indent || column > 0) {
      *text += " ";
      ++column;
    }
    *text += word;
    column += word.size();
    start = end + 1;
  }
  *text += "\n";
}

}  // namespace

std::string usage() {
  // The left part is brought to 27 columns and append_wrapped adds the space that makes 28. "
  // --kernel NAME" has 15 characters and is padded; a left part of 28 or more stays on its own
  // line and the help starts on the next.
  constexpr size_t kHelpColumn = 28;
  std::string text = "usage: texelcall-run KERNEL.cl [OPTION ...]\n\n";
  for (const Option& o : kOptions) {
    std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    if (left.size() + 1 > kHelpColumn)
      left += "\n" + std::string(kHelpColumn - 1, ' ');
    else
      left.resize(kHelpColumn - 1, ' ');
    text += left;
    append_wrapped(&text, o.help, kHelpColumn - 1, kHelpColumn);
  }
  text +=
      "\nParameters are bound in order: read_only images from --input / --test-picture, write_only\n"
      "images to --out, read_write images from the next --input and to the next --out, sampler_t\n"
      "from --sampler, scalars and vectors from --arg, structs and unions from --arg-file, __global\n"
      "and __constant pointers from --buffer and --out-buffer in the order given, __local pointers\n"
      "from --local-mem. Output PNGs hold the slices or layers of 3D and array images one below the\n"
      "other; .npy files hold the stored channel values, shape rows x width x channels or planes x\n"
      "rows x width x channels.\n\nImage formats:";
  // 14 is the width of "Image formats:", the last line of the text above, and has to change with
  // it.
  append_wrapped(&text, format_names(), 14, 2);
  return text;
}

Settings parse_command_line(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const Option* option = nullptr;
    std::string value;
    // An exact name is matched first; the second branch serves the short options with an attached
    // value, and its test of name[1] keeps "--" options from matching by prefix.
    for (const Option& o : kOptions) {
      if (a == o.name) {
        option = &o;
        if (o.value) {
          if (i + 1 >= argc) fail(a + " needs a value (texelcall-run --help lists the options)", 2);
          // The next argument is consumed as it stands, even with a leading dash, so "--arg -1"
          // passes "-1".
          value = argv[++i];
        }
      } else if (o.name[1] != '-' && o.value && a.size() > 2 && a.compare(0, 2, o.name) == 0) {
        option = &o, value = a.substr(2);  // -DNAME, -IDIR
      }
      if (option) break;
    }
    // -h has no row of its own and borrows the table's last one, so --help must remain the last
    // row.
    if (a == "-h") option = &kOptions[sizeof kOptions / sizeof kOptions[0] - 1];
    if (option) {
      option->apply(s, option->name, value);
      // Help ends the parsing at once: later arguments are not checked, though a mistake before it
      // has already been refused.
      if (s.help) return s;
    } else if (!a.empty() && a[0] == '-') {
      fail("unknown option '" + a + "' (texelcall-run --help lists the options)", 2);
    } else if (s.kernel_path.empty()) {
      s.kernel_path = a;
    } else {
      fail("more than one kernel file ('" + s.kernel_path + "', '" + a + "')", 2);
    }
  }
  // The kernel path may still be empty here; only a second one is refused.
  return s;
}

}  // namespace run
