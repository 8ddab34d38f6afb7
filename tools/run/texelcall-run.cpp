// texelcall-run: runs an OpenCL C kernel on PNG images on the CPU. The
// kernel pipeline (texelcall/pipeline.h) compiles it with clang-14, links the
// bitcode modules of the built-ins and the leaf library so that image
// accesses inline, and specialises it to its arguments; the launcher runs
// the NDRange on every core. The kernel's parameters are bound in order
// from its argument metadata: read-only images from --input, write-only
// images to --out, samplers from --sampler, scalars and vectors from --arg,
// __global and __constant buffers from --buffer / --out-buffer, __local
// pointers from --local-mem.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "guard.h"
#include "images.h"
#include "llvm/ADT/APFloat.h"
#include "options.h"
#include "texelcall/launch.h"
#include "texelcall/pipeline.h"
#include "texelcall/runtime.h"
#include "texelcall/status.h"

namespace {

namespace tp = texelcall::pipeline;
using run::fail;

// The bytes of one --arg value for a scalar or vector parameter.
std::vector<unsigned char> parse_value(const tp::Param& p, const std::string& text) {
  // Splits the text at its commas, keeping empty pieces: "1,,2" gives three parts, and the empty
  // one is refused later by the number checks. Text without a comma gives one part.
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string what = "--arg '" + text + "' for parameter '" + p.name + "' (" + p.type + ")";
  // With a four-lane parameter, "0.5" becomes four parts of 0.5. The lane count check that follows
  // still refuses, say, two values for four lanes.
  if (parts.size() == 1 && p.lanes > 1) parts.resize(size_t(p.lanes), parts[0]);  // one value for every lane
  if (int(parts.size()) != p.lanes) fail(what + " needs " + std::to_string(p.lanes) + " comma-separated values");
  const size_t bytes = size_t(p.element_bits / 8);
  static const char* const kIntegers[2][4] = {{"uchar", "ushort", "uint", "ulong"}, {"char", "short", "int", "long"}};
  // An index into a row of kIntegers: 8, 16 and 32 bits give 0, 1 and 2, and any other width
  // counts as 64. The resulting name is only used in error messages.
  const int width = p.element_bits == 8 ? 0 : p.element_bits == 16 ? 1 : p.element_bits == 32 ? 2 : 3;
  const std::string element = kIntegers[p.is_signed][width];
  // OpenCL gives a three-lane vector the size of a four-lane one, so a float3 takes 16 bytes here,
  // not 12. The fourth lane stays zero, since the loop below fills only as many lanes as there are
  // parts.
  std::vector<unsigned char> out(bytes * size_t(p.lanes == 3 ? 4 : p.lanes), 0);
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& s = parts[k];
    uint64_t raw = 0;
    // The strto functions set errno on overflow but do not clear it on success, so a value left
    // from an earlier call would look like a range error.
    errno = 0;
    char* end = nullptr;
    if (p.is_float) {
      const double d = std::strtod(s.c_str(), &end);
      // strtod skips leading white space and stops at the first character it cannot use. Testing
      // the first character and the end pointer makes the whole part count, so " 1" and "1x" are
      // both refused.
      if (s.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(s[0]))) fail(what + " is not a number");
      if (p.element_bits == 64) {
        std::memcpy(&raw, &d, 8);
      } else {
        // A 32-bit or 16-bit float is rounded from the double to the nearest value, ties to even.
        // APFloat does this for half as well, which needs no half type on the host. The lost flag
        // is ignored: 0.1 is accepted although it is not exact.
        llvm::APFloat f(d);
        bool lost = false;
        f.convert(p.element_bits == 32 ? llvm::APFloat::IEEEsingle() : llvm::APFloat::IEEEhalf(),
                  llvm::APFloat::rmNearestTiesToEven, &lost);
        // The bit pattern of the narrower float lands in the low bits of raw, which is where the
        // copy at the end of the loop takes its bytes from.
        raw = f.bitcastToAPInt().getZExtValue();
      }
    } else if (p.is_signed) {
      // Base 0 lets the text be decimal, hexadecimal with 0x or octal with a leading 0, so "010"
      // is 8.
      const long long v = std::strtoll(s.c_str(), &end, 0);
      // The 64-bit limits are given apart because shifting 1LL by 63 would overflow. For 8 bits
      // the formulas give -128 and 127. At 64 bits the limits exclude nothing, and an overflow
      // shows only in errno.
      const long long lo = p.element_bits == 64 ? INT64_MIN : -(1LL << (p.element_bits - 1));
      const long long hi = p.element_bits == 64 ? INT64_MAX : (1LL << (p.element_bits - 1)) - 1;
      if (s.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(s[0])))
        fail(what + ": '" + s + "' is not an integer");
      if (errno != 0 || v < lo || v > hi) fail(what + ": " + s + " is out of range for " + element);
      raw = uint64_t(v);
    } else {
      uint64_t v;
      // A leading minus is caught here because strtoull would accept it and wrap the value round.
      // The number is then not parsed at all: v stays unset, and the range test below looks at
      // negative first so that v is not read.
      const bool negative = !s.empty() && s[0] == '-';
      if (!negative && !run::parse_u64(s, &v)) {
        // parse_u64 has refused the text without saying why. This second parse only picks the
        // message: leftover characters mean it is not an integer, otherwise the value is too
        // large. Both ways end in fail.
        errno = 0;
        std::strtoull(s.c_str(), &end, 0);
        if (s.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(s[0])))
          fail(what + ": '" + s + "' is not an integer");
        fail(what + ": " + s + " is out of range for " + element);
      }
      // Any bit above the element's width means the value does not fit: for uchar, 256 >> 8 is 1
      // and fails, 255 >> 8 is 0 and passes. The width test comes first because shifting a 64-bit
      // value by 64 is undefined.
      if (negative || (p.element_bits < 64 && v >> p.element_bits))
        fail(what + ": " + s + " is out of range for " + element);
      raw = v;
    }
    // Copies the low bytes of raw, which relies on a little-endian host. A char of -1 is all ones
    // in raw and leaves the single byte 0xFF; lane k starts at k * bytes.
    std::memcpy(&out[k * bytes], &raw, bytes);
  }
  return out;
}

std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open '" + path + "': " + std::strerror(errno));
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration. An empty file gives an empty vector.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail("cannot read '" + path + "'");
  return bytes;
}

// An output file: a temporary file beside it, made before the kernel runs,
// renamed over it once written; removed if the run fails or a signal ends
// it.
struct Output {
  common::OutputFile file;
  explicit Output(const std::string& p) {
    std::string error;
    if (!file.open(p, &error)) fail(error);
    // What is registered is the address of a string inside this object, so an Output must not move
    // while it is registered. That is why Run holds each one through a unique_ptr. A file written
    // in place has no temporary to remove and is not registered.
    if (!file.in_place()) run::register_temporary(&file.target());
  }
  // Runs before the member file is destroyed, so the registered address is withdrawn while the
  // string still exists. After a commit this is a second, repeated call.
  ~Output() { run::unregister_temporary(&file.target()); }
  const std::string& target() const { return file.target(); }
  void commit() {
    // Withdrawn before the rename, so that a signal arriving during or after it does not act on a
    // name that is no longer a temporary.
    run::unregister_temporary(&file.target());
    std::string error;
    if (!file.commit(&error)) fail(error);
  }
};

// One --buffer or --out-buffer. open_outputs builds it by listing the fields in this order, with
// data and bytes still empty; bind_buffer fills those in. The pointer data leads into block, which
// owns the memory, and out is null for an input buffer.
struct Buffer {
  run::BufferOption option;
  run::GuardedBlock block;  // between inaccessible pages
  unsigned char* data = nullptr;
  uint64_t bytes = 0;
  std::unique_ptr<Output> out;
};

// Zero takes the plural: "0 samplers", "1 sampler", "2 samplers".
std::string count_text(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// {640, 480} becomes "640x480".
std::string dims_text(const std::vector<uint64_t>& v) {
  std::string text;
  for (const uint64_t x : v) text += (text.empty() ? "" : "x") + std::to_string(x);
  return text;
}

// The name must have something before the suffix, so a bare ".npy" does not count, and the
// comparison is case-sensitive. The empty path of a test picture gives false.
bool is_npy(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".npy") == 0; }

// Only write_only images count as outputs here. A read_write image is treated as an input
// throughout and joins the written images separately in bind.
bool is_output(const tp::Param& p) { return p.kind == tp::ParamKind::image && p.access == "write_only"; }
bool is_read_write(const tp::Param& p) { return p.kind == tp::ParamKind::image && p.access == "read_write"; }

// The bitcode modules: installed beside texelcall-run's library directory,
// else in the build tree.
std::string bitcode_dir() {
  char exe[PATH_MAX];
  // readlink does not end the text with a zero byte, so the string below is built from the
  // returned length. On failure n is -1 and the build tree's directory is used.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string dir(exe, size_t(n));
    dir = dir.substr(0, dir.rfind('/')) + "/" + TEXELCALL_RUN_INSTALLED_BITCODE_DIR;
    // Only the first module is probed; if it is readable, the whole installed directory is taken.
    if (access((dir + "/" + tp::BuildOptions::library_modules()[0]).c_str(), R_OK) == 0) return dir;
  }
  return TEXELCALL_RUN_BITCODE_DIR;
}

// The values of the command line bound to the kernel's parameters, and
// what they own.
struct Run {
  // Settings are held by reference and must outlive the Run. The methods depend on each other's
  // results: read_inputs, then check_counts, open_outputs, bind, range and, after the launch,
  // write_outputs.
  explicit Run(const run::Settings& settings) : s(settings) {}
  const run::Settings& s;
  std::vector<run::Picture> pictures;
  std::vector<common::NpyArray> arrays;  // of .npy inputs, beside their (empty) pictures
  // One for each --out, in command-line order; written[o] goes to out_files[o].
  std::vector<std::unique_ptr<Output>> out_files;
  std::vector<Buffer> buffers;
  std::vector<std::unique_ptr<run::Image>> images, outputs;  // inputs (and read_write images), write-only images
  // These pointers do not own the images. They stay valid while images and outputs grow, because
  // those vectors hold unique_ptrs and the images themselves do not move.
  std::vector<run::Image*> written;                          // what --out takes, in parameter order
  std::vector<tp::Binding> bindings;
  tp::Specialisation specialisation;
  // The first input image in parameter order. bind_output takes a missing format or size from it,
  // and it stays null for a kernel without input images.
  const run::Image* first_in = nullptr;
  std::vector<tp::Param> kernel_params;

  // Inputs are read before anything is compiled: a bad picture stops here.
  void read_inputs() {
    for (const run::Input& in : s.inputs) {
      // Both vectors grow by one for every input, whatever its kind, so that one index serves
      // s.inputs, pictures and arrays alike.
      arrays.emplace_back();
      if (is_npy(in.path)) {
        std::string error;
        if (!common::read_npy(in.path, &arrays.back(), &error)) fail(error);
        pictures.emplace_back();
        continue;
      }
      if (in.path.empty()) {
        pictures.push_back(run::test_picture(in.side));
        continue;
      }
      run::Picture p;
      std::string error;
      if (!run::read_png(in.path, &p, &error)) fail(error);
      pictures.push_back(std::move(p));
    }
  }

  // Counts per kind, so that a wrong number of values is named before any is used.
  void check_counts(const tp::Kernel& kernel) {
    // bind walks the command-line lists without bounds checks, so these counts must match before
    // it runs.
    size_t n_in = 0, n_out = 0, n_args = 0, n_samplers = 0, n_buffers = 0, n_files = 0, n_local = 0;
    bool any_read_write = false;
    for (const tp::Param& p : kernel.params()) {
      if (p.kind == tp::ParamKind::image) {
        n_in += !is_output(p);  // a read_write image takes an --input and an --out
        n_out += is_output(p) || is_read_write(p);
        any_read_write |= is_read_write(p);
      }
      n_samplers += p.kind == tp::ParamKind::sampler;
      n_args += p.kind == tp::ParamKind::scalar;
      n_files += p.kind == tp::ParamKind::aggregate;
      n_buffers += p.kind == tp::ParamKind::buffer;
      n_local += p.kind == tp::ParamKind::local;
    }
    const std::string name = "kernel '" + kernel.name() + "'";
    // Gives messages such as "kernel 'f' takes 2 samplers but 1 --sampler was given". The verb
    // follows the number given, the noun the number wanted.
    auto check = [&](size_t wanted, size_t given, const char* one, const char* many, const char* option) {
      if (wanted != given)
        fail(name + " takes " + count_text(wanted, one, many) + " but " + std::to_string(given) + " " + option +
             (given == 1 ? " was" : " were") + " given");
    };
    // The same comparison as the pair below, but with wording that mentions read_write images.
    // Once it has passed, the first two checks below compare equal numbers again and pass too.
    if (any_read_write) {
      check(n_in, s.inputs.size(), "read-only or read_write image", "read-only or read_write images",
            "--input / --test-picture");
      check(n_out, s.outs.size(), "write-only or read_write image", "write-only or read_write images", "--out");
    }
    check(n_in, s.inputs.size(), "read-only image", "read-only images", "--input / --test-picture");
    check(n_out, s.outs.size(), "write-only image", "write-only images", "--out");
    check(n_samplers, s.samplers.size(), "sampler", "samplers", "--sampler");
    check(n_args, s.args.size(), "scalar or vector value", "scalar or vector values", "--arg");
    check(n_files, s.arg_files.size(), "struct or union by value", "structs or unions by value", "--arg-file");
    check(n_buffers, s.buffers.size(), "buffer", "buffers", "--buffer / --out-buffer");
    check(n_local, s.local_mems.size(), "__local pointer", "__local pointers", "--local-mem");
  }

  void bind_image(size_t i, std::unique_ptr<run::Image> im, std::vector<std::unique_ptr<run::Image>>* into) {
    run::watch_block(im->storage, "image", i, kernel_params[i].name);
    // The address is taken before im is moved into its vector. Moving the unique_ptr leaves the
    // Image where it is, so the kernel's argument stays valid as long as this Run does.
    bindings[i].pointer = reinterpret_cast<uint64_t>(im->descriptor);
    // The descriptor's bytes are handed to the build as a constant range, so they must not change
    // between the build and the last launch.
    specialisation.constant_ranges.emplace_back(bindings[i].pointer, sizeof(ImageDescriptor));
    into->push_back(std::move(im));
  }

  // An image's format: its --format, else `otherwise`.
  static run::Format format_named(const std::string& name, const char* otherwise) {
    run::Format f;
    run::parse_format(name.empty() ? otherwise : name, &f);  // names were checked by the parser
    return f;
  }

  void bind_input(size_t i, const tp::Param& p) {
    run::Shape shape;
    if (!run::parse_shape(p.type, &shape)) fail("parameter '" + p.name + "' (" + p.type + ") is not served");
    // Each call adds one image, here or in bind_array, so the number bound so far is the index of
    // this parameter's input. This holds because bind calls it in parameter order.
    const size_t k = images.size();
    const run::Picture& pic = pictures[k];
    if (is_npy(s.inputs[k].path)) return bind_array(i, p, shape, k);
    const run::Format format =
        format_named(s.format_of(s.inputs[k].format), pic.bits == 16 ? "RGBA_UNORM_INT16" : "RGBA_UNORM_INT8");
    const std::string src = s.inputs[k].path.empty() ? "the test picture" : "'" + s.inputs[k].path + "'";
    uint32_t h = pic.height, d = 1;
    if (shape == run::Shape::image3d || shape == run::Shape::image2d_array || shape == run::Shape::image2d_array_depth) {
      // A PNG is flat, so the planes of a volume or array are stacked vertically in it. With 1024
      // rows and --depth 4 the image gets 4 planes of 256 rows; 1022 rows would be refused.
      if (pic.height % s.depth != 0)
        fail(src + " is " + std::to_string(pic.height) + " rows high, which --depth " + std::to_string(s.depth) +
             " does not divide");
      h = uint32_t(pic.height / s.depth), d = uint32_t(s.depth);
    }
    auto im = std::make_unique<run::Image>();
    std::string error;
    if (!run::make_image(im.get(), format, shape, pic.width, h, d, &error))
      fail("parameter '" + p.name + "' from " + src + ": " + error);
    run::store_picture(pic, im.get());
    if (!first_in) first_in = im.get();
    bind_image(i, std::move(im), &images);
  }

  // A .npy input: its format from --format or from its dtype and
  // channels, its size from its shape.
  void bind_array(size_t i, const tp::Param& p, run::Shape shape, size_t k) {
    const common::NpyArray& a = arrays[k];
    const std::string what = "parameter '" + p.name + "' from '" + s.inputs[k].path + "': ";
    run::Format format;
    std::string error;
    const std::string named = s.format_of(s.inputs[k].format);
    // Without a named format one is derived from the array; with one, the array must fit it. The
    // comma assigns format before array_fits reads it, and both branches yield true on failure
    // with error filled in.
    if (named.empty() ? !run::format_of_array(a, &format, &error)
                      : (format = format_named(named, ""), !run::array_fits(a, format, &error)))
      fail(what + error);
    const bool planes =
        shape == run::Shape::image3d || shape == run::Shape::image2d_array || shape == run::Shape::image2d_array_depth;
    if (a.shape.size() != (planes ? 4u : 3u))
      fail(what + "a " + p.type + " takes an array of shape " +
           (planes ? "planes x rows x width x channels" : "rows x width x channels"));
    // Sizes are counted from the end, since only the planes are optional in front. A shape of 4 x
    // 256 x 512 x 3 gives w = 512, h = 256 and d = 4; the last entry is the channels.
    const uint64_t w = a.shape[a.shape.size() - 2], h = a.shape[a.shape.size() - 3], d = planes ? a.shape[0] : 1;
    auto im = std::make_unique<run::Image>();
    // The range tests come before the casts, which would otherwise cut a large size down silently.
    // They leave error empty, which is how the message below tells them from a failure in
    // make_image.
    if (w > UINT32_MAX || h > UINT32_MAX || d > UINT32_MAX ||
        !run::make_image(im.get(), format, shape, uint32_t(w), uint32_t(h), uint32_t(d), &error))
      fail(what + (error.empty() ? "size too large" : error));
    // Catches an array with more rows than the image has. A one-row image of 8 pixels at 4 bytes
    // holds 32 bytes, while a 2 x 8 x 4 array of bytes holds 64. The cast makes the product 64-bit
    // from its first factor.
    if (uint64_t(im->width) * im->height * im->depth * im->layers * im->pixel_bytes != a.data.size())
      fail(what + "a " + p.type + " has one row: the array must be 1 x width x channels");
    run::store_array(a, im.get());
    if (!first_in) first_in = im.get();
    bind_image(i, std::move(im), &images);
  }

  // --out-format, else the output's --format, else the first input's.
  void bind_output(size_t i, const tp::Param& p) {
    run::Shape shape;
    if (!run::parse_shape(p.type, &shape)) fail("parameter '" + p.name + "' (" + p.type + ") is not served");
    // written has one entry for each --out already used, so its size is the index of this output's
    // option. It must not grow before the last use of that index, in the error message below.
    const std::string positional = s.format_of(s.outs[written.size()].format);
    const run::Format f = !s.out_format.empty() ? format_named(s.out_format, "")
                          : !positional.empty() ? format_named(positional, "")
                          : first_in            ? first_in->format
                                                : format_named("", "RGBA_UNORM_INT8");
    uint64_t w, h = 1, d = 1;
    if (!s.size.empty()) {
      w = s.size[0];
      if (s.size.size() > 1) h = s.size[1];
      if (s.size.size() > 2) d = s.size[2];
    } else if (first_in) {
      // A 1D array's layers take the place of the height, while those of other shapes multiply the
      // depth: 256 wide with 8 layers gives w = 256, h = 8, but a 2D array of 8 layers gives d =
      // 8.
      const bool one_d_array = first_in->shape == run::Shape::image1d_array;
      w = first_in->width, h = one_d_array ? first_in->layers : first_in->height;
      d = first_in->depth * (one_d_array ? 1 : first_in->layers);
    } else {
      fail("parameter '" + p.name + "' needs --size: there is no input image to take it from");
    }
    // A volume or array output made from a single-plane input has no plane count to copy, so
    // --depth supplies it. A third --size value takes precedence.
    if ((shape == run::Shape::image3d || shape == run::Shape::image2d_array) && s.size.size() < 3 && first_in &&
        first_in->depth * first_in->layers == 1)
      d = s.depth;
    auto im = std::make_unique<run::Image>();
    std::string error;
    if (w > UINT32_MAX || h > UINT32_MAX || d > UINT32_MAX ||
        !run::make_image(im.get(), f, shape, uint32_t(w), uint32_t(h), uint32_t(d), &error))
      fail("parameter '" + p.name + "' for '" + s.outs[written.size()].path +
           "': " + (error.empty() ? "size too large" : error));
    texelcall_format_caps caps;
    texelcall_format_caps_of(f.order, f.type, &caps);
    if (!caps.writable) fail("parameter '" + p.name + "': format " + f.name + " cannot be written");
    // The raw pointer has to be taken before the next line moves im away.
    written.push_back(im.get());
    bind_image(i, std::move(im), &outputs);
  }

  void bind_buffer(size_t i, Buffer& b) {
    std::vector<unsigned char> bytes;
    if (!b.option.output) bytes = read_file(b.option.path);
    // An output buffer has its size from its option and reads no file; an input buffer is as large
    // as its file.
    b.bytes = b.option.output ? b.option.bytes : bytes.size();
    if (!b.block.allocate(b.bytes))
      fail("cannot allocate " + std::to_string(b.bytes) + " bytes for parameter '" + kernel_params[i].name +
           "': " + std::strerror(errno));
    b.data = b.block.data();
    // The guard avoids passing memcpy the pointer of an empty vector, which may be null.
    if (!bytes.empty()) std::memcpy(b.data, bytes.data(), bytes.size());
    run::watch_block(b.block, "buffer", i, kernel_params[i].name);
    bindings[i].pointer = reinterpret_cast<uint64_t>(b.data);
  }

  void bind_aggregate(size_t i, const tp::Param& p, const std::string& path) {
    bindings[i].bytes = read_file(path);
    // The size must match exactly, since the bytes go to the kernel as they are, padding included.
    if (bindings[i].bytes.size() != p.bytes)
      fail("--arg-file '" + path + "' for parameter '" + p.name + "' (" + p.type + "): the kernel's layout takes " +
           std::to_string(p.bytes) + " bytes, the file holds " + std::to_string(bindings[i].bytes.size()));
  }

  // Outputs are made writable before the kernel runs.
  void open_outputs() {
    for (const run::Out& o : s.outs) out_files.push_back(std::make_unique<Output>(o.path));
    // Built in option order, which is the order in which bind hands them to buffer parameters.
    // Only output buffers get an Output.
    for (const run::BufferOption& b : s.buffers)
      buffers.push_back(Buffer{b, {}, nullptr, 0, b.output ? std::make_unique<Output>(b.path) : nullptr});
  }

  // Binds in order; inputs first, so that outputs can take their size and
  // format.
  void bind(const tp::Kernel& kernel) {
    const std::vector<tp::Param>& params = kernel.params();
    kernel_params = params;
    bindings.assign(params.size(), tp::Binding());
    // Remembers, by parameter index, the images that the first pass made for read_write
    // parameters, so that the second pass can list them among the written ones.
    std::vector<run::Image*> read_write(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i)
      if (params[i].kind == tp::ParamKind::image && !is_output(params[i])) {
        bind_input(i, params[i]);
        if (is_read_write(params[i])) read_write[i] = images.back().get();
      }
    // Each kind has its own position in its own list, so the options of different kinds may be
    // mixed freely on the command line.
    size_t arg_i = 0, sampler_i = 0, file_i = 0, local_i = 0;
    auto buffer = buffers.begin();
    for (size_t i = 0; i < params.size(); ++i) {
      const tp::Param& p = params[i];
      switch (p.kind) {
        case tp::ParamKind::image:
          if (is_output(p)) bind_output(i, p);
          // Added in this pass, not when the image was made, to keep written in parameter order.
          // For parameters read_only a, write_only b and read_write c, images holds a and c, and
          // written holds b and c, matching two --out options.
          if (read_write[i]) written.push_back(read_write[i]);  // initialised from its input, written after the run
          break;
        case tp::ParamKind::sampler: bindings[i].pointer = s.samplers[sampler_i++]; break;
        case tp::ParamKind::scalar: bindings[i].bytes = parse_value(p, s.args[arg_i++]); break;
        case tp::ParamKind::buffer: bind_buffer(i, *buffer++); break;
        case tp::ParamKind::aggregate: bind_aggregate(i, p, s.arg_files[file_i++]); break;
        case tp::ParamKind::local: bindings[i].local_bytes = s.local_mems[local_i++]; break;
      }
    }
  }

  // The NDRange: --global, or the first output image.
  texelcall_ndrange range() const {
    // Must follow bind, which fills written. Only the first written image counts; later ones may
    // have other sizes.
    std::vector<uint64_t> global = s.global;
    if (global.empty()) {
      if (written.empty()) fail("no --global given and no output image to take the range from");
      const run::Image& o = *written[0];
      if (o.shape == run::Shape::image1d || o.shape == run::Shape::image1d_buffer)
        global = {o.width};
      else if (o.shape == run::Shape::image1d_array)
        global = {o.width, o.layers};
      else if (o.depth * o.layers > 1)
        global = {o.width, o.height, uint64_t(o.depth) * o.layers};
      else
        global = {o.width, o.height};
    }
    // The product serves only as an overflow check here. run_main multiplies the same sizes again
    // without one and relies on this.
    uint64_t items = 1;
    for (const uint64_t g : global)
      if (__builtin_mul_overflow(items, g, &items))
        fail("the range " + dims_text(global) + " holds more than 2^64 work-items");
    // At most three dimensions fit. Those not given keep size 1, so that they do not alter the
    // product, and the local sizes stay 0 unless --local is given.
    texelcall_ndrange r{unsigned(global.size()), {0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
    for (size_t k = 0; k < global.size(); ++k) r.global_size[k] = global[k];
    if (!s.local.empty()) {
      if (s.local.size() != global.size())
        fail("--local has " + std::to_string(s.local.size()) + " dimensions, the range " +
             std::to_string(global.size()));
      for (size_t k = 0; k < s.local.size(); ++k) r.local_size[k] = s.local[k];
    }
    return r;
  }

  // Outputs, each through its temporary file.
  void write_outputs() {
    // The index o is shared by written, out_files and s.outs. Each output is committed by itself,
    // so if a later one fails, those already renamed stay.
    for (size_t o = 0; o < written.size(); ++o) {
      const run::Image& im = *written[o];
      if (is_npy(s.outs[o].path)) {
        std::string error;
        if (!common::write_npy(out_files[o]->target(), run::array_of(im), &error))
          fail(out_files[o]->file.named(error));
        out_files[o]->commit();
        continue;
      }
      // The image's channel order decides unless the setting names one of the four: "grey" gives 1
      // channel, "rgba" gives 4.
      int channels = run::png_channels_of(im.format.order);
      static const char* const kChannels[] = {"grey", "grey-alpha", "rgb", "rgba"};
      for (int c = 0; c < 4; ++c)
        if (s.png == kChannels[c]) channels = c + 1;
      std::string error;
      if (!run::write_png(out_files[o]->target(), im, channels, &error)) fail(out_files[o]->file.named(error));
      out_files[o]->commit();
    }
    for (Buffer& b : buffers) {
      if (!b.option.output) continue;
      FILE* f = std::fopen(b.out->target().c_str(), "wb");
      // The result of fclose counts too, because buffered data may reach the disk only then and a
      // full disk would show up there.
      if (!f || std::fwrite(b.data, 1, b.bytes, f) != b.bytes || std::fclose(f) != 0)
        fail("cannot write '" + b.option.path + "': " + std::strerror(errno));
      b.out->commit();
    }
  }
};

int run_main(int argc, char** argv) {
  run::Settings s = run::parse_command_line(argc, argv);
  if (s.help) {
    std::printf("%s", run::usage().c_str());
    return 0;
  }
  if (s.kernel_path.empty()) fail("no kernel file given (texelcall-run --help lists the options)", 2);
  {
    // Opening a directory for reading can succeed on Linux, so a good stream is not enough and
    // stat has to tell the two apart.
    std::ifstream probe(s.kernel_path);
    struct stat st;
    if (!probe || (stat(s.kernel_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
      fail("cannot read kernel file '" + s.kernel_path + "': " + (probe ? "it is a directory" : std::strerror(errno)));
  }
  for (const std::string& l : s.build.link)
    if (access(l.c_str(), R_OK) != 0) fail("cannot read library '" + l + "': " + std::strerror(errno));

  Run r(s);
  r.read_inputs();

  tp::BuildOptions options = tp::BuildOptions::defaults(bitcode_dir());
  options.cl_std = s.build.cl_std;
  options.defines = s.build.defines;
  options.include_dirs = s.build.include_dirs;
  options.link = s.build.link;
  options.clang_options = s.build.clang_options;
  if (s.archives) options.library.clear();
  tp::Program program;
  const tp::Status built = program.build_file(s.kernel_path, options);
  std::fputs(program.log().c_str(), stderr);  // clang's diagnostics, before any message of ours
  if (!built) fail(built.message());
  std::string name = s.kernel_name;
  // Without --kernel the choice must be unambiguous: exactly one kernel in the program. The list
  // of names is collected for the message.
  if (name.empty()) {
    const std::vector<std::string> names = program.kernel_names();
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    if (names.size() != 1)
      fail(names.empty() ? "'" + s.kernel_path + "' defines no kernel"
                         : "'" + s.kernel_path + "' defines several kernels (" + list + "); choose one with --kernel");
    name = names[0];
  }
  tp::Result<tp::Kernel> kernel = program.kernel(name);
  if (!kernel) fail(kernel.message());
  r.check_counts(*kernel);

  run::install_guard(kernel->name());  // before any temporary output exists
  r.open_outputs();
  r.bind(*kernel);

  // Taken after bind because the range may come from an output image, and before the build because
  // the kernel is specialised to it.
  texelcall_ndrange range = r.range();
  r.specialisation.fold_ranges = s.specialise;
  r.specialisation.work_dim = range.work_dim;
  for (int k = 0; k < 3; ++k) r.specialisation.global_size[k] = range.global_size[k], r.specialisation.local_size[k] = range.local_size[k];
  // Coarsening lets one call cover several work-items along the first dimension, so it is left off
  // when --local fixes the group sizes.
  r.specialisation.coarsen = s.local.empty() && s.coarsen;
  r.specialisation.vectorise = s.vectorise;
  r.specialisation.emit_llvm = s.emit_llvm;
  // The bindings hold addresses of images and buffers owned by r, so none of these may be
  // reallocated from here until the last launch.
  tp::Result<tp::Built> work = kernel->build(r.bindings, r.specialisation);
  if (!work) fail(work.message());
  // Counted before the next line shrinks the first dimension, so that the reported speed refers to
  // the kernel's own work-items.
  const uint64_t items = range.global_size[0] * range.global_size[1] * range.global_size[2];
  // Rounds up so that a remainder still gets a call: 1000 items at a coarsening of 16 give 1015 /
  // 16 = 63 calls, where plain division would give 62 and leave 8 items out.
  range.global_size[0] = (range.global_size[0] + work->coarsening() - 1) / work->coarsening();

  // Nothing is reset between repeats. A read_write image or a buffer the kernel writes carries its
  // contents into the next run, and only the state after the last one is written out.
  for (uint64_t k = 0; k < s.repeat; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    texelcall_launch_options launch{};
    launch.threads = unsigned(s.threads);
    launch.flags = work->launch_flags();
    launch.local_memory = work->local_memory();
    const int status = texelcall_launch_with(&range, work->work_item(), nullptr, &launch);
    const auto t1 = std::chrono::steady_clock::now();
    if (status != TEXELCALL_LAUNCH_OK) fail(std::string("the launch failed: ") + texelcall_status_string(status));
    // The clock covers the launch alone, not the compilation or file access. A range of 1920 x
    // 1080 done in 2 ms is 2073600 items and prints as 1036.8 Mpixel/s, one item counting as one
    // pixel.
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    if (!s.quiet)
      std::printf("%s run %llu: %.3f ms, %.1f Mpixel/s\n", kernel->name().c_str(), (unsigned long long)(k + 1),
                  seconds * 1e3, double(items) / seconds / 1e6);
  }
  r.write_outputs();
  return 0;
}

}  // namespace

// Catching the failure here lets the stack unwind first, so the Run and its Outputs are destroyed
// before the process ends. The status comes from the failure: 2 for a missing kernel file
// argument, for example.
int main(int argc, char** argv) {
  try {
    return run_main(argc, argv);
  } catch (const run::Failure& f) {
    std::fprintf(stderr, "texelcall-run: %s\n", f.message.c_str());
    return f.status;
  }
}
