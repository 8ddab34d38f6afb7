// texelcall-run: runs an OpenCL C kernel on PNG images on the CPU. clang-14
// compiles the kernel, the bitcode modules of the image built-ins and the
// leaf library are linked in so that image accesses inline, and the launcher
// runs the NDRange on every core. The kernel's parameters are bound in order
// from its argument metadata: read-only images from --input, write-only
// images to --out, samplers from --sampler, scalars and vectors from --arg,
// __global and __constant buffers from --buffer / --out-buffer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../demo/output_file.h"
#include "images.h"
#include "kernel.h"
#include "llvm/ADT/APFloat.h"
#include "texelcall/launch.h"
#include "texelcall/runtime.h"

namespace {

const char kUsage[] =
    "usage: texelcall-run KERNEL.cl [--kernel NAME] [--input IN.png ...] [--test-picture N ...] [--out OUT.png ...]\n"
    "         [--arg VALUE ...] [--sampler MODE,NORMALISED,FILTER ...] [--buffer IN.bin ...]\n"
    "         [--out-buffer OUT.bin:BYTES ...] [--global WxH[xD]] [--local WxH[xD]] [--threads N] [--repeat K]\n"
    "         [--link LIB.bc ...] [--format FMT] [--out-format FMT] [--size WxH[xD]] [--depth N]\n"
    "         [--png grey|grey-alpha|rgb|rgba] [--archives] [--no-specialise] [--emit-llvm OUT.ll]\n"
    "         [--cl-std CL1.2|CL2.0] [-D NAME[=VALUE]] [-I DIR] [--no-coarsen] [--quiet]\n"
    "\n"
    "Parameters are bound in order: read_only images from --input / --test-picture (the built-in\n"
    "test picture, N x N), write_only images to --out, sampler_t from --sampler (MODE: NONE,\n"
    "CLAMP_TO_EDGE, CLAMP, REPEAT, MIRRORED_REPEAT; NORMALISED: true, false; FILTER: NEAREST,\n"
    "LINEAR), scalars and vectors from --arg (lanes separated by commas), __global and __constant\n"
    "pointers from --buffer and --out-buffer in the order given. Input pictures of 3D and 2D array\n"
    "images are cut into --depth slices or layers, top to bottom; output PNGs hold them the same\n"
    "way. The NDRange defaults to the size of the first output image. --archives calls the\n"
    "built-ins of the archives instead of linking the bitcode modules; --no-specialise keeps the\n"
    "arguments and image descriptors out of the optimised kernel. A kernel that asks for no\n"
    "work-item value but its global id and size runs 16 work-items along x per call of the\n"
    "launcher's work-item function (--no-coarsen: one).\n";

struct Failure {
  std::string message;
  int status;
};

[[noreturn]] void fail(const std::string& message, int status = 1) { throw Failure{message, status}; }

bool parse_u64(const std::string& s, uint64_t* out) {
  if (s.empty() || s[0] == '-' || s[0] == '+' || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

// "W", "WxH" or "WxHxD", each at least 1.
std::vector<uint64_t> parse_size(const std::string& option, const std::string& s) {
  std::vector<uint64_t> out;
  size_t start = 0;
  while (true) {
    const size_t x = s.find('x', start);
    uint64_t v;
    if (!parse_u64(s.substr(start, x == std::string::npos ? std::string::npos : x - start), &v) || v == 0 ||
        out.size() == 3)
      fail(option + " '" + s + "' is not a size WxH[xD] of positive numbers", 2);
    out.push_back(v);
    if (x == std::string::npos) break;
    start = x + 1;
  }
  return out;
}

// The bytes of one --arg value for a scalar or vector parameter.
std::vector<unsigned char> parse_value(const run::Param& p, const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string what = "--arg '" + text + "' for parameter '" + p.name + "' (" + p.type + ")";
  if (parts.size() == 1 && p.lanes > 1) parts.resize(size_t(p.lanes), parts[0]);  // one value for every lane
  if (int(parts.size()) != p.lanes) fail(what + " needs " + std::to_string(p.lanes) + " comma-separated values");
  const size_t bytes = size_t(p.element_bits / 8);
  std::vector<unsigned char> out(bytes * size_t(p.lanes == 3 ? 4 : p.lanes), 0);
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& s = parts[k];
    uint64_t raw = 0;
    errno = 0;
    char* end = nullptr;
    if (p.is_float) {
      const double d = std::strtod(s.c_str(), &end);
      if (s.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(s[0]))) fail(what + " is not a number");
      if (p.element_bits == 64) {
        std::memcpy(&raw, &d, 8);
      } else {
        llvm::APFloat f(d);
        bool lost = false;
        f.convert(p.element_bits == 32 ? llvm::APFloat::IEEEsingle() : llvm::APFloat::IEEEhalf(),
                  llvm::APFloat::rmNearestTiesToEven, &lost);
        raw = f.bitcastToAPInt().getZExtValue();
      }
    } else if (p.is_signed) {
      const long long v = std::strtoll(s.c_str(), &end, 0);
      const long long lo = p.element_bits == 64 ? INT64_MIN : -(1LL << (p.element_bits - 1));
      const long long hi = p.element_bits == 64 ? INT64_MAX : (1LL << (p.element_bits - 1)) - 1;
      if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi || std::isspace(static_cast<unsigned char>(s[0])))
        fail(what + " is not a " + std::to_string(p.element_bits) + "-bit signed integer");
      raw = uint64_t(v);
    } else {
      uint64_t v;
      if (!parse_u64(s, &v) || (p.element_bits < 64 && v >> p.element_bits))
        fail(what + " is not a " + std::to_string(p.element_bits) + "-bit unsigned integer");
      raw = v;
    }
    std::memcpy(&out[k * bytes], &raw, bytes);
  }
  return out;
}

uint64_t parse_sampler(const std::string& text) {
  const std::string what = "--sampler '" + text + "' is not MODE,NORMALISED,FILTER";
  const size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
  if (b == std::string::npos) fail(what, 2);
  const std::string mode = text.substr(0, a), norm = text.substr(a + 1, b - a - 1), filter = text.substr(b + 1);
  static const char* kModes[] = {"NONE", "CLAMP_TO_EDGE", "CLAMP", "REPEAT", "MIRRORED_REPEAT"};
  uint64_t v = 0;
  bool known = false;
  for (int i = 0; i < 5; ++i)
    if (mode == kModes[i]) v = uint64_t(i) * 2, known = true;
  if (!known) fail(what + " (unknown addressing mode '" + mode + "')", 2);
  if (norm == "true" || norm == "1")
    v |= 1;
  else if (norm != "false" && norm != "0")
    fail(what + " (NORMALISED is true or false)", 2);
  if (filter == "NEAREST")
    v |= 0x10;
  else if (filter == "LINEAR")
    v |= 0x20;
  else
    fail(what + " (FILTER is NEAREST or LINEAR)", 2);
  return v;
}

std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open '" + path + "': " + std::strerror(errno));
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail("cannot read '" + path + "'");
  return bytes;
}

// An output file: a temporary file beside it, made before the kernel runs,
// renamed over it once written; removed if the run fails. An existing
// output that is no regular file (/dev/null, a pipe) is written in place:
// renaming over it would replace the device.
struct Output {
  demo::OutputFile file;
  explicit Output(const std::string& p) {
    std::string error;
    if (!file.open(p, &error)) fail(error);
  }
  const std::string& target() const { return file.target(); }
  void commit() {
    std::string error;
    if (!file.commit(&error)) fail(error);
  }
};

struct Buffer {
  std::string path;
  bool output = false;
  uint64_t bytes = 0;
  std::vector<unsigned char> storage;
  unsigned char* data = nullptr;
  std::unique_ptr<Output> out;
};

struct Input {
  std::string path;   // empty: the test picture
  uint32_t side = 0;  // of the test picture
};

std::string count_text(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int run_main(int argc, char** argv) {
  std::string kernel_path, kernel_name, format_name = "RGBA_UNORM_INT8", out_format_name, png_channels;
  std::vector<Input> inputs;
  std::vector<std::string> outs, args, samplers;
  std::vector<Buffer> buffers;
  std::vector<uint64_t> global, local, out_size;
  uint64_t depth = 1, threads = 0, repeat = 1;
  bool quiet = false, coarsen = true;
  run::CompileOptions options;
  options.clang = TEXELCALL_RUN_CLANG;
  options.arch = TEXELCALL_RUN_ARCH;
  // The built-ins, then the leaf functions they reach, then the routines
  // those call.
  for (const char* m : {"texelcall_cl_images.bc", "texelcall_cl_builtins.bc", "texelcall.bc", "texelcall_vmath.bc"})
    options.library.push_back(std::string(TEXELCALL_RUN_BITCODE_DIR) + "/" + m);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail(a + " needs a value (texelcall-run --help lists the options)", 2);
      return argv[++i];
    };
    auto number = [&]() {
      const std::string v = value();
      uint64_t n;
      if (!parse_u64(v, &n)) fail(a + " '" + v + "' is not a number", 2);
      return n;
    };
    if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else if (a == "--kernel") {
      kernel_name = value();
    } else if (a == "--input") {
      inputs.push_back(Input{value(), 0});
    } else if (a == "--test-picture") {
      const uint64_t n = number();
      if (n < 8 || n > 4096) fail("--test-picture takes a side from 8 to 4096", 2);
      inputs.push_back(Input{"", uint32_t(n)});
    } else if (a == "--out") {
      outs.push_back(value());
    } else if (a == "--arg") {
      args.push_back(value());
    } else if (a == "--sampler") {
      samplers.push_back(value());
    } else if (a == "--buffer") {
      Buffer b;
      b.path = value();
      buffers.push_back(std::move(b));
    } else if (a == "--out-buffer") {
      const std::string v = value();
      const size_t colon = v.rfind(':');
      Buffer b;
      b.output = true;
      if (colon == std::string::npos || colon == 0 || !parse_u64(v.substr(colon + 1), &b.bytes) || b.bytes == 0 ||
          b.bytes > (uint64_t(1) << 32))
        fail("--out-buffer '" + v + "' is not OUT.bin:BYTES", 2);
      b.path = v.substr(0, colon);
      buffers.push_back(std::move(b));
    } else if (a == "--global") {
      global = parse_size(a, value());
    } else if (a == "--local") {
      local = parse_size(a, value());
    } else if (a == "--size") {
      out_size = parse_size(a, value());
    } else if (a == "--depth") {
      depth = number();
      if (depth == 0 || depth > 2048) fail("--depth takes 1 to 2048", 2);
    } else if (a == "--threads") {
      threads = number();
      if (threads > 1024) fail("--threads takes 0 (every core) to 1024", 2);
    } else if (a == "--repeat") {
      repeat = number();
      if (repeat == 0 || repeat > 100000) fail("--repeat takes 1 to 100000", 2);
    } else if (a == "--link") {
      options.link.push_back(value());
    } else if (a == "--format") {
      format_name = value();
    } else if (a == "--out-format") {
      out_format_name = value();
    } else if (a == "--png") {
      png_channels = value();
      if (png_channels != "grey" && png_channels != "grey-alpha" && png_channels != "rgb" && png_channels != "rgba")
        fail("--png takes grey, grey-alpha, rgb or rgba", 2);
    } else if (a == "--archives") {
      options.library.clear();
    } else if (a == "--no-specialise") {
      options.specialise = false;
    } else if (a == "--emit-llvm") {
      options.emit_llvm = value();
    } else if (a == "--cl-std") {
      options.cl_std = value();
      if (options.cl_std != "CL1.2" && options.cl_std != "CL2.0" && options.cl_std != "CL1.1")
        fail("--cl-std takes CL1.1, CL1.2 or CL2.0", 2);
    } else if (a == "-D") {
      options.defines.push_back(value());
    } else if (a.rfind("-D", 0) == 0 && a.size() > 2) {
      options.defines.push_back(a.substr(2));
    } else if (a == "-I") {
      options.include_dirs.push_back(value());
    } else if (a == "--no-coarsen") {
      coarsen = false;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (!a.empty() && a[0] == '-') {
      fail("unknown option '" + a + "' (texelcall-run --help lists the options)", 2);
    } else if (kernel_path.empty()) {
      kernel_path = a;
    } else {
      fail("more than one kernel file ('" + kernel_path + "', '" + a + "')", 2);
    }
  }
  if (kernel_path.empty()) fail("no kernel file given (texelcall-run --help lists the options)", 2);
  run::Format format, out_format;
  if (!run::parse_format(format_name, &format))
    fail("unknown image format '" + format_name + "' (formats: " + run::format_names() + ")", 2);
  if (!out_format_name.empty() && !run::parse_format(out_format_name, &out_format))
    fail("unknown image format '" + out_format_name + "' (formats: " + run::format_names() + ")", 2);

  {
    std::ifstream probe(kernel_path);
    struct stat st;
    if (!probe || (stat(kernel_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
      fail("cannot read kernel file '" + kernel_path + "': " + (probe ? "it is a directory" : std::strerror(errno)));
  }
  for (const std::string& l : options.link)
    if (access(l.c_str(), R_OK) != 0) fail("cannot read library '" + l + "': " + std::strerror(errno));

  // Inputs are read before anything is compiled: a bad picture stops here.
  std::vector<run::Picture> pictures;
  for (const Input& in : inputs) {
    if (in.path.empty()) {
      pictures.push_back(run::test_picture(in.side));
      continue;
    }
    run::Picture p;
    std::string error;
    if (!run::read_png(in.path, &p, &error)) fail(error);
    pictures.push_back(std::move(p));
  }

  run::Kernel kernel;
  std::string error;
  if (!kernel.compile(kernel_path, kernel_name, options, &error)) fail(error);
  const std::vector<run::Param>& params = kernel.params();
  const std::string kname = "kernel '" + kernel.name() + "'";

  // Counts per kind, so that a wrong number of values is named before any is used.
  size_t n_in = 0, n_out = 0, n_args = 0, n_samplers = 0, n_buffers = 0;
  for (const run::Param& p : params) {
    if (p.kind == run::ParamKind::image) {
      if (p.access == "read_write")
        fail("parameter '" + p.name + "' is a read_write image, which texelcall-run does not serve");
      (p.access == "write_only" ? n_out : n_in)++;
    }
    if (p.kind == run::ParamKind::sampler) n_samplers++;
    if (p.kind == run::ParamKind::scalar) n_args++;
    if (p.kind == run::ParamKind::buffer) n_buffers++;
  }
  auto check_count = [&](size_t wanted, size_t given, const char* one, const char* many, const char* option) {
    if (wanted != given)
      fail(kname + " takes " + count_text(wanted, one, many) + " but " + std::to_string(given) + " " + option +
           (given == 1 ? " was" : " were") + " given");
  };
  check_count(n_in, inputs.size(), "read-only image", "read-only images", "--input / --test-picture");
  check_count(n_out, outs.size(), "write-only image", "write-only images", "--out");
  check_count(n_samplers, samplers.size(), "sampler", "samplers", "--sampler");
  check_count(n_args, args.size(), "scalar or vector value", "scalar or vector values", "--arg");
  check_count(n_buffers, buffers.size(), "buffer", "buffers", "--buffer / --out-buffer");

  // Outputs are made writable before the kernel runs.
  std::vector<std::unique_ptr<Output>> out_files;
  for (const std::string& o : outs) out_files.push_back(std::make_unique<Output>(o));
  for (Buffer& b : buffers)
    if (b.output) b.out = std::make_unique<Output>(b.path);

  // Bind in order.
  std::vector<std::unique_ptr<run::Image>> images;
  std::vector<run::Binding> bindings(params.size());
  std::vector<std::pair<uint64_t, uint64_t>> descriptors;
  const run::Image* first_in = nullptr;
  const run::Image* first_out = nullptr;
  size_t in_i = 0, out_i = 0, arg_i = 0, sampler_i = 0, buffer_i = 0;
  // Inputs first, so that outputs can take their size and format.
  for (size_t i = 0; i < params.size(); ++i) {
    const run::Param& p = params[i];
    if (p.kind != run::ParamKind::image || p.access == "write_only") continue;
    run::Shape shape;
    if (!run::parse_shape(p.type, &shape)) fail("parameter '" + p.name + "' (" + p.type + ") is not served");
    const run::Picture& pic = pictures[in_i];
    const std::string& src = inputs[in_i].path.empty() ? std::string("the test picture") : "'" + inputs[in_i].path + "'";
    in_i++;
    uint32_t h = pic.height, d = 1;
    if (shape == run::Shape::image3d || shape == run::Shape::image2d_array || shape == run::Shape::image2d_array_depth) {
      if (pic.height % depth != 0)
        fail(src + " is " + std::to_string(pic.height) + " rows high, which --depth " + std::to_string(depth) +
             " does not divide");
      h = uint32_t(pic.height / depth), d = uint32_t(depth);
    }
    auto im = std::make_unique<run::Image>();
    if (!run::make_image(im.get(), format, shape, pic.width, h, d, &error))
      fail("parameter '" + p.name + "' from " + src + ": " + error);
    run::store_picture(pic, im.get());
    bindings[i].pointer = reinterpret_cast<uint64_t>(im->descriptor);
    descriptors.emplace_back(bindings[i].pointer, sizeof(ImageDescriptor));
    if (!first_in) first_in = im.get();
    images.push_back(std::move(im));
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const run::Param& p = params[i];
    switch (p.kind) {
      case run::ParamKind::image: {
        if (p.access != "write_only") break;
        run::Shape shape;
        if (!run::parse_shape(p.type, &shape)) fail("parameter '" + p.name + "' (" + p.type + ") is not served");
        run::Format f = out_format_name.empty() ? (first_in ? first_in->format : format) : out_format;
        uint64_t w, h = 1, d = 1;
        if (!out_size.empty()) {
          w = out_size[0];
          if (out_size.size() > 1) h = out_size[1];
          if (out_size.size() > 2) d = out_size[2];
        } else if (first_in) {
          w = first_in->width, h = first_in->shape == run::Shape::image1d_array ? first_in->layers : first_in->height;
          d = first_in->depth * (first_in->shape == run::Shape::image1d_array ? 1 : first_in->layers);
        } else {
          fail("parameter '" + p.name + "' needs --size: there is no input image to take it from");
        }
        if (shape == run::Shape::image3d || shape == run::Shape::image2d_array) {
          if (out_size.size() < 3 && first_in && first_in->depth * first_in->layers == 1) d = depth;
        }
        auto im = std::make_unique<run::Image>();
        if (w > UINT32_MAX || h > UINT32_MAX || d > UINT32_MAX ||
            !run::make_image(im.get(), f, shape, uint32_t(w), uint32_t(h), uint32_t(d), &error))
          fail("parameter '" + p.name + "' for '" + outs[out_i] + "': " + (error.empty() ? "size too large" : error));
        texelcall_format_caps caps;
        texelcall_format_caps_of(f.order, f.type, &caps);
        if (!caps.writable) fail("parameter '" + p.name + "': format " + f.name + " cannot be written");
        bindings[i].pointer = reinterpret_cast<uint64_t>(im->descriptor);
        descriptors.emplace_back(bindings[i].pointer, sizeof(ImageDescriptor));
        if (!first_out) first_out = im.get();
        out_i++;
        images.push_back(std::move(im));
        break;
      }
      case run::ParamKind::sampler:
        bindings[i].pointer = parse_sampler(samplers[sampler_i++]);
        break;
      case run::ParamKind::scalar:
        bindings[i].bytes = parse_value(p, args[arg_i++]);
        break;
      case run::ParamKind::buffer: {
        Buffer& b = buffers[buffer_i++];
        if (!b.output) {
          std::vector<unsigned char> bytes = read_file(b.path);
          b.bytes = bytes.size();
          b.storage.assign(bytes.size() + 128, 0);
          b.data = b.storage.data() + (128 - reinterpret_cast<uintptr_t>(b.storage.data()) % 128) % 128;
          std::memcpy(b.data, bytes.data(), bytes.size());
        } else {
          b.storage.assign(b.bytes + 128, 0);
          b.data = b.storage.data() + (128 - reinterpret_cast<uintptr_t>(b.storage.data()) % 128) % 128;
        }
        bindings[i].pointer = reinterpret_cast<uint64_t>(b.data);
        break;
      }
    }
  }

  // The NDRange: --global, or the first output image.
  texelcall_ndrange range{1, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
  if (global.empty()) {
    if (!first_out) fail("no --global given and no output image to take the range from");
    const run::Image& o = *first_out;
    if (o.shape == run::Shape::image1d || o.shape == run::Shape::image1d_buffer)
      global = {o.width};
    else if (o.shape == run::Shape::image1d_array)
      global = {o.width, o.layers};
    else if (o.depth * o.layers > 1)
      global = {o.width, o.height, uint64_t(o.depth) * o.layers};
    else
      global = {o.width, o.height};
  }
  range.work_dim = unsigned(global.size());
  for (size_t k = 0; k < global.size(); ++k) range.global_size[k] = global[k];
  if (!local.empty()) {
    if (local.size() != global.size()) fail("--local has " + std::to_string(local.size()) +
                                            " dimensions, the range " + std::to_string(global.size()));
    for (size_t k = 0; k < local.size(); ++k) range.local_size[k] = local[k];
  }

  const uint64_t sizes[3] = {range.global_size[0], range.global_size[1], range.global_size[2]};
  if (!kernel.build(bindings, descriptors, sizes, range.work_dim, local.empty() && coarsen, &error)) fail(error);
  range.global_size[0] = (range.global_size[0] + kernel.coarsening() - 1) / kernel.coarsening();

  uint64_t items = 1;
  for (uint64_t g : global) items *= g;
  for (uint64_t r = 0; r < repeat; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const int status = texelcall_launch(&range, kernel.work_item(), nullptr, unsigned(threads));
    const auto t1 = std::chrono::steady_clock::now();
    if (status != TEXELCALL_LAUNCH_OK) fail("the launch failed (texelcall_launch returned " + std::to_string(status) + ")");
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    if (!quiet)
      std::printf("%s run %llu: %.3f ms, %.1f Mpixel/s\n", kernel.name().c_str(), (unsigned long long)(r + 1),
                  seconds * 1e3, double(items) / seconds / 1e6);
  }

  // Outputs, each through its temporary file.
  size_t o = 0;
  for (const auto& im : images) {
    bool is_out = false;
    for (size_t i = 0; i < params.size(); ++i)
      if (params[i].kind == run::ParamKind::image && params[i].access == "write_only" &&
          bindings[i].pointer == reinterpret_cast<uint64_t>(im->descriptor))
        is_out = true;
    if (!is_out) continue;
    int channels = run::png_channels_of(im->format.order);
    if (png_channels == "grey") channels = 1;
    if (png_channels == "grey-alpha") channels = 2;
    if (png_channels == "rgb") channels = 3;
    if (png_channels == "rgba") channels = 4;
    if (!run::write_png(out_files[o]->target(), *im, channels, &error)) fail(out_files[o]->file.named(error));
    out_files[o++]->commit();
  }
  for (Buffer& b : buffers) {
    if (!b.output) continue;
    FILE* f = std::fopen(b.out->target().c_str(), "wb");
    if (!f || std::fwrite(b.data, 1, b.bytes, f) != b.bytes || std::fclose(f) != 0)
      fail("cannot write '" + b.path + "': " + std::strerror(errno));
    b.out->commit();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run_main(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "texelcall-run: %s\n", f.message.c_str());
    return f.status;
  }
}
