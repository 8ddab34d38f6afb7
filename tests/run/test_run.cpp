// texelcall-run as its users see it: the first job's command
// (tools/run-example.sh) and its picture (predicted pixel by pixel from the library's own translator, reader and
// writer), every example the same whether the bitcode is linked, the
// archives are called or nothing is specialised, the optimised kernel free
// of calls into the library, and every refusal a one-line error with a
// non-zero status and no output file.
#include <gtest/gtest.h>
#include <immintrin.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/common/npy.h"
#include "../../tools/common/png_io.h"
#include "../../tools/run/images.h"
#include "texelcall/runtime.h"
#include "texelcall_kernel_flags.h"

namespace {

// These three macros are string literals from the build, and TEXELCALL_RUN is the program under
// test. The tests start it as a child process through run() or shell() and judge it by exit
// status, captured streams and output files. A typical test makes a Dir, writes kernels and inputs
// into it, runs the program, then reads the outputs back with slurp(), words() or read() and
// compares them with values worked out here. The Dir must outlive the reading, since its
// destructor deletes the files.
const std::string kRun = TEXELCALL_RUN;
const std::string kExamples = TEXELCALL_EXAMPLES;
const std::string kRunExample = TEXELCALL_RUN_EXAMPLE;

// The status is the exit code, or -1 where the shell did not exit normally. A refusal is tested as
// "not 0", which covers both; out and err hold the full text of the two streams.
struct Result {
  int status;
  std::string out, err;
};

// Binary mode keeps the bytes exact, which the PNG and bit-for-bit comparisons need. A file that
// cannot be opened gives an empty string, the same as an empty file, so callers that compare two
// results first check a size: two absent outputs would otherwise count as equal.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An output buffer's file as 32-bit words.
std::vector<uint32_t> words(const std::string& path) {
  // Whole words are taken and up to three trailing bytes dropped: 13 bytes give 3 words. Tests
  // where the length matters compare the vector's size or its full contents. The copy avoids
  // reading the string's storage through a pointer of another type.
  const std::string bytes = slurp(path);
  std::vector<uint32_t> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// True for anything stat can reach, directories included; any failure of stat counts as absent.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// One scratch directory for a test, removed with all it holds when the object goes out of scope.
// That also happens when a failed ASSERT returns early from the test. It is handed around by
// reference because the destructor of a copy would remove the directory as well.
class Dir {
 public:
  Dir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/texelcall-run-test.XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Dir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A shell command line, its output in the directory.
Result shell(const Dir& dir, const std::string& command) {
  // Each call overwrites the same two files, so a Result carries their text and not their paths.
  // They lie beside the test's own files, which is why a search of the directory for leftovers
  // looks for the "tmp-" in a name and does not count entries.
  const std::string out = dir / "stdout", err = dir / "stderr";
  const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
  // system() returns a wait status and not an exit code: an exit code of 1 arrives as 256 on
  // Linux, so it has to be unpacked before it can be compared.
  return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// The arguments are pasted into a shell line unquoted, so the shell splits them at spaces and
// honours quotes inside them. Tests rely on this to pass a value with spaces or a '|' as one
// argument by writing single quotes into the string.
Result run(const Dir& dir, const std::string& args) { return shell(dir, kRun + " " + args); }

std::string example(const std::string& name) { return kExamples + "/" + name; }

// EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a function
// that returns one. After a failed read the caller still gets an image, so tests check its size
// before indexing pixels.
common::Rgba16Image read(const std::string& path) {
  common::Rgba16Image img;
  std::string error;
  EXPECT_TRUE(common::read_png16(path, &img, &error)) << error;
  return img;
}

// The first job: tools/run-example.sh's command line (the script with
// TEXELCALL_RUN set builds nothing), the rotation on the built-in test
// picture.
TEST(RunReadme, RotationOfTheTestPictureIsTheLibrarysBilinearRead) {
  Dir dir;
  // Without --quiet, because the throughput line and the closing sentence on stdout are part of
  // what is checked. The picture itself is then compared with one computed below without running
  // any kernel.
  const Result r = shell(
      dir, "TEXELCALL_RUN='" + kRun + "' bash '" + kRunExample + "' --out '" + (dir / "rotated.png") + "' --threads 3");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Mpixel/s"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the rotated test picture is " + (dir / "rotated.png")), std::string::npos) << r.out;
  const common::Rgba16Image got = read(dir / "rotated.png");
  ASSERT_EQ(got.width, 256u);
  ASSERT_EQ(got.height, 256u);

  // The same picture in an image of the library, read as the kernel reads it.
  const run::Picture picture = run::test_picture(256);
  run::Format format;
  ASSERT_TRUE(run::parse_format("RGBA_UNORM_INT8", &format));
  run::Image image;
  std::string error;
  ASSERT_TRUE(run::make_image(&image, format, run::Shape::image2d, 256, 256, 1, &error)) << error;
  // The image has to be made before the picture is stored in it, and stored before the reader
  // below is given its pixels. The descriptor made with it is what both the translator and the
  // reader use to find their way in those pixels.
  run::store_picture(picture, &image);
  texelcall_callbacks cb;
  ASSERT_TRUE(texelcall_select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 2,
                               texelcall_sampler{TEXELCALL_CL_ADDRESS_CLAMP, 1, TEXELCALL_CL_FILTER_LINEAR}, 0, &cb));
  // The callbacks come as untyped function pointers, and the casts must match the functions
  // selected for this format and this linear sampler, as a call through a wrong signature is
  // undefined. They form a chain: translate fills the two corner coordinates and returns the
  // fractions, the reader blends from these to a colour, and the writer turns the colour into
  // stored bytes.
  auto translate = reinterpret_cast<float4 (*)(float4, const ImageDescriptor*, int4*, int4*)>(cb.translate_corners);
  auto reader = reinterpret_cast<float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*)>(cb.read);
  auto writer = reinterpret_cast<void (*)(float4, void*)>(cb.write);
  // The constants go from text to double to float, so they are rounded twice, as numbers parsed
  // from text with strtod are; a float literal would be rounded once.
  const float c = float(std::strtod("0.8660254", nullptr)), s = float(std::strtod("0.5", nullptr));
  size_t differing = 0, border = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // The kernel's arithmetic, operation by operation.
      const float dx = (float(x) + 0.5f) - 0.5f * 256.0f, dy = (float(y) + 0.5f) - 0.5f * 256.0f;
      // Each product gets a variable of its own, so a compiler that contracts within one
      // expression cannot fuse it with the sum; a fused result can differ in its last bit, and the
      // comparison allows no difference. For x = y = 128 both offsets are 0.5, giving rx = 0.433 +
      // 0.25 + 128 = 128.683 and ry = 0.433 - 0.25 + 128 = 128.183. For x = y = 0 rx is about -46,
      // outside the picture.
      const float cdx = c * dx, sdy = s * dy, cdy = c * dy, sdx = s * dx;
      const float rx = (cdx + sdy) + 0.5f * 256.0f, ry = (cdy - sdx) + 0.5f * 256.0f;
      int4 c0, c1;
      const float4 frac = translate(float4{rx / 256.0f, ry / 256.0f, 0, 0}, image.descriptor, &c0, &c1);
      unsigned char want[4];
      // The writer stores four bytes in the image's own format, so the expected pixel has been
      // through the same rounding as a written one and can be compared exactly.
      writer(reader(c0, c1, frac, image.descriptor, image.pixels), want);
      const uint16_t* px = &got.rgba[(size_t(y) * 256 + x) * 4];
      bool same = true;
      for (int k = 0; k < 4; ++k) same &= px[k] == want[k];
      // Mismatches are counted and judged once after the loops, so a broken run gives one failure
      // and not up to 65536.
      differing += !same;
      // A wanted alpha of 0 marks a read that fell wholly on the border. A square and its copy
      // turned by 30 degrees share 2 / (1 + sin + cos) = 2 / 2.366 = 0.845 of their area, so about
      // 10,100 of the 65536 pixels should be border. The limits below leave roughly a factor of
      // two either way, and show that the exact match was not reached on an empty or unrotated
      // picture.
      border += want[3] == 0;
    }
  EXPECT_EQ(differing, 0u);
  // The rotation leaves the corners outside the picture: border colour there.
  EXPECT_GT(border, 5000u);
  EXPECT_LT(border, 20000u);
}

// Every example, with its arguments, and whether its work-items run in SIMD
// lanes (its reads one 16-lane read).
struct Example {
  const char* file;
  const char* args;
  // Compared with the presence of a vectorised loop in the default run's module. The module of the
  // --no-vectorise run must have none, whatever stands here.
  bool lanes;
};
// Several widths are no multiple of 16, so the lane-wise loop has a remainder to run as well: 130
// leaves 2 work-items, 100 leaves 4 and 300 leaves 12. An example added here needs its lanes flag
// set by what its optimised module really contains.
const Example kExampleRuns[] = {
    {"rotation.cl", "--test-picture 96 --arg 0.8660254,0.5", true},
    {"tile.cl", "--test-picture 40 --size 130x90 --sampler REPEAT,true,NEAREST --arg 3.5,2.25", true},
    {"tile.cl", "--test-picture 40 --size 130x90 --sampler MIRRORED_REPEAT,true,LINEAR --arg 3.5,2.25", true},
    {"resize.cl", "--test-picture 64 --size 100x37", true},
    {"edge.cl", "--test-picture 64 --format RGBA_UNSIGNED_INT8", true},
    {"srgb.cl", "--test-picture 64 --format sRGBA_UNORM_INT8 --arg 1.5", true},
    {"layers.cl", "--test-picture 64 --depth 4 --size 64x16", true},
    {"volume.cl", "--test-picture 64 --depth 4 --size 64x16", false},
    {"generator.cl", "--size 300x20", false},
};

// Linked bitcode (in SIMD lanes and not, on one thread and on all), the
// archives' built-ins, and no specialisation: the same pixels, and the
// optimised module calls no leaf function (in lanes the 16-lane read is
// inlined into the vectorised loop).
TEST(RunExamples, BitcodeArchivesAndUnspecialisedRunsAgree) {
  // The library's function names, one on each line of the file, used below to tell a call into the
  // library from other calls.
  std::set<std::string> leaf;
  {
    std::ifstream names(TEXELCALL_NAMES_FILE);
    for (std::string n; std::getline(names, n);) leaf.insert(n);
  }
  // If the names file were absent the set would be empty, and the check that no callee is in it
  // would pass for any module. The lower bound rules that out.
  ASSERT_GT(leaf.size(), 500u);
  for (const Example& e : kExampleRuns) {
    SCOPED_TRACE(std::string(e.file) + " " + e.args);
    Dir dir;
    // The string ends in "--out " so that each variant adds its own file name and then its own
    // options. The variants share one directory and so need distinct names.
    const std::string common = example(e.file) + " " + e.args + " --quiet --out ";
    // This run, with default options, is the reference the five others are compared with; its
    // optimised module is kept for the scan below.
    const Result linked = run(dir, common + (dir / "linked.png") + " --emit-llvm " + (dir / "kernel.ll"));
    ASSERT_EQ(linked.status, 0) << linked.err;
    const Result archives = run(dir, common + (dir / "archives.png") + " --archives --threads 3");
    ASSERT_EQ(archives.status, 0) << archives.err;
    // The furthest from the reference: no specialisation, no coarsening and one thread. If this
    // differs while the others agree, those options are the place to look.
    const Result plain = run(dir, common + (dir / "plain.png") + " --no-specialise --no-coarsen --threads 1");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Result one = run(dir, common + (dir / "one.png") + " --threads 1");
    ASSERT_EQ(one.status, 0) << one.err;
    const Result scalar =
        run(dir, common + (dir / "scalar.png") + " --no-vectorise --emit-llvm " + (dir / "scalar.ll"));
    ASSERT_EQ(scalar.status, 0) << scalar.err;
    const Result scalar_one = run(dir, common + (dir / "scalar_one.png") + " --no-vectorise --threads 1");
    ASSERT_EQ(scalar_one.status, 0) << scalar_one.err;
    const std::string want = slurp(dir / "linked.png");
    // slurp() gives an empty string for an absent file, so without this check missing outputs
    // would compare as equal.
    ASSERT_GT(want.size(), 100u);
    // The PNG files are compared byte for byte, not as decoded pixels. This needs an encoder whose
    // output depends on nothing but the picture, so anything like a timestamp in the file would
    // break the test.
    for (const char* other : {"archives.png", "plain.png", "one.png", "scalar.png", "scalar_one.png"})
      EXPECT_EQ(slurp(dir / other), want) << other;

    // The modules are read as text, one instruction to a line. In kernel.ll and scalar.ll alike no
    // library function may still be called; they differ in whether a vector loop is expected.
    for (const char* module : {"kernel.ll", "scalar.ll"}) {
      std::ifstream ir(dir / module);
      size_t calls = 0;
      bool vector_loop = false;
      for (std::string line; std::getline(ir, line);) {
        // "vector.body" is the label LLVM's loop vectoriser gives the block it makes. rfind with
        // position 0 tests for a prefix, so a branch that merely names the label does not count.
        vector_loop |= line.rfind("vector.body:", 0) == 0;
        // The spaces on both sides make this match "%5 = call" and "tail call" but not a longer
        // word that contains "call".
        const size_t at = line.find(" call ");
        if (at == std::string::npos || line.find(" asm ", at) != std::string::npos) continue;  // pinned operations
        ++calls;
        // The callee stands between the first '@' after "call" and the next '('. In "%5 = tail
        // call i64 @_Z13get_global_idj(i32 0)" this gives _Z13get_global_idj. An indirect call
        // names a register and has no such '@', which the next assertion reports.
        const size_t name = line.find('@', at), paren = line.find('(', name);
        ASSERT_NE(name, std::string::npos) << "indirect call: " << line;
        const std::string callee = line.substr(name + 1, paren - name - 1);
        EXPECT_EQ(leaf.count(callee), 0u) << line;
        // What may remain are LLVM's own intrinsics and functions with mangled names. The check
        // before this one has already refused those mangled names that belong to the library.
        EXPECT_TRUE(callee.rfind("llvm.", 0) == 0 || callee.rfind("_Z", 0) == 0) << line;
      }
      EXPECT_GT(calls, 0u);  // get_global_id stays a call into the launcher
      // The std::string makes this compare the text; two char pointers would be compared by
      // address.
      EXPECT_EQ(vector_loop, e.lanes && module == std::string("kernel.ll")) << module;
    }
  }
}

// The first example's read with a nearest CLAMP_TO_EDGE sampler: compiled,
// linked, optimised, and no call into the library left; with the archives
// the built-in is called.
TEST(RunInlining, NearestClampToEdgeReadOfTheFirstExampleInlines) {
  Dir dir;
  // The argument 1,0 is the cosine and sine of no rotation, so each work-item reads at its own
  // pixel's centre: x = 5 gives 5.5, and a nearest read there returns texel 5. The sampler macro
  // that follows is in single quotes because the shell would take its '|' as a pipe.
  const std::string args = example("rotation.cl") + " --test-picture 32 --arg 1,0 --quiet --out " + (dir / "o.png") +
                           " -D 'ROTATE_SAMPLER=CLK_NORMALIZED_COORDS_TRUE|CLK_ADDRESS_CLAMP_TO_EDGE|CLK_FILTER_NEAREST'";
  ASSERT_EQ(run(dir, args + " --emit-llvm " + (dir / "linked.ll")).status, 0);
  ASSERT_EQ(run(dir, args + " --archives --emit-llvm " + (dir / "archives.ll")).status, 0);
  const std::string linked = slurp(dir / "linked.ll"), archives = slurp(dir / "archives.ll");
  // These are plain searches of the module's text: the library's read and translate functions by
  // part of their names, then the built-in, then a call through a register, which would mean a
  // callback was left unresolved.
  EXPECT_EQ(linked.find("read_sample_"), std::string::npos);
  EXPECT_EQ(linked.find("trans_coord_"), std::string::npos);
  EXPECT_EQ(linked.find("@_Z11read_imagef"), std::string::npos);
  EXPECT_EQ(linked.find("call <4 x float> %"), std::string::npos);
  // The counterpart of the searches above: with --archives the call must be there, which shows
  // that the text searched for is really how such a call is spelled in these modules.
  EXPECT_NE(archives.find("call <4 x float> @_Z11read_imagef"), std::string::npos) << archives;
  // The nearest CLAMP_TO_EDGE read of an unrotated picture is the picture.
  const common::Rgba16Image got = read(dir / "o.png");
  const run::Picture want = run::test_picture(32);
  // The sizes have to agree before std::equal runs, since with three iterators it reads as many
  // elements of the second range as the first one has.
  ASSERT_EQ(got.rgba.size(), want.rgba.size());
  // One side holds 16-bit and the other 8-bit values; they compare by number, which works because
  // an 8-bit PNG is read back with samples from 0 to 255.
  EXPECT_TRUE(std::equal(got.rgba.begin(), got.rgba.end(), want.rgba.begin()));
}

// Each refusal: a one-line message naming the fault, exit status not 0, no
// output written.
TEST(RunErrors, EachRefusalIsOneLineWithoutOutput) {
  // All cases share this directory and these input files, so no case may alter them. The checks
  // after each run are meant to catch one that does.
  Dir dir;
  auto write = [&](const std::string& name, const std::string& text) {
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before a command reads it.
    std::ofstream(dir / name) << text;
    return dir / name;
  };
  // The base of most image cases: one image to read, one to write and one float. With a picture,
  // an output and one --arg it would run, so a case can spoil one thing and be sure which refusal
  // it meets.
  const std::string copy = write("copy.cl",
      "__kernel void copy(__read_only image2d_t s, __write_only image2d_t d, float g) {\n"
      "  int2 p = (int2)(get_global_id(0), get_global_id(1)); write_imagef(d, p, read_imagef(s, p) * g); }\n");
  // Two kernels make the choice ambiguous without --kernel; cases that are about something else
  // name kernel a.
  const std::string two = write("two.cl", "__kernel void a(__global int* p) { p[0] = 1; }\n"
                                          "__kernel void b(__global int* p) { p[0] = 2; }\n");
  const std::string broken = write("broken.cl", "__kernel void k(__global int* p) { p[0] = undeclared; }\n");
  const std::string local = write("local.cl", "__kernel void k(__global int* p, __local int* t) { p[0] = t[0]; }\n");
  // Only some work-items of each work-group reach the barrier.
  const std::string divergent =
      write("divergent.cl",
            "__kernel void k(__global int* p) { if (get_local_id(0) < 3) barrier(CLK_LOCAL_MEM_FENCE); p[0] = 1; }\n");
  // 64 KiB of kernel-scope __local memory leave no room for a parameter's.
  const std::string full = write("full.cl",
                                 "__kernel void k(__global uint* p, __local uint* t) { __local uint big[16384];\n"
                                 "  big[get_local_id(0)] = t[0] = 1; p[0] = big[3]; }\n");
  const std::string missing =
      write("missing.cl", "__kernel void k(__global float* p) { p[0] = erf(p[1]); p[1] = tgamma(p[2]); }\n");
  const std::string rw =
      write("rw.cl", "__kernel void k(__read_write image2d_t i) { write_imagef(i, (int2)(0, 0), (float4)(0)); }\n");
  const std::string uchars =
      write("uchars.cl", "__kernel void k(__global int* p, uchar v, char4 w) { p[0] = v + w.x; }\n");
  const std::string text = write("text.png", "not a picture");
  // The double is aligned to 8 bytes, so the int is followed by 4 bytes of padding and the struct
  // takes 16.
  const std::string by_value = write("struct.cl",
                                     "typedef struct { int a; double b; } S;\n"
                                     "__kernel void k(__global int* p, S s) { p[0] = s.a; }\n");
  // 12 bytes are the int and the double without the padding between them, the length a file gets
  // when the fields are simply written one after the other.
  const std::string twelve = write("twelve.bin", std::string(12, 'x'));
  // Writes an array of zeros; the contents do not matter, since these cases are refused for the
  // dtype, the shape or the number of channels. The byte count is the element size times every
  // dimension: 4 x 4 x 3 floats take 192 bytes.
  auto array = [&](const std::string& name, char kind, int bytes, std::vector<uint64_t> shape) {
    common::NpyArray a{kind, bytes, shape, {}};
    size_t n = size_t(bytes);
    for (const uint64_t d : shape) n *= size_t(d);
    a.data.assign(n, 0);
    std::string error;
    EXPECT_TRUE(common::write_npy(dir / name, a, &error)) << error;
    return dir / name;
  };
  // Two shapes that lead to no format: three channels, and two dimensions where the channel count
  // is absent.
  const std::string rgb_npy = array("rgb.npy", 'f', 4, {4, 4, 3}), flat_npy = array("flat.npy", 'u', 1, {4, 4});
  const std::string f4_npy = array("f4.npy", 'f', 4, {4, 4, 4});
  // The file is put together by hand because the order flag has to be True. After the magic string
  // and version 1.0 comes the header's length as two little-endian bytes; the second is written as
  // 0, so this text must stay below 256 characters. The explicit 8 keeps the zero byte of the
  // version, at which a plain C string would end. Four zero bytes serve as the single float.
  const std::string fortran_header = "{'descr': '<f4', 'fortran_order': True, 'shape': (1, 1, 1), }\n";
  std::ofstream(dir / "fortran.npy") << std::string("\x93NUMPY\x01\x00", 8) << char(fortran_header.size()) << '\0'
                                     << fortran_header << std::string(4, '\0');
  // Refused as an output in two cases, one for a buffer and one for an image. Its four letters are
  // read back after every case to show that it was neither truncated nor replaced.
  const std::string read_only = write("read-only.bin", "keep");
  chmod(read_only.c_str(), 0444);
  // No run in this test may create this file. The same name serves all the cases, so one check
  // after each run is enough.
  const std::string out = dir / "never.png";
  // A valid picture and output for the copy kernel, put in where the fault lies elsewhere on the
  // command line.
  const std::string ok = " --test-picture 16 --out " + out;
  // The args begin with the kernel's path, and message is a part of the last line on stderr, not
  // the whole of it. Figures in the messages follow from the inputs: full.cl has 16384 x 4 = 65536
  // bytes of its own and is given 4 more, which makes 65540, and 4294967296 squared is exactly
  // 2^64, one more than a 64-bit count can hold.
  const struct {
    std::string args, message;
  } kCases[] = {
      {dir / "absent.cl" + ok + " --arg 1", "cannot read kernel file"},
      {dir.path() + ok + " --arg 1", "cannot read kernel file"},
      {broken + " --out-buffer " + out + ":4", "cannot compile"},
      {copy + " --kernel nosuch" + ok + " --arg 1", "no kernel 'nosuch'"},
      {two + " --out-buffer " + out + ":4", "defines several kernels (a, b)"},
      {copy + ok, "takes 1 scalar or vector value but 0 --arg were given"},
      {copy + ok + " --arg 1 --arg 2", "takes 1 scalar or vector value but 2 --arg were given"},
      {copy + " --out " + out + " --arg 1", "takes 1 read-only image but 0"},
      {copy + ok + " --arg 1x", "is not a number"},
      {copy + ok + " --arg 1,2", "needs 1 comma-separated values"},
      {local + " --out-buffer " + out + ":4", "takes 1 __local pointer but 0 --local-mem were given"},
      {local + " --out-buffer " + out + ":4 --local-mem 4 --local-mem 4",
       "takes 1 __local pointer but 2 --local-mem were given"},
      {local + " --out-buffer " + out + ":4 --local-mem 65537", "--local-mem takes 1 to 65536 bytes"},
      {local + " --out-buffer " + out + ":4 --local-mem 0", "--local-mem takes 1 to 65536 bytes"},
      {full + " --out-buffer " + out + ":4 --global 16 --local-mem 4",
       "kernel 'k' needs 65540 bytes of __local memory, more than the 65536 a work-group has"},
      {divergent + " --out-buffer " + out + ":4 --global 64 --local 16",
       "the launch failed: " + std::string(texelcall_status_string(TEXELCALL_LAUNCH_DIVERGENT_BARRIER))},
      {divergent + " --out-buffer " + out + ":4 --global 64 --local 16 --threads 1",
       "the launch failed: " + std::string(texelcall_status_string(TEXELCALL_LAUNCH_DIVERGENT_BARRIER))},
      // More work-items in a work-group than fibers serve.
      {divergent + " --out-buffer " + out + ":4 --global 4096 --local 2048",
       "the launch failed: " + std::string(texelcall_status_string(TEXELCALL_LAUNCH_INVALID_WORK_GROUP_SIZE))},
      {rw + " --test-picture 8", "takes 1 write-only or read_write image but 0 --out were given"},
      {rw + " --out " + out, "takes 1 read-only or read_write image but 0 --input / --test-picture were given"},
      {missing + " --out-buffer " + out + ":16 --global 1",
       "neither texelcall nor the launcher provides: erf(float) (_Z3erff), tgamma("},
      {copy + " --input " + text + " --out " + out + " --arg 1", "is not a PNG file"},
      {copy + " --input " + (dir / "absent.png") + " --out " + out + " --arg 1", "cannot open"},
      {copy + " --test-picture 16 --out " + (dir / "no/dir/x.png") + " --arg 1", "cannot write"},
      {copy + " --test-picture 16 --out " + dir.path() + " --arg 1", "it is a directory"},
      {copy + ok + " --arg 1 --format RGBA_NOSUCH", "unknown image format 'RGBA_NOSUCH'"},
      {copy + ok + " --arg 1 --format rgba_unrom_int8",
       "--format: unknown image format 'rgba_unrom_int8' (did you mean RGBA_UNORM_INT8?"},
      {copy + ok + " --arg 1 --out-format RGBA,FLAOT", "(did you mean RGBA_FLOAT?"},
      {copy + ok + " --arg 1 --build-options '-DX=1 -o x'",
       "--build-options '-DX=1 -o x': '-o' is not an option of clBuildProgram that texelcall-run serves"},
      {copy + ok + " --arg 1 --build-options -cl-std=CL3.0", "--build-options takes -cl-std=CL1.1, CL1.2 or CL2.0"},
      {copy + ok + " --arg 1 --build-options '-DX -I'", "-I needs a value"},
      {uchars + " --out-buffer " + out + ":4 --global 1 --arg 256 --arg 0",
       "--arg '256' for parameter 'v' (uchar): 256 is out of range for uchar"},
      {uchars + " --out-buffer " + out + ":4 --global 1 --arg -1 --arg 0", "-1 is out of range for uchar"},
      {uchars + " --out-buffer " + out + ":4 --global 1 --arg 1 --arg 0,1,2,-129", "-129 is out of range for char"},
      {uchars + " --out-buffer " + out + ":4 --global 1 --arg 1 --arg 0x", "'0x' is not an integer"},
      {copy + ok + " --arg 1 --bogus", "unknown option '--bogus'"},
      {by_value + " --out-buffer " + out + ":4 --global 1",
       "takes 1 struct or union by value but 0 --arg-file were given"},
      {by_value + " --out-buffer " + out + ":4 --global 1 --arg-file " + twelve,
       "--arg-file '" + twelve + "' for parameter 's' (S): the kernel's layout takes 16 bytes, the file holds 12"},
      {copy + " --input " + rgb_npy + " --out " + out + " --arg 1",
       "parameter 's' from '" + rgb_npy +
           "': an array of shape rows x width x channels or planes x rows x width x "
           "channels, with 1, 2 or 4 channels, gives a format; give --format for others"},
      {copy + " --input " + flat_npy + " --out " + out + " --arg 1", "with 1, 2 or 4 channels, gives a format"},
      {copy + " --format RGBA_UNORM_INT8 --input " + f4_npy + " --out " + out + " --arg 1",
       "an array of dtype <f4 and shape 4x4x4 is not format RGBA_UNORM_INT8 (dtype |u1, 4 channels last)"},
      {copy + " --format R_FLOAT --input " + f4_npy + " --out " + out + " --arg 1", "(dtype <f4, 1 channels last)"},
      {copy + " --input " + (dir / "fortran.npy") + " --out " + out + " --arg 1",
       "'" + (dir / "fortran.npy") + "' its header is in Fortran order, which is not served (only C order)"},
      {copy + " --input " + text.substr(0, text.size() - 4) + ".npy --out " + out + " --arg 1", "cannot open"},
      {example("volume.cl") + " --input " + f4_npy + " --out " + out,
       "takes an array of shape planes x rows x width x channels"},
      // What the runtime's sampler parser refuses, with its message.
      {example("tile.cl") + ok + " --arg 1 --sampler CLAMP",
       "--sampler 'CLAMP': " + std::string(texelcall_status_string(TEXELCALL_ERR_SAMPLER_SYNTAX))},
      {example("tile.cl") + ok + " --arg 1 --sampler CLAMP,true,CUBIC",
       "--sampler 'CLAMP,true,CUBIC': the filter mode is neither nearest nor linear"},
      {example("tile.cl") + ok + " --arg 1 --sampler REPEAT,false,NEAREST",
       "--sampler 'REPEAT,false,NEAREST': repeat and mirrored-repeat addressing need normalised coordinates"},
      {example("tile.cl") + ok + " --arg 1 --sampler MIRRORED_REPEAT,0,LINEAR",
       "repeat and mirrored-repeat addressing need normalised coordinates"},
      {two + " --kernel a --out-buffer " + out + ":0", "is not OUT.bin:BYTES"},
      {two + " --kernel a --buffer " + (dir / "absent.bin"), "cannot open"},
      {two + " --kernel a --out-buffer " + read_only + ":4", "cannot write '" + read_only + "': the file is read-only"},
      {copy + " --test-picture 16 --out " + read_only + " --arg 1", "the file is read-only"},
      {two + " --kernel a --out-buffer " + out + ":4 --global 4294967296x4294967296",
       "the range 4294967296x4294967296 holds more than 2^64 work-items"},
      {two + " --kernel a --out-buffer " + out + ":4 --global 65536x65536x65536x1", "is not a size"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const Result r = run(dir, c.args);
    // A status of -1 passes this as well, so it is the checks of the message that tell an orderly
    // refusal from a crash.
    EXPECT_NE(r.status, 0);
    // The last line is texelcall-run's, one line; clang's diagnostics come before it.
    std::string last = r.err;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    // Everything after the last newline, or the whole text when there is none. Trailing newlines
    // were taken off first, as otherwise this would be an empty string.
    last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("texelcall-run: ", 0), 0u) << r.err;
    EXPECT_NE(last.find(c.message), std::string::npos) << r.err;
    // For a kernel that does not compile, the user also needs the compiler's own words, so the
    // undeclared name has to appear somewhere before the last line.
    if (c.message == "cannot compile") {
      EXPECT_NE(r.err.find("undeclared"), std::string::npos) << r.err;
    }
    // This covers refusals that come late, such as a launch that fails after the output was
    // already set up, as well as those made while the options are read.
    EXPECT_FALSE(exists(out));
    EXPECT_EQ(slurp(read_only), "keep");
    // No temporary file left behind.
    EXPECT_EQ(std::system(("ls '" + dir.path() + "' | grep -q tmp-").c_str()) == 0, false);
  }
}

// Each kernel of a file is judged by what it reaches alone: a kernel that
// uses nothing unserved runs beside kernels that do, and each refusal names
// its kernel.
TEST(RunKernels, EachKernelOfAFileIsJudgedAlone) {
  // In this file halves calls erf, which nothing provides, while plain calls twice, defined in the
  // same file. Refusing the file as a whole would fail the first run; not following calls into
  // helpers would miss what a kernel reaches through them.
  Dir dir;
  std::ofstream(dir / "k.cl")
      << "int twice(int x) { return 2 * x; }\n"
         "__kernel void halves(__global float* p) { p[0] = erf(p[1]); }\n"
         "__kernel void plain(__global int* p) { p[get_global_id(0)] = twice(get_global_id(0)); }\n";
  const Result r = run(dir, (dir / "k.cl") + " --kernel plain --out-buffer " + (dir / "o.bin") + ":16 --global 4");
  ASSERT_EQ(r.status, 0) << r.err;
  // 16 bytes hold four ints, one for each of the four work-items: twice 0, 1, 2 and 3.
  EXPECT_EQ(words(dir / "o.bin"), (std::vector<uint32_t>{0, 2, 4, 6}));
  const Result halves = run(dir, (dir / "k.cl") + " --kernel halves --out-buffer " + (dir / "h.bin") + ":16");
  EXPECT_NE(halves.status, 0);
  EXPECT_NE(
      halves.err.find("kernel 'halves' calls built-ins that neither texelcall nor the launcher provides: erf"),
      std::string::npos)
      << halves.err;
  EXPECT_FALSE(exists(dir / "h.bin"));
}

// --help lists every option of the parser, and README's table of options
// is the same list.
TEST(RunHelp, HelpAndReadmeListTheSameOptions) {
  // Two sets of option names are built, one from the program's output and one from a Markdown
  // table, and compared whole. An option added to one place and not to the other fails, and gtest
  // prints both sets.
  Dir dir;
  const Result r = run(dir, "--help");
  ASSERT_EQ(r.status, 0);
  std::set<std::string> help, readme;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  -", 0) == 0) help.insert(line.substr(2, line.find(' ', 2) - 2));
  // A change in the layout of the help text could leave the set almost empty; this reports it
  // here, before the comparison with the table.
  EXPECT_GT(help.size(), 20u);
  // The formats, from the library's list.
  for (const char* f : {"RGBA_UNORM_INT8", "sRGBA_UNORM_INT8", "LUMINANCE_FLOAT", "RG_HALF_FLOAT"})
    EXPECT_NE(r.out.find(f), std::string::npos) << f;
  const std::string text = slurp(TEXELCALL_README);
  const size_t start = text.find("| Option | Value |");
  ASSERT_NE(start, std::string::npos);
  // The table ends at the first blank line. In each row that starts with a backquoted option, the
  // name is the text between the first two backquotes, so "| `--out` | ..." gives "--out".
  std::istringstream rows(text.substr(start, text.find("\n\n", start) - start));
  for (std::string row; std::getline(rows, row);)
    if (row.rfind("| `-", 0) == 0) readme.insert(row.substr(3, row.find('`', 3) - 3));
  EXPECT_EQ(help, readme);
  // Each option the parser takes.
  for (const std::string& o : help) {
    // The three stray words give an option something to take as its value, so the run usually
    // fails, but for another reason. Only the words "unknown option" count as a failure here, and
    // the status is not looked at. --help gets no extra words.
    const Result bad = run(dir, o + (o == "--help" ? "" : " x y z"));
    EXPECT_EQ(bad.err.find("unknown option"), std::string::npos) << o << ": " << bad.err;
  }
}

// Buffers in and out, bound in the order given, and integer arguments.
TEST(RunBuffers, BuffersAndScalarsBindInOrder) {
  // The kernel's output mixes all four parameters, so a pair bound in the wrong order changes the
  // numbers.
  Dir dir;
  std::ofstream(dir / "k.cl") << "__kernel void k(__global const uint* in, __global uint* out, uint add, short4 v) {\n"
                                 "  size_t i = get_global_id(0); out[i] = in[i] + add + (uint)v.w; }\n";
  {
    std::ofstream in(dir / "in.bin", std::ios::binary);
    // 64 words, 0 to 63, make 256 bytes, the same size as the output buffer asked for below.
    for (uint32_t i = 0; i < 64; ++i) in.write(reinterpret_cast<const char*>(&i), 4);
  }
  const Result r = run(dir, (dir / "k.cl") + " --buffer " + (dir / "in.bin") + " --out-buffer " + (dir / "out.bin") +
                                ":256 --arg 0x100 --arg 1,2,3,-4 --global 64");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint32_t> got = words(dir / "out.bin");
  ASSERT_EQ(got.size(), 64u);
  // v.w is the last of 1,2,3,-4. Converted to uint, -4 is 2^32 - 4, and the unsigned sum wraps, so
  // adding it takes 4 away: element 0 is 0 + 256 - 4 = 252.
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(got[i], i + 0x100u - 4u) << i;
  // Out of range for the type.
  EXPECT_NE(run(dir, (dir / "k.cl") + " --buffer " + (dir / "in.bin") + " --out-buffer " + (dir / "o2.bin") +
                         ":256 --arg 0x100000000 --arg 1 --global 64").status, 0);
  // 40000 is above 32767, the largest short. In the run before this one, 0x100000000 is 2^32, one
  // above the largest uint. Both must be refused, not cut down to the low bits.
  EXPECT_NE(run(dir, (dir / "k.cl") + " --buffer " + (dir / "in.bin") + " --out-buffer " + (dir / "o2.bin") +
                         ":256 --arg 1 --arg 40000 --global 64").status, 0);
  // Both refused runs name a file of their own, so the output of the successful run above cannot
  // be taken for theirs.
  EXPECT_FALSE(exists(dir / "o2.bin"));
}

// An output that is no regular file (a pipe here, /dev/null likewise) is
// written in place, never renamed over.
TEST(RunOutputs, AnOutputThatIsNoRegularFileIsWrittenInPlace) {
  // A program that writes a temporary file and renames it over its output would put a regular file
  // where the pipe was, and the reader at the other end would get nothing.
  Dir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader starts first and in the background, because opening a pipe for writing waits until
  // someone has it open for reading.
  ASSERT_EQ(std::system(("cat '" + fifo + "' > '" + (dir / "copy.png") + "' &").c_str()), 0);
  const Result r = run(dir, example("generator.cl") + " --size 16x8 --out " + fifo);
  ASSERT_EQ(r.status, 0) << r.err;
  // Nothing waits for the background cat, so the copy is polled for up to 100 x 20 ms = 2 seconds
  // until 60 bytes have come. The pause after the loop gives it time to write the rest.
  for (int i = 0; i < 100 && slurp(dir / "copy.png").size() < 60; ++i) usleep(20000);
  usleep(50000);
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  // The name must still be the pipe made above, which shows that nothing was renamed over it.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  const common::Rgba16Image got = read(dir / "copy.png");
  EXPECT_EQ(got.width, 16u);
  EXPECT_EQ(got.height, 8u);
}

// --format is positional, in either spelling and any case; --out-format
// overrides it for every output; a 16-bit picture defaults to 16 bits.
TEST(RunCommandLine, EachImageTakesTheFormatInEffect) {
  // The kernel reports the formats it was given through a buffer, so what is tested is the image
  // descriptors it sees and not the pictures. One work-item does the writing, the one whose two
  // ids add up to 0.
  Dir dir;
  std::ofstream(dir / "f.cl")
      << "__kernel void f(__read_only image2d_t a, __read_only image2d_t b, __write_only image2d_t o,\n"
         "                __global int* r) {\n"
         "  if (get_global_id(0) + get_global_id(1) == 0) {\n"
         "    r[0] = get_image_channel_order(a); r[1] = get_image_channel_data_type(a);\n"
         "    r[2] = get_image_channel_order(b); r[3] = get_image_channel_data_type(b);\n"
         "    r[4] = get_image_channel_order(o); r[5] = get_image_channel_data_type(o); } }\n";
  // An 8 x 8 grey picture with 16-bit samples. Its depth is what makes the default format 16 bits;
  // its single channel does not narrow the order, which stays RGBA.
  std::vector<uint16_t> grey(8 * 8, 1000);
  std::string error;
  ASSERT_TRUE(common::write_png(dir / "g16.png", grey.data(), 8, 8, 1, 16, &error)) << error;
  const std::string a = " --test-picture 8", g16 = " --input " + (dir / "g16.png"), o = " --out " + (dir / "o.png");
  const uint32_t RGBA = TEXELCALL_CL_RGBA, R = TEXELCALL_CL_R, RG = TEXELCALL_CL_RG;
  const uint32_t U8 = TEXELCALL_CL_UNORM_INT8, U16 = TEXELCALL_CL_UNORM_INT16, F = TEXELCALL_CL_FLOAT,
                 H = TEXELCALL_CL_HALF_FLOAT;
  // The six words of want are order and type for a, then b, then o. In the fifth case R_UNORM_INT8
  // is in effect for the first picture and for --out, and rgba_float for the second picture alone,
  // hence R U8, RGBA F, R U8. Where no --format is given, the output takes the format of the first
  // image, as the second case shows with U16.
  const struct {
    std::string args;
    std::vector<uint32_t> want;
  } kCases[] = {
      {a + a + o, {RGBA, U8, RGBA, U8, RGBA, U8}},
      {g16 + a + o, {RGBA, U16, RGBA, U8, RGBA, U16}},
      // Images before the first --format take it.
      {a + " --format RGBA,FLOAT" + a + o, {RGBA, F, RGBA, F, RGBA, F}},
      {" --format r,unorm_int8" + a + " --format CL_RGBA,CL_HALF_FLOAT" + a + o, {R, U8, RGBA, H, RGBA, H}},
      {" --format R_UNORM_INT8" + a + o + " --format rgba_float" + a, {R, U8, RGBA, F, R, U8}},
      {" --out-format rg,float --format R_UNORM_INT8" + a + a + o, {R, U8, R, U8, RG, F}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const Result r = run(dir, (dir / "f.cl") + c.args + " --out-buffer " + (dir / "r.bin") + ":24 --quiet");
    ASSERT_EQ(r.status, 0) << r.err;
    // 24 bytes hold the six values; comparing the whole vectors also catches a short or absent
    // file.
    EXPECT_EQ(words(dir / "r.bin"), c.want);
  }
}

// --build-options: macros, include directories and the language version as
// clBuildProgram takes them.
TEST(RunCommandLine, BuildOptionsReachTheCompiler) {
  // SEVEN comes from a header that is found through -I alone, since it lies in a subdirectory and
  // not beside the kernel.
  Dir dir;
  ASSERT_EQ(mkdir((dir / "inc").c_str(), 0700), 0);
  std::ofstream(dir / "inc/seven.h") << "#define SEVEN 7\n";
  std::ofstream(dir / "b.cl")
      << "#include \"seven.h\"\n"
         "__kernel void b(__global int* r) { r[0] = X; r[1] = Y + SEVEN; r[2] = __OPENCL_C_VERSION__; }\n";
  // The single quotes make all the options one argument of the program, which then has to split it
  // itself. The leading and doubled spaces are there for that, as are the two spellings -DX=3 and
  // -D Y=4.
  const Result r = run(dir, (dir / "b.cl") + " --build-options ' -DX=3  -D Y=4 -I" + (dir / "inc") +
                                " -cl-std=CL1.2 -cl-mad-enable -w' --out-buffer " + (dir / "r.bin") + ":12 --global 1");
  ASSERT_EQ(r.status, 0) << r.err;
  // X is 3, Y + SEVEN is 4 + 7 = 11, and __OPENCL_C_VERSION__ is 120 for CL1.2.
  EXPECT_EQ(words(dir / "r.bin"), (std::vector<uint32_t>{3, 11, 120}));
}

// Every SNORM_INT16 code c >= 0 goes to the PNG sample round(c * 65535 / 32767)
// exactly; negative codes to 0.
TEST(RunPng, SignedNormalisedCodesScaleExactly) {
  // Work-item i, counted along the rows, writes the code i - 16. 129 rows give i up to 33023 and
  // codes from -16 to 33007; with 128 rows they would end at 32751, short of the largest code.
  Dir dir;
  std::ofstream(dir / "codes.cl")
      << "__kernel void codes(__write_only image2d_t d) {\n"
         "  int c = get_global_id(1) * 256 + get_global_id(0) - 16;\n"
         "  write_imagef(d, (int2)(get_global_id(0), get_global_id(1)), (float4)(c / 32767.0f)); }\n";
  const Result r =
      run(dir, (dir / "codes.cl") + " --size 256x129 --out-format R_SNORM_INT16 --out " + (dir / "c.png") + " --quiet");
  ASSERT_EQ(r.status, 0) << r.err;
  const common::Rgba16Image got = read(dir / "c.png");
  ASSERT_EQ(got.bits, 16);
  size_t wrong = 0;
  for (int64_t i = 0; i < 256 * 129; ++i) {
    // Codes above 32767 saturate when the image is written, so the last 240 pixels all hold 32767.
    const int64_t c = std::min<int64_t>(i - 16, 32767);
    // Rounding to nearest in whole numbers, by adding half the divisor before dividing, with both
    // terms doubled so that the half is exact. For c = 1 this is (131070 + 32767) / 65534 = 2, and
    // for c = 32767 it is 65535. The doubled product reaches 4,294,770,690, too large for a signed
    // 32-bit integer.
    const int64_t want = c < 0 ? 0 : (2 * c * 65535 + 32767) / (2 * 32767);
    // Only the red sample is checked: the format has one channel.
    wrong += got.rgba[size_t(i) * 4] != want;
  }
  EXPECT_EQ(wrong, 0u);
}

// Structs and unions by value take a file's bytes in the kernel's layout:
// padding, nested structs, arrays and vectors where the C layout puts them.
TEST(RunStructs, StructsAndUnionsBindFromTheirBytes) {
  Dir dir;
  std::ofstream(dir / "s.cl")
      << "typedef struct { char c; float4 v; short s; struct { uchar k[3]; double d; } in; } S;\n"
         "typedef union { float f; uint u; } U;\n"
         "__kernel void k(__global float* o, S s, int n, U u, __global uint* w) {\n"
         "  int i = get_global_id(0);\n"
         "  o[i] = s.c + s.v[i % 4] * n + s.s + s.in.k[i % 3] + (float)s.in.d;\n"
         "  w[i] = u.u + sizeof(S); }\n";
  // The layout of S: c at 0, v at 16, s at 32, in.k at 40, in.d at 48; 64
  // bytes (the float4's alignment).
  std::string bytes(64, '\x77');
  // The four values and their products with n = 3 (1.5, -6, 9.75 and 3000000) are exact in float,
  // so the result does not depend on whether the kernel's multiply and add are fused.
  const float v[4] = {0.5f, -2.0f, 3.25f, 1e6f};
  const short sh = -300;
  const double d = 0.125;
  // The bytes left untouched, which are the padding, keep the value 0x77. A member read from the
  // wrong offset then gives a visibly wrong number and not a harmless zero.
  bytes[0] = 5;
  std::memcpy(&bytes[16], v, 16);
  std::memcpy(&bytes[32], &sh, 2);
  // The third value is above 127, so reading k as signed char would give -6 and not 250.
  bytes[40] = 10, bytes[41] = 20, bytes[42] = char(250);
  std::memcpy(&bytes[48], &d, 8);
  std::ofstream(dir / "s.bin", std::ios::binary) << bytes;
  const uint32_t u = 0xDEADBEEF;
  std::ofstream(dir / "u.bin", std::ios::binary) << std::string(reinterpret_cast<const char*>(&u), 4);
  // The struct has to arrive the same way with linked bitcode, with the archives, and
  // unspecialised on one thread.
  for (const char* extra : {"", " --archives", " --no-specialise --threads 1"}) {
    SCOPED_TRACE(extra);
    // Files for by-value parameters are matched in order, s.bin to s and u.bin to u, with the
    // plain --arg for n between them as in the parameter list. The two output buffers hold 6 x 4 =
    // 24 bytes each.
    const Result r = run(dir, (dir / "s.cl") + " --out-buffer " + (dir / "o.bin") + ":24 --arg-file " +
                                  (dir / "s.bin") + " --arg 3 --arg-file " + (dir / "u.bin") + " --out-buffer " +
                                  (dir / "w.bin") + ":24 --global 6 --quiet" + extra);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint32_t> o = words(dir / "o.bin"), w = words(dir / "w.bin");
    ASSERT_EQ(o.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      const unsigned char k[3] = {10, 20, 250};
      // Written in the order of the kernel's own expression, because the later additions round: at
      // i = 3 the exact sum 2999715.125 has no float of its own. At i = 0 it is 5 + 1.5 - 300 + 10
      // + 0.125 = -283.375.
      const float want = float(5) + v[i % 4] * 3 + float(sh) + float(k[i % 3]) + float(d);
      uint32_t want_bits;
      std::memcpy(&want_bits, &want, 4);
      EXPECT_EQ(o[size_t(i)], want_bits) << i;
      // The kernel adds its own sizeof(S), so a layout of another size than 64 bytes shows here,
      // even if all the members were found.
      EXPECT_EQ(w[size_t(i)], u + 64) << i;
    }
  }
}

// A read_write image starts as its --input and is written to its --out; after
// atomic_work_item_fence(CLK_IMAGE_MEM_FENCE) a work-item reads its own
// writes. The same bits at one thread and on every core, linked or called.
TEST(RunReadWrite, AnInPlaceFilterReadsItsOwnWritesAfterTheFence) {
  // The second write of the kernel depends on reading back the first. If the fence were ignored,
  // the second read could return the value from before it, and the result would lack the factor k
  // and the gain.
  Dir dir;
  std::ofstream(dir / "rw.cl")
      << "__kernel void f(__read_only image2d_t g, __read_write image2d_t im, float k) {\n"
         "  int2 p = (int2)(get_global_id(0), get_global_id(1));\n"
         "  write_imagef(im, p, read_imagef(im, p) * k + read_imagef(g, p).x);\n"
         "  atomic_work_item_fence(CLK_IMAGE_MEM_FENCE, memory_order_acq_rel, memory_scope_work_item);\n"
         "  write_imagef(im, p, read_imagef(im, p) * 2.0f - 1.0f); }\n";
  // Shapes are rows, width, channels: 9 rows of 13 pixels, with four channels for the image
  // filtered in place and one for the gain. The width of 13 is less than one group of 16 lanes.
  common::NpyArray in{'f', 4, {9, 13, 4}, {}}, gain{'f', 4, {9, 13, 1}, {}};
  std::vector<float> values, gains;
  // Half-integers from -18.5 to 17.5 scaled by powers of two from 2^-5 to 2^5. None is zero, both
  // signs occur, and the exponents vary, so the steps of the filter round.
  for (int k = 0; k < 9 * 13 * 4; ++k) values.push_back(std::ldexp(float(k % 37) - 18.5f, k % 11 - 5));
  for (int k = 0; k < 9 * 13; ++k) gains.push_back(float(k) * 0.03125f - 1.0f);
  in.data.resize(values.size() * 4);
  std::memcpy(in.data.data(), values.data(), in.data.size());
  gain.data.resize(gains.size() * 4);
  std::memcpy(gain.data.data(), gains.data(), gain.data.size());
  std::string error;
  ASSERT_TRUE(common::write_npy(dir / "in.npy", in, &error)) << error;
  ASSERT_TRUE(common::write_npy(dir / "gain.npy", gain, &error)) << error;
  const float k = float(std::strtod("0.3", nullptr));
  std::vector<uint32_t> want;
  for (size_t i = 0; i < values.size(); ++i) {
    // Both passes of the kernel for one channel; the gain has one value for each pixel, shared by
    // its four channels, hence i / 4. For i = 0 the value is -0.578125, so first is -0.1734 - 1 =
    // -1.1734 and second about -3.3469.
    const float first = values[i] * k + gains[i / 4], second = first * 2.0f - 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &second, 4);
    want.push_back(bits);
  }
  for (const char* extra : {"", " --threads 1", " --archives", " --no-specialise"}) {
    SCOPED_TRACE(extra);
    // The inputs bind in parameter order: gain.npy to the read-only image and in.npy to the
    // read_write one. The read_write image uses up an --input and the --out, although it is one
    // parameter.
    const Result r = run(dir, (dir / "rw.cl") + " --input " + (dir / "gain.npy") + " --input " + (dir / "in.npy") +
                                  " --out " + (dir / "out.npy") + " --arg 0.3 --quiet" + extra);
    ASSERT_EQ(r.status, 0) << r.err;
    common::NpyArray got;
    ASSERT_TRUE(common::read_npy(dir / "out.npy", &got, &error)) << error;
    EXPECT_EQ(got.shape, in.shape);
    std::vector<uint32_t> bits(got.data.size() / 4);
    std::memcpy(bits.data(), got.data.data(), got.data.size());
    // Compared as bit patterns and not as floats, so the sign of a zero or a difference in the
    // last bit counts.
    EXPECT_EQ(bits, want);
  }
  // From a PNG and to one: the image takes the input's format and size.
  const Result png = run(
      dir, (dir / "rw.cl") + " --test-picture 16 --test-picture 16 --out " + (dir / "o.png") + " --arg 0.5 --quiet");
  ASSERT_EQ(png.status, 0) << png.err;
  // Here the output size comes from the picture bound to the read_write image, as no --size is
  // given.
  EXPECT_EQ(read(dir / "o.png").width, 16u);
}

// .npy images hold the stored channel values: float and half data with NaN
// payloads, -0, infinities and denormals, and integers with negatives, go
// through a copy kernel bit for bit, their format from dtype and channels
// or from --format; 3D images take planes x rows x width x channels.
TEST(RunNpy, StoredValuesGoInAndComeOutBitForBit) {
  // Three copy kernels, because the read and write functions have to match the channel type: the f
  // forms for float, half and normalised data, the i forms for signed and the ui forms for
  // unsigned integers.
  Dir dir;
  std::ofstream(dir / "copyf.cl")
      << "__kernel void c(__read_only image2d_t s, __write_only image2d_t d) {\n"
         "  int2 p = (int2)(get_global_id(0), get_global_id(1)); write_imagef(d, p, read_imagef(s, p)); }\n";
  std::ofstream(dir / "copyi.cl")
      << "__kernel void c(__read_only image2d_t s, __write_only image2d_t d) {\n"
         "  int2 p = (int2)(get_global_id(0), get_global_id(1)); write_imagei(d, p, read_imagei(s, p)); }\n";
  std::ofstream(dir / "copy3.cl") << "__kernel void c(__read_only image3d_t s, __write_only image3d_t d) {\n"
                                     "  int4 p = (int4)(get_global_id(0), get_global_id(1), get_global_id(2), 0);\n"
                                     "  write_imageui(d, p, read_imageui(s, p)); }\n";
  // Fills an array of the given shape by repeating the values. For integers the number of the
  // round is added, so repeated runs are not identical and a mix-up of rows or planes shows.
  // Floats are repeated unchanged, since adding 1 to the bits could turn one special value into
  // another.
  auto bits = [](std::vector<uint64_t> shape, char kind, int bytes, const std::vector<uint32_t>& values) {
    common::NpyArray a{kind, bytes, shape, {}};
    size_t n = 1;
    for (const uint64_t d : shape) n *= size_t(d);
    for (size_t k = 0; k < n; ++k) {
      // Integers vary from one round of the values to the next.
      const uint32_t v = values[k % values.size()] + (kind == 'f' ? 0 : uint32_t(k / values.size()));
      // The first bytes of v on a little-endian machine are its low ones, so one table serves
      // every width. In two bytes 0x80000000 becomes 0 and 0x7fffffff becomes -1.
      a.data.insert(a.data.end(), reinterpret_cast<const unsigned char*>(&v),
                    reinterpret_cast<const unsigned char*>(&v) + bytes);
    }
    return a;
  };
  // Quiet NaNs with payloads, -0, infinities, denormals, the largest values
  // (signalling half NaNs come back quiet: read_imagef widens them).
  const std::vector<uint32_t> floats = {0x7fc00001, 0xffc12345, 0x80000000, 0x7f800000, 0xff800000, 0x00000001,
                                        0x807fffff, 0x7f7fffff, 0x3f800000, 0xbf800000, 0x00800000};
  const std::vector<uint32_t> halves = {0x7e01, 0xfe3f, 0x8000, 0x7c00, 0xfc00, 0x0001, 0x83ff, 0x7bff, 0x3c00, 0xbc00};
  // As 32-bit numbers these are the smallest, -1, 0, 1, the largest and -2.
  const std::vector<uint32_t> ints = {0x80000000, 0xffffffff, 0, 1, 0x7fffffff, 0xfffffffe};
  // Where a format is given, it applies to the input and is inherited by the output, so any
  // reordering of channels, as in the BGRA case, is undone on the way out. The stored bytes must
  // therefore match there too.
  const struct {
    const char* kernel;
    std::string format;  // --format, "" for the one the array gives
    common::NpyArray in;
    const char* inferred;  // the output's format is the input's
  } kCases[] = {
      {"copyf.cl", "", bits({5, 7, 4}, 'f', 4, floats), "RGBA_FLOAT"},
      {"copyf.cl", "", bits({3, 9, 1}, 'f', 4, floats), "R_FLOAT"},
      {"copyf.cl", "", bits({6, 5, 2}, 'f', 2, halves), "RG_HALF_FLOAT"},
      {"copyf.cl", " --format luminance,half_float", bits({6, 5, 1}, 'f', 2, halves), nullptr},
      {"copyi.cl", "", bits({4, 3, 4}, 'i', 4, ints), "RGBA_SIGNED_INT32"},
      {"copyi.cl", " --format RGBA_SIGNED_INT16", bits({4, 3, 4}, 'i', 2, ints), nullptr},
      {"copyi.cl", " --format R_SIGNED_INT8", bits({4, 3, 1}, 'i', 1, ints), nullptr},
      {"copyf.cl", "", bits({4, 3, 4}, 'u', 1, ints), "RGBA_UNORM_INT8"},
      {"copyf.cl", " --format BGRA_UNORM_INT8", bits({4, 3, 4}, 'u', 1, ints), nullptr},
      {"copyf.cl", "", bits({4, 3, 2}, 'i', 2, ints), "RG_SNORM_INT16"},
      {"copy3.cl", " --format RGBA_UNSIGNED_INT16", bits({3, 4, 5, 4}, 'u', 2, ints), nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.kernel) + c.format + " " + c.in.dtype() + " " + std::to_string(c.in.shape[0]));
    std::string error;
    ASSERT_TRUE(common::write_npy(dir / "in.npy", c.in, &error)) << error;
    // The same file names are used again in each round, so the status has to be checked before
    // out.npy is read; otherwise the array of the round before could be compared.
    const Result r = run(
        dir, (dir / c.kernel) + c.format + " --input " + (dir / "in.npy") + " --out " + (dir / "out.npy") + " --quiet");
    ASSERT_EQ(r.status, 0) << r.err;
    common::NpyArray got;
    ASSERT_TRUE(common::read_npy(dir / "out.npy", &got, &error)) << error;
    EXPECT_EQ(got.dtype(), c.in.dtype());
    EXPECT_EQ(got.shape, c.in.shape);
    // EXPECT_TRUE on the comparison and not EXPECT_EQ, which on a failure would print both arrays.
    EXPECT_TRUE(got.data == c.in.data);
  }
}

// numpy's own files in, and ours read by numpy (when python3-numpy is installed).
TEST(RunNpy, NumpyReadsAndWritesTheSameFiles) {
  // The interpreter is given by its full path so that the check here and the script run below use
  // the same one.
  if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-numpy is not installed";
  Dir dir;
  // The kernel negates and does not copy, so that the script can tell the program's output from
  // its own input.
  std::ofstream(dir / "neg.cl")
      << "__kernel void n(__read_only image2d_t s, __write_only image2d_t d) {\n"
         "  int2 p = (int2)(get_global_id(0), get_global_id(1)); write_imagef(d, p, -read_imagef(s, p)); }\n";
  // The array is the integers 0 to 119 seen as floats, all of them zero or denormal, with the
  // first pixel replaced by a NaN, minus infinity, minus zero and the smallest denormal. Negation
  // flips the sign bit and nothing else, so the expected result is an XOR with 0x80000000. It is
  // compared as integers because a NaN never equals itself.
  std::ofstream(dir / "np.py")
      << "import numpy as np, subprocess, sys\n"
         "a = np.arange(6 * 5 * 4, dtype=np.uint32).view(np.float32).reshape(6, 5, 4).copy()\n"
         "a.view(np.uint32)[0, 0] = [0x7fc00001, 0xff800000, 0x80000000, 0x00000001]\n"
         "np.save(sys.argv[1] + '/in.npy', a)\n"
         "r = subprocess.run([sys.argv[2], sys.argv[1] + '/neg.cl', '--input', sys.argv[1] + '/in.npy', '--out',\n"
         "                    sys.argv[1] + '/out.npy', '--quiet'])\n"
         "b = np.load(sys.argv[1] + '/out.npy')\n"
         "want = a.view(np.uint32) ^ np.uint32(0x80000000)\n"
         "sys.exit(0 if r.returncode == 0 and b.dtype == np.float32 and b.shape == a.shape and\n"
         "         (b.view(np.uint32) == want).all() else 1)\n";
  // The script's exit status carries the verdict: 0 needs a successful run and the right dtype,
  // shape and bits.
  EXPECT_EQ(std::system(("/usr/bin/python3 " + (dir / "np.py") + " " + dir.path() + " " + kRun).c_str()), 0);
}

// Buffers lie between inaccessible pages: the first access past either end
// stops the run with the buffer's name, a non-zero status and no output;
// a buffer of N elements ends exactly at its page whatever N.
TEST(RunGuards, AnAccessPastABufferNamesItAndLeavesNoOutput) {
  // The kernel's shift argument moves every access, so one source serves both for running past the
  // end and for starting before the beginning.
  Dir dir;
  std::ofstream(dir / "k.cl") << "__kernel void k(__global int* out, __global const int* in, int shift) {\n"
                                 "  int i = get_global_id(0) + shift; out[i] = in[i] + 1; }\n";
  std::ofstream(dir / "w.cl") << "__kernel void w(__global char* out) { out[get_global_id(0)] = 1; }\n";
  // The index lies 0x4000000 ints, or 256 MiB, below the buffer, far from the pages around it. The
  // run then reports a plain crash and not a buffer's name.
  std::ofstream(dir / "wild.cl") << "__kernel void w(__global int* out) { out[get_global_id(0) - 0x4000000] = 1; }\n";
  std::string in;
  // The length of 4 is needed because the text holds zero bytes. Ten ints of 1 make the 40 bytes
  // that the --global counts below are measured against.
  for (int k = 0; k < 10; ++k) in.append("\x01\0\0\0", 4);
  std::ofstream(dir / "in.bin", std::ios::binary) << in;
  const std::string out = dir / "o.bin";
  // In the first case work-item 10 reads in[10], just past 40 bytes; in the second the output has
  // 36 bytes, so out[9] is the first write outside. For the start, -1100 ints are 4400 bytes: a
  // 40-byte buffer that ends at a 4096-byte page begins 4056 bytes into it, so the access lands
  // 344 bytes inside the page below.
  const struct {
    std::string args, message;
  } kCases[] = {
      {"k.cl --out-buffer " + out + ":40 --buffer " + (dir / "in.bin") + " --global 11 --arg 0",
       "kernel 'k' read past the end of buffer 1 (parameter 'in')"},
      {"k.cl --out-buffer " + out + ":36 --buffer " + (dir / "in.bin") + " --global 10 --arg 0",
       "kernel 'k' wrote past the end of buffer 0 (parameter 'out')"},
      // Before the start: the page below the buffer's first page.
      {"k.cl --out-buffer " + out + ":40 --buffer " + (dir / "in.bin") + " --global 1 --arg -1100",
       "kernel 'k' read before the start of buffer 1 (parameter 'in')"},
      // Odd sizes end at the page too, at one thread as at every core.
      {"w.cl --out-buffer " + out + ":13 --global 14", "kernel 'w' wrote past the end of buffer 0 (parameter 'out')"},
      {"w.cl --out-buffer " + out + ":4097 --global 4098 --threads 1",
       "kernel 'w' wrote past the end of buffer 0 (parameter 'out')"},
      {"wild.cl --out-buffer " + out + ":64 --global 1", "kernel 'w' crashed (SIGSEGV)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    // The args start with the kernel's file name, so joining the directory in front makes it a
    // full path.
    const Result r = run(dir, (dir / c.args) + " --quiet");
    EXPECT_NE(r.status, 0);
    // The newline after the message is part of the search, so the line must end there with nothing
    // added.
    EXPECT_NE(r.err.find("texelcall-run: " + c.message + "\n"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(out));
    EXPECT_NE(std::system(("ls '" + dir.path() + "' | grep -q tmp-").c_str()), 0);
  }
  // In bounds, the same kernels run.
  ASSERT_EQ(run(dir, (dir / "w.cl") + " --out-buffer " + out + ":13 --global 13").status, 0);
  // This also shows that out could be written all along, so its absence in the cases above was due
  // to the faults.
  EXPECT_EQ(slurp(out), std::string(13, '\x01'));
}

// Images too end against an inaccessible page, their pixels aligned for
// every access the library makes (16 bytes at least), whatever the size.
TEST(RunGuards, ImagePixelsEndAgainstAnInaccessiblePage) {
  // Asked of the system and not assumed, because the size of a page differs between machines.
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // The sizes run from a single one-byte pixel to a row of 1024 x 4 = 4096 bytes, which fills a 4
  // KiB page by itself; 4097 two-byte pixels go just beyond two such pages.
  const struct {
    const char* format;
    run::Shape shape;
    uint32_t w, h, d;
  } kCases[] = {{"R_UNORM_INT8", run::Shape::image2d, 1, 1, 1},
                {"RGBA_FLOAT", run::Shape::image2d, 7, 5, 1},
                {"RG_HALF_FLOAT", run::Shape::image3d, 3, 4, 5},
                {"R_SIGNED_INT16", run::Shape::image1d, 4097, 1, 1},
                {"RGBA_UNORM_INT8", run::Shape::image2d, 1024, 1, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.format);
    run::Format f;
    ASSERT_TRUE(run::parse_format(c.format, &f));
    run::Image im;
    std::string error;
    ASSERT_TRUE(run::make_image(&im, f, c.shape, c.w, c.h, c.d, &error)) << error;
    const uintptr_t start = reinterpret_cast<uintptr_t>(im.pixels);
    // The padding of rows and slices is counted as part of the image, since it is the padded end
    // that has to meet the page and not the last visible pixel.
    const uint64_t bytes = im.slice_pitch * im.depth * im.layers;
    EXPECT_EQ(im.storage.size(), bytes);
    EXPECT_EQ((start + bytes) % page, 0u);
    // With the end on a page boundary, the start can be a multiple of 16 only if the byte count is
    // one too. The 1 x 1 image of one-byte pixels therefore has to take up at least 16 bytes.
    EXPECT_EQ(start % 16, 0u);
  }
}

// SIGINT and SIGTERM during a run remove its temporary outputs.
TEST(RunGuards, AStoppedRunLeavesNoTemporaryFiles) {
  // The volatile pointer keeps the compiler from replacing the loop by its sum, so the kernel is
  // still running when the signal comes.
  Dir dir;
  std::ofstream(dir / "slow.cl") << "__kernel void s(__global volatile int* p) {\n"
                                    "  for (int k = 0; k < 2000000000; ++k) p[get_global_id(0)] += k; }\n";
  for (const char* sig : {"INT", "TERM"}) {
    SCOPED_TRACE(sig);
    // timeout sends the signal after 2 seconds. That is meant to be long enough for the kernel to
    // be compiled and started, so the signal arrives while the temporary output exists.
    const std::string cmd = "timeout -s " + std::string(sig) + " 2 " + kRun + " " + (dir / "slow.cl") +
                            " --out-buffer " + (dir / "o.bin") + ":64 --global 16 --quiet 2>/dev/null";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 124) << raw;  // timeout's status: the run was stopped
    EXPECT_FALSE(exists(dir / "o.bin"));
    EXPECT_NE(std::system(("ls '" + dir.path() + "' | grep -q tmp-").c_str()), 0);
  }
}

// --link: a user's bitcode library serves what the kernel declares.
TEST(RunLink, UserBitcodeLibraryServesTheKernelsOwnFunctions) {
  // k.cl declares twice without defining it, so the kernel compiles but cannot be completed
  // without the library.
  Dir dir;
  std::ofstream(dir / "lib.cl") << "int twice(int v) { return 2 * v; }\n";
  std::ofstream(dir / "k.cl") << "int twice(int v);\n"
                                 "__kernel void k(__global int* out) { size_t i = get_global_id(0); out[i] = twice((int)i); }\n";
  // The library compiled by the kernel compile line, to bitcode.
  std::string compile = TEXELCALL_CLANG;
  // The macro expands to a comma-separated list of string literals, which the braces turn into
  // something to loop over. Using the kernels' own flags keeps the library's target and calling
  // conventions equal to theirs.
  for (const char* flag : {TEXELCALL_KERNEL_COMPILE_FLAGS}) compile += std::string(" ") + flag;
  compile += " -cl-std=CL2.0 -emit-llvm -c " + (dir / "lib.cl") + " -o " + (dir / "lib.bc");
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  // The refusal is checked first, which shows that the success below is owed to --link. twice has
  // no mangled name, being an ordinary OpenCL C function, so no parameter types follow it in the
  // message as they do for erf.
  const Result without = run(dir, (dir / "k.cl") + " --out-buffer " + (dir / "o.bin") + ":64 --global 16");
  EXPECT_NE(without.status, 0);
  EXPECT_NE(without.err.find("provides: twice ("), std::string::npos) << without.err;
  const Result with = run(dir, (dir / "k.cl") + " --link " + (dir / "lib.bc") + " --out-buffer " + (dir / "o.bin") +
                                   ":64 --global 16");
  ASSERT_EQ(with.status, 0) << with.err;
  const std::vector<uint32_t> got = words(dir / "o.bin");
  ASSERT_EQ(got.size(), 16u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], 2 * i);
}

// Ranges that are no multiple of the 16 work-items a call runs: every id
// once, nothing beyond; a kernel asking for its local id runs one per call.
TEST(RunRanges, EveryWorkItemRunsOnceWhateverTheRange) {
  // Both kernels add to the output and do not assign, so a work-item that ran twice would double
  // its element and one left out would leave it 0.
  Dir dir;
  std::ofstream(dir / "ids.cl")
      << "__kernel void ids(__global uint* out) {\n"
         "  size_t i = get_global_id(1) * get_global_size(0) + get_global_id(0); out[i] += (uint)i + 1; }\n"
         "__kernel void local_ids(__global uint* out) {\n"
         "  size_t i = get_global_id(1) * get_global_size(0) + get_global_id(0); out[i] += (uint)get_local_id(0) + 1; }\n";
  for (const char* kernel : {"ids", "local_ids"})
    for (const char* range : {"37x3", "16x2", "1x5", "100"}) {
      SCOPED_TRACE(std::string(kernel) + " " + range);
      // The buffer has 512 words, far more than the largest range uses, so writes beyond the range
      // would show. The two-dimensional ranges get "x1" and so are passed with three dimensions.
      // local_ids gets groups of 4, of which the last in a row of 37 has a single work-item.
      const Result r = run(dir, (dir / "ids.cl") + " --kernel " + kernel + " --out-buffer " + (dir / "o.bin") +
                                    ":2048 --global " + range + (std::string(kernel) == "local_ids" ? " --local 4" : "") +
                                    (std::string(range).find('x') == std::string::npos ? "" : "x1"));
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string bytes = slurp(dir / "o.bin");
      ASSERT_EQ(bytes.size(), 2048u);
      const std::string g = range;
      // stoul stops at the first character that is no digit, so "37x3" gives a width of 37 and the
      // text after the x gives 3 rows.
      const size_t w = std::stoul(g), h = g.find('x') == std::string::npos ? 1 : std::stoul(g.substr(g.find('x') + 1));
      for (size_t i = 0; i < 512; ++i) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + 4 * i, 4);
        // Local ids start again in every row, hence i % w before % 4. In the 37 x 3 range element
        // 40 is x = 3 of the second row, with local id 3 and value 4.
        const uint32_t want = i >= w * h ? 0 : std::string(kernel) == "ids" ? uint32_t(i + 1) : uint32_t(i % w % 4 + 1);
        ASSERT_EQ(v, want) << i;
      }
    }
}

// The PNG's colour type and depth: from the format's channels, or --png.
TEST(RunPng, ChannelsFollowTheOrderOrTheOption) {
  // The file's own header is checked as well as the decoded picture, because the reader expands
  // every PNG to four channels and would hide the colour type.
  Dir dir;
  const struct {
    const char* args;
    int colour_type, depth;  // IHDR: 0 grey, 2 RGB, 4 grey-alpha, 6 RGBA
  } kCases[] = {
      {"--out-format RGBA_UNORM_INT8", 6, 8},   {"--out-format R_UNORM_INT8", 0, 8},
      {"--out-format RG_UNORM_INT16", 4, 16},   {"--out-format RGBA_FLOAT", 6, 16},
      {"--png rgb", 2, 8},                      {"--png grey-alpha --out-format RGBA_UNORM_INT16", 4, 16},
      {"--out-format LUMINANCE_UNORM_INT8", 0, 8},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const Result r = run(dir, example("generator.cl") + " --size 8x4 --out " + (dir / "o.png") + " " + c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = slurp(dir / "o.png");
    ASSERT_GT(png.size(), 26u);
    // The 8-byte signature, 8 bytes of chunk length and type, and 4 bytes each of width and height
    // come first, which puts the bit depth at byte 24 and the colour type at byte 25.
    EXPECT_EQ(int(png[24]), c.depth);
    EXPECT_EQ(int(png[25]), c.colour_type);
    const common::Rgba16Image img = read(dir / "o.png");
    EXPECT_EQ(img.width, 8u);
    // Pixel (3, 2): the generator's red is (3 ^ 2) / 255, green 3 / 255.
    const uint16_t* px = &img.rgba[(2 * 8 + 3) * 4];
    // 65535 / 255 = 257, so an 8-bit code v becomes v x 257 in a 16-bit file, and 3 becomes 771.
    const uint16_t scale = c.depth == 16 ? 257 : 1;
    EXPECT_EQ(px[0], 1 * scale);
    // The grey types hold no green sample, so there is nothing to compare for them.
    if (c.colour_type == 2 || c.colour_type == 6) {
      EXPECT_EQ(px[1], 3 * scale);
    }
    // Grey-alpha: RG keeps its y lane as the alpha sample, other orders their alpha.
    if (c.colour_type == 4) {
      EXPECT_EQ(px[3], (std::string(c.args).find("RG_") != std::string::npos ? 3 : 255) * scale);
    }
  }
}

// The non-image built-ins (maths, conversions, common, geometric) come from
// their bitcode module or, with --archives, from their archive: the same bits.
TEST(RunBuiltins, NonImageBuiltInsLinkFromTheirBitcodeAsFromTheirArchive) {
  Dir dir;
  // One expression takes in a function of each group, including a saturating conversion whose
  // input leaves the range of int for part of the work-items.
  std::ofstream(dir / "m.cl") << "__kernel void m(__global float* out) {\n"
                                 "  size_t i = get_global_id(0); float x = (float)i * 0.37f - 3.0f;\n"
                                 "  out[i] = sin(x) + sqrt(fabs(x)) + convert_float(convert_int_sat(x * 1e9f)) +\n"
                                 "           clamp(x, -0.5f, 2.0f) + dot((float4)(x), (float4)(1.0f, 2.0f, 3.0f, 4.0f)); }\n";
  const std::string args = (dir / "m.cl") + " --global 64 --quiet --out-buffer ";
  const Result linked = run(dir, args + (dir / "linked.bin") + ":256");
  ASSERT_EQ(linked.status, 0) << linked.err;
  const Result archives = run(dir, args + (dir / "archives.bin") + ":256 --archives");
  ASSERT_EQ(archives.status, 0) << archives.err;
  const std::string a = slurp(dir / "linked.bin"), b = slurp(dir / "archives.bin");
  ASSERT_EQ(a.size(), 256u);
  // The strict check: equal bytes mean equal bits in all 64 results. The two checks after it make
  // sure the shared result is also right, which equality alone would not show.
  EXPECT_EQ(a, b);
  float v;
  std::memcpy(&v, a.data() + 4 * 20, 4);  // x = 4.4: the conversion saturates to 2^31 - 1
  // clamp gives 2.0 and the dot product is 4.4 x (1 + 2 + 3 + 4) = 44. Floats at 2^31 are 256
  // apart, so the small terms are mostly lost in rounding, and the tolerance of 300 is a little
  // over one step.
  EXPECT_NEAR(v, 2147483648.0f + std::sin(4.4f) + std::sqrt(4.4f) + 2.0f + 44.0f, 300.0f);
  std::memcpy(&v, a.data() + 4 * 10, 4);  // x = 0.7
  // Here 0.7 x 1e9 fits in an int and is not saturated. Floats near 7e8 are 64 apart, which is the
  // tolerance.
  EXPECT_NEAR(v, std::sin(0.7f) + std::sqrt(0.7f) + 7e8f + 0.7f + 7.0f, 64.0f);
}

// 16-bit and grey pictures in, the format's channels out.
TEST(RunPng, SixteenBitAndGreyPicturesKeepTheirSamples) {
  Dir dir;
  std::vector<uint16_t> grey(8 * 4);
  // The samples run from 7 to 62007, and none is a multiple of 257, so a path through 8 bits would
  // change every one of them.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint16_t(i * 2000 + 7);
  std::string error;
  ASSERT_TRUE(common::write_png(dir / "grey16.png", grey.data(), 8, 4, 1, 16, &error)) << error;
  std::ofstream(dir / "copy.cl") << "__kernel void copy(__read_only image2d_t s, __write_only image2d_t d) {\n"
                                    "  int2 p = (int2)(get_global_id(0), get_global_id(1)); write_imagef(d, p, read_imagef(s, p)); }\n";
  for (const char* format : {"RGBA_UNORM_INT16", "R_UNORM_INT16", "LUMINANCE_UNORM_INT16"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(run(dir, (dir / "copy.cl") + " --input " + (dir / "grey16.png") + " --format " + format + " --out " +
                           (dir / "out.png")).status, 0);
    const common::Rgba16Image got = read(dir / "out.png");
    ASSERT_EQ(got.bits, 16);
    ASSERT_EQ(got.width, 8u);
    // The copy is exact: the 16-bit code has to come back unchanged after being turned into a
    // float and stored again. The first of the four samples is compared, since the input is grey.
    for (size_t i = 0; i < grey.size(); ++i) EXPECT_EQ(got.rgba[i * 4], grey[i]) << i;
  }
  // Without --format a 16-bit picture is RGBA_UNORM_INT16 and keeps its samples.
  ASSERT_EQ(run(dir, (dir / "copy.cl") + " --input " + (dir / "grey16.png") + " --out " + (dir / "out.png")).status, 0);
  const common::Rgba16Image same = read(dir / "out.png");
  ASSERT_EQ(same.bits, 16);
  for (size_t i = 0; i < grey.size(); ++i) EXPECT_EQ(same.rgba[i * 4], grey[i]) << i;
  // An 8-bit RGBA format writes 8-bit samples, rounded from the 16-bit ones.
  ASSERT_EQ(run(dir, (dir / "copy.cl") + " --input " + (dir / "grey16.png") + " --format RGBA_UNORM_INT8 --out " +
                         (dir / "out8.png"))
                .status,
            0);
  const common::Rgba16Image got = read(dir / "out8.png");
  ASSERT_EQ(got.bits, 8);
  // Scaled from 65535 to 255 with rounding to nearest, by adding about half the divisor: 2007
  // gives (511785 + 32767) / 65535 = 8, where the exact value is 7.81.
  for (size_t i = 0; i < grey.size(); ++i) EXPECT_EQ(got.rgba[i * 4], (grey[i] * 255 + 32767) / 65535) << i;
}

// Maths of constants and of an argument, hoisted out of the work-item loop,
// give the bits of the library's own functions (the archives' _Z3cosf ...
// called at each work-item): the optimiser merges and hoists the calls but
// never folds them with the host's libm.
TEST(RunBuiltins, HoistedMathsOfConstantsKeepTheLibrarysBits) {
  // Some calls have constant arguments, which an optimiser could work out while compiling, and
  // some take a, which is the same for all work-items and can be moved out of the loop. A result
  // folded with another library's cosine could differ in its last bit from one computed by a call.
  Dir dir;
  std::ofstream(dir / "c.cl")
      << "__kernel void c(__global float* out, float a) {\n"
         "  size_t i = get_global_id(0);\n"
         "  float4 v = cos((float4)(0.7f, 1e4f, -3.1f, a)) + sin(a) * (float)i;\n"
         "  float k[8] = {cos(0.7f), sin(0.7f), tan(1.3f), exp(2.9f), log(7.1f), pow(1.7f, a),\n"
         "                atan2(a, 0.3f), cosh(a) + cos(a)};\n"
         "  out[i] = k[i % 8] + v.x + v.y + v.z + v.w; }\n";
  const std::string args = (dir / "c.cl") + " --global 64 --quiet --arg 2.3 --out-buffer ";
  const Result linked = run(dir, args + (dir / "linked.bin") + ":256");
  ASSERT_EQ(linked.status, 0) << linked.err;
  const Result archives = run(dir, args + (dir / "archives.bin") + ":256 --archives");
  ASSERT_EQ(archives.status, 0) << archives.err;
  const std::string a = slurp(dir / "linked.bin"), b = slurp(dir / "archives.bin");
  ASSERT_EQ(a.size(), 256u);
  // The archives' run calls the functions and so gives the reference bits; the linked run has to
  // match them exactly.
  EXPECT_EQ(a, b);
  float v;
  std::memcpy(&v, a.data() + 4 * 1, 4);
  // Element 1 takes k[1] = sin(0.7). Each of the four lanes of v adds sin(a) x 1, hence the factor
  // 4. The host's functions serve here as a rough check of the values, with a tolerance, and not
  // of the bits.
  EXPECT_NEAR(v,
              std::sin(0.7f) + std::cos(0.7f) + std::cos(1e4f) + std::cos(-3.1f) + std::cos(2.3f) + 4 * std::sin(2.3f),
              1e-5f);
}

// Half images through the kernel: read_imageh is read_imagef rounded to half
// to nearest even (sampled at float and int coordinates, and without a
// sampler; of 2D images and 2D arrays; linked and from the archives),
// write_imageh stores what write_imagef of the half colour's float
// values stores, and convert_half4_rte and vstore_half_rtn round as the
// processor's conversion does in those modes.
template <int Mode>
__attribute__((target("f16c"))) uint16_t half_bits(float f) {
  // The rounding mode is an immediate operand of the instruction and has to be known when
  // compiling, which is why it is a template argument. The value sits in lane 0 of the vector both
  // before and after the conversion.
  return uint16_t(_mm_extract_epi16(_mm_cvtps_ph(_mm_set_ss(f), Mode), 0));
}
// The exact inverse: every half has a float of its own value, so nothing is rounded. The target
// attribute allows the instruction in these two helpers without building the whole file for it;
// the machine that runs the test must have F16C.
__attribute__((target("f16c"))) float half_value(uint16_t h) {
  return _mm_cvtss_f32(_mm_cvtph_ps(_mm_cvtsi32_si128(h)));
}

// Reads are tested against the float reads of the same run, which are rounded here by the
// processor's instruction. Writes are tested by running one kernel twice, with write_imageh and
// with write_imagef, and comparing the pictures; the buffers it fills on the way check the
// conversions by themselves.
TEST(RunHalf, HalfImagesReadAndWriteAsTheirFloatFormsRounded) {
  Dir dir;
  std::ofstream(dir / "h.cl")
      << "#pragma OPENCL EXTENSION cl_khr_fp16 : enable\n"
         "// Each work-item: read_imageh and read_imagef through the sampler at float\n"
         "// and int coordinates and without it, 3 half4 and 3 float4.\n"
         "__kernel void reads(__read_only image2d_t src, sampler_t s, __global half4* h, __global float4* f) {\n"
         "  const int x = get_global_id(0), y = get_global_id(1);\n"
         "  const size_t i = 3 * (y * get_global_size(0) + x);\n"
         "  const float2 c = (float2)(x * 0.37f + 0.3f, y * 0.61f - 0.2f);\n"
         "  const int2 ic = (int2)(x - 2, y + 1);\n"
         "  h[i] = read_imageh(src, s, c);\n"
         "  f[i] = read_imagef(src, s, c);\n"
         "  h[i + 1] = read_imageh(src, s, ic);\n"
         "  f[i + 1] = read_imagef(src, s, ic);\n"
         "  h[i + 2] = read_imageh(src, ic);\n"
         "  f[i + 2] = read_imagef(src, ic);\n"
         "}\n"
         "// The same on layers at float and int coordinates, 2 half4 and 2 float4.\n"
         "__kernel void layers(__read_only image2d_array_t src, sampler_t s, __global half4* h,\n"
         "                     __global float4* f) {\n"
         "  const int x = get_global_id(0), y = get_global_id(1);\n"
         "  const size_t i = 2 * (y * get_global_size(0) + x);\n"
         "  const float4 c = (float4)(x * 0.37f + 0.3f, y * 0.61f - 0.2f, (x + y) % 5 * 0.7f, 0.0f);\n"
         "  h[i] = read_imageh(src, s, c);\n"
         "  f[i] = read_imagef(src, s, c);\n"
         "  h[i + 1] = read_imageh(src, (int4)(x, y, y % 4, 0));\n"
         "  f[i + 1] = read_imagef(src, (int4)(x, y, y % 4, 0));\n"
         "}\n"
         "// A half colour from a formula, written by write_imageh (or, with AS_FLOAT,\n"
         "// by write_imagef of its float values), stored as half4 with the colour it\n"
         "// came from, and its x by vstore_half_rtn.\n"
         "__kernel void writes(__write_only image2d_t dst, __global half4* h, __global half* rtn) {\n"
         "  const int x = get_global_id(0), y = get_global_id(1);\n"
         "  const size_t i = y * get_global_size(0) + x;\n"
         "  const float4 v = (float4)(x, y, x + y, -x) * 0.0371f + (float4)(0.0f, 0.5f, -0.25f, 1.0f);\n"
         "  const half4 c = convert_half4_rte(v);\n"
         "  half4 d = c * (half)0.75f + (half4)(0.125f);\n"
         "#ifdef AS_FLOAT\n"
         "  write_imagef(dst, (int2)(x, y), convert_float4(d));\n"
         "#else\n"
         "  write_imageh(dst, (int2)(x, y), d);\n"
         "#endif\n"
         "  h[2 * i] = c;\n"
         "  h[2 * i + 1] = d;\n"
         "  vstore_half_rtn(v.x, i, rtn);\n"
         "}\n";
  const std::string k = dir / "h.cl";
  constexpr int n = 32;
  // The reads: kernel and options, and the half4 (and float4) it stores.
  const struct {
    std::string args;
    // The number of half4 values stored, equal to the number of float4 values: 3 for each of 32 x
    // 32 work-items, or 2 for each of 32 x 8.
    int reads;
  } cases[] = {
      {"--kernel reads --test-picture 32 --global 32x32", 3 * n * n},
      {"--kernel reads --test-picture 32 --global 32x32 --archives", 3 * n * n},  // the archives' read_imageh
      {"--kernel layers --test-picture 32 --depth 4 --global 32x8", 2 * n * 8},
  };
  for (const auto& c : cases) {
    // A half4 takes 8 bytes and a float4 16, so 3072 reads need buffers of 24576 and 49152 bytes.
    // The kernels index by the global size, so the range in args and the count have to be changed
    // together.
    const Result r = run(dir, k + " " + c.args + " --format RGBA_HALF_FLOAT --sampler CLAMP,false,LINEAR --quiet" +
                                  " --out-buffer " + (dir / "h.bin") + ":" + std::to_string(8 * c.reads) +
                                  " --out-buffer " + (dir / "f.bin") + ":" + std::to_string(16 * c.reads));
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    const std::string h = slurp(dir / "h.bin"), f = slurp(dir / "f.bin");
    ASSERT_EQ(h.size(), 8u * c.reads);
    ASSERT_EQ(f.size(), 16u * c.reads);
    int inexact = 0;  // lanes whose float is no half: the rounding is seen
    for (int i = 0; i < 4 * c.reads; ++i) {
      float v;
      uint16_t got;
      std::memcpy(&v, f.data() + 4 * i, 4);
      std::memcpy(&got, h.data() + 2 * i, 2);
      const uint16_t want = half_bits<_MM_FROUND_TO_NEAREST_INT>(v);
      ASSERT_EQ(got, want) << c.args << ": lane " << i << " of " << v;
      // Rounding toward zero gives another result than rounding to nearest just where the nearest
      // half lies farther from zero. The lanes counted are therefore ones where a conversion that
      // simply cut off bits would have failed the comparison above.
      inexact += half_bits<_MM_FROUND_TO_ZERO>(v) != want;
    }
    EXPECT_GT(inexact, 50) << c.args;
  }

  const std::string writes = k + " --kernel writes --size 32x32 --out-format RGBA_HALF_FLOAT --quiet";
  // Each of the 1024 work-items stores two half4, 16 bytes, in the first buffer and one half, 2
  // bytes, in the second.
  const std::string buffers = " --out-buffer " + (dir / "c.bin") + ":" + std::to_string(16 * n * n) + " --out-buffer " +
                              (dir / "rtn.bin") + ":" + std::to_string(2 * n * n);
  const Result wh = run(dir, writes + " --out " + (dir / "h.png") + buffers);
  ASSERT_EQ(wh.status, 0) << wh.err;
  // Read before the second run, which is given the same buffer files and overwrites them. The
  // values checked below are thus those of the write_imageh run.
  const std::string c = slurp(dir / "c.bin"), rtn = slurp(dir / "rtn.bin");
  const Result wf = run(dir, writes + " -D AS_FLOAT --out " + (dir / "f.png") + buffers);
  ASSERT_EQ(wf.status, 0) << wf.err;
  EXPECT_EQ(slurp(dir / "h.png"), slurp(dir / "f.png"));
  ASSERT_EQ(c.size(), 16u * n * n);
  ASSERT_EQ(rtn.size(), 2u * n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The kernel's v, lane by lane: x, y, x + y and -x, each scaled by 0.0371 and then shifted.
      const float v[4] = {float(x) * 0.0371f + 0.0f, float(y) * 0.0371f + 0.5f, float(x + y) * 0.0371f - 0.25f,
                          float(-x) * 0.0371f + 1.0f};
      const int i = y * n + x;
      for (int l = 0; l < 4; ++l) {
        uint16_t got, mixed;
        // Work-item i owns halves 8i to 8i + 7: the first four are the converted colour c, the
        // last four are d, computed from c in half arithmetic. For i = 2 they start at halves 16
        // and 20.
        std::memcpy(&got, c.data() + 2 * (8 * i + l), 2);
        std::memcpy(&mixed, c.data() + 2 * (8 * i + 4 + l), 2);
        ASSERT_EQ(got, half_bits<_MM_FROUND_TO_NEAREST_INT>(v[l])) << x << "," << y << " lane " << l;
        // half arithmetic: each operation rounded to half
        const float product = half_value(half_bits<_MM_FROUND_TO_NEAREST_INT>(half_value(got) * 0.75f));
        // The product is rounded to half before the sum is formed, and the sum is rounded again.
        // The product in float is exact, as an 11-bit significand times the 2-bit one of 0.75 fits
        // in 24 bits, so the rounding to half is the only one, as in real half arithmetic.
        ASSERT_EQ(mixed, half_bits<_MM_FROUND_TO_NEAREST_INT>(product + 0.125f)) << x << "," << y << " lane " << l;
      }
      uint16_t down;
      std::memcpy(&down, rtn.data() + 2 * i, 2);
      // Rounding downward, for the x lane alone, which is the one the kernel stores with
      // vstore_half_rtn.
      ASSERT_EQ(down, half_bits<_MM_FROUND_TO_NEG_INF>(v[0])) << x << "," << y;
    }
  // The picture is not one colour: the writes were seen.
  const common::Rgba16Image png = read(dir / "h.png");
  // Two blank pictures would also have been equal, so the number of distinct reds is counted as
  // proof of varied content.
  std::set<uint16_t> reds;
  for (size_t i = 0; i < png.rgba.size(); i += 4) reds.insert(png.rgba[i]);
  EXPECT_GT(reds.size(), 20u);
}

// A half image round trip through .npy: every half code in, read_imageh and
// write_imageh, every code out; a signalling NaN comes back quiet (its
// fraction kept), as the reads' float NaN is.
TEST(RunHalf, EveryHalfCodeRoundTripsThroughReadAndWriteImageh) {
  Dir dir;
  std::ofstream(dir / "copy.cl") << "#pragma OPENCL EXTENSION cl_khr_fp16 : enable\n"
                                    "__kernel void copy(__read_only image2d_t src, __write_only image2d_t dst) {\n"
                                    "  const int2 c = (int2)(get_global_id(0), get_global_id(1));\n"
                                    "  write_imageh(dst, c, read_imageh(src, c));\n"
                                    "}\n";
  // 128 x 128 pixels of 4 channels are 65536 values, exactly one for each 16-bit code. No --format
  // is given, so the half format is taken from the array.
  common::NpyArray in{'f', 2, {128, 128, 4}, {}};
  in.data.resize(65536 * 2);
  for (uint32_t code = 0; code < 65536; ++code) {
    const uint16_t h = uint16_t(code);
    // The code equals its position in the array, so a value that comes back in the wrong place
    // shows as well as a changed one.
    std::memcpy(in.data.data() + 2 * code, &h, 2);
  }
  std::string error;
  ASSERT_TRUE(common::write_npy(dir / "in.npy", in, &error)) << error;
  const Result r =
      run(dir, (dir / "copy.cl") + " --input " + (dir / "in.npy") + " --out " + (dir / "out.npy") + " --quiet");
  ASSERT_EQ(r.status, 0) << r.err;
  common::NpyArray out;
  ASSERT_TRUE(common::read_npy(dir / "out.npy", &out, &error)) << error;
  EXPECT_EQ(out.kind, 'f');
  EXPECT_EQ(out.bytes, 2);
  EXPECT_EQ(out.shape, in.shape);
  ASSERT_EQ(out.data.size(), in.data.size());
  for (uint32_t code = 0; code < 65536; ++code) {
    uint16_t got;
    std::memcpy(&got, out.data.data() + 2 * code, 2);
    // A half is a NaN when its five exponent bits are all set and its fraction is not 0; with
    // fraction 0 it is an infinity and must come back unchanged. Bit 0x0200, the top one of the
    // fraction, marks a quiet NaN: 0x7C01 is expected as 0x7E01, while 0x7E01 stays as it is.
    const bool nan = (code & 0x7C00u) == 0x7C00u && (code & 0x03FFu);
    ASSERT_EQ(got, nan ? uint16_t(code | 0x0200u) : uint16_t(code)) << std::hex << code;
  }
}

}  // namespace
