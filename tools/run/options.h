// texelcall-run's command line: one table of options, from which both the
// parser and --help come.
#ifndef TEXELCALL_RUN_OPTIONS_H
#define TEXELCALL_RUN_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "texelcall/pipeline.h"

namespace run {

// A refusal: the one-line message texelcall-run prints and its exit status
// (2: the command line, 1: anything else).
struct Failure {
  std::string message;
  int status;
};
[[noreturn]] void fail(const std::string& message, int status = 1);

// --format is positional: an image takes the last --format before it, the
// first one when none comes before it (Settings::format_of).
struct Input {
  std::string path;   // empty: the test picture
  uint32_t side = 0;  // of the test picture
  int format = -1;    // the --format in effect, an index into Settings::formats
};

struct Out {
  std::string path;
  int format = -1;
};

struct BufferOption {
  std::string path;
  bool output = false;
  uint64_t bytes = 0;  // of an output buffer
};

struct Settings {
  std::string kernel_path, kernel_name, out_format, png;
  std::vector<std::string> formats;  // every --format, in order (served names)
  std::vector<Input> inputs;
  std::vector<Out> outs;
  std::vector<std::string> args, arg_files;
  std::vector<uint64_t> samplers;  // sampler values, checked by the runtime
  std::vector<BufferOption> buffers;
  std::vector<uint64_t> global, local, size;
  std::vector<uint64_t> local_mems;  // bytes of each __local pointer parameter, in order
  uint64_t depth = 1, threads = 0, repeat = 1;
  bool quiet = false, coarsen = true, vectorise = true, specialise = true, archives = false, help = false;
  std::string emit_llvm;
  texelcall::pipeline::BuildOptions build;  // -D, -I, --cl-std, --link, --build-options

  // The format an image with --format index `at` takes; empty: its default.
  std::string format_of(int at) const { return at >= 0 ? formats[size_t(at)] : formats.empty() ? "" : formats[0]; }
};

// Parses the command line; refuses what it cannot take (status 2).
Settings parse_command_line(int argc, char** argv);
// The --help text.
std::string usage();

// Helpers the binding of arguments shares with the parser.
bool parse_u64(const std::string& s, uint64_t* out);

}  // namespace run

#endif
