// What the conformance-style image tests share: the image types with the
// kernel image type and coordinate each takes, images made through the
// OpenCL API (1D buffer and 2D images of a buffer's memory too), one program
// of every read kernel, and the formats the platform lists for a type.
#ifndef TEXELCALL_TESTS_ICD_CONFORM_H
#define TEXELCALL_TESTS_ICD_CONFORM_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cl_formats.h"
#include "codec_model.h"
#include "icd_test.h"

namespace tc_conform {

using tc_icd_test::Mem;
using tc_icd_test::Session;

struct Type {
  const char* name;  // also the kernels' suffix
  cl_mem_object_type type;
  const char* cl_type;      // the kernel's image type (the depth form is cl_type + "_depth" where it exists)
  const char* float_coord;  // the sampled read's coordinate from a float4 p
  const char* int_coord;    // the samplerless read's coordinate from an int4 q
  size_t w, h, d, layers;   // what the descriptor gets
  bool from_buffer;         // a 2D image of a buffer's memory (1D buffer images always are)
  bool sampled;             // takes samplers
  bool has_depth;           // the depth formats exist for it
  // The region of the whole image: x, y, z (1D arrays: layers are y, 2D arrays: z).
  size_t ex() const { return w; }
  size_t ey() const { return type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? layers : h ? h : 1; }
  size_t ez() const { return type == CL_MEM_OBJECT_IMAGE2D_ARRAY ? layers : d ? d : 1; }
  // The spatial dimensions (the layer not counted).
  int dims() const {
    return type == CL_MEM_OBJECT_IMAGE3D                                          ? 3
           : type == CL_MEM_OBJECT_IMAGE2D || type == CL_MEM_OBJECT_IMAGE2D_ARRAY ? 2
                                                                                  : 1;
  }
  bool array() const { return type == CL_MEM_OBJECT_IMAGE1D_ARRAY || type == CL_MEM_OBJECT_IMAGE2D_ARRAY; }
};

// Sizes that are no powers of two, so that a normalised coordinate times the
// size rounds.
inline const std::vector<Type>& types() {
  static const std::vector<Type> t = {
      {"1d", CL_MEM_OBJECT_IMAGE1D, "image1d_t", "p.x", "q.x", 13, 0, 0, 0, false, true, false},
      {"1dbuffer", CL_MEM_OBJECT_IMAGE1D_BUFFER, "image1d_buffer_t", nullptr, "q.x", 29, 0, 0, 0, false, false, false},
      {"1darray", CL_MEM_OBJECT_IMAGE1D_ARRAY, "image1d_array_t", "p.xy", "q.xy", 13, 0, 0, 5, false, true, false},
      {"2d", CL_MEM_OBJECT_IMAGE2D, "image2d_t", "p.xy", "q.xy", 13, 7, 0, 0, false, true, true},
      {"2dbuffer", CL_MEM_OBJECT_IMAGE2D, "image2d_t", "p.xy", "q.xy", 11, 6, 0, 0, true, true, false},
      {"2darray", CL_MEM_OBJECT_IMAGE2D_ARRAY, "image2d_array_t", "p", "q", 13, 7, 0, 5, false, true, true},
      {"3d", CL_MEM_OBJECT_IMAGE3D, "image3d_t", "p", "q", 13, 7, 5, 0, false, true, false},
  };
  return t;
}

// The result kinds of the read and write built-ins, in the order of the
// kernels' `kind` argument: read_imagef, read_imagei, read_imageui.
inline cl_int kind_index(const tc_test::ClFormat& f) {
  const tc_test::Kind k = tc_test::kind_of(f.type);
  return k == tc_test::Kind::Float ? 0 : k == tc_test::Kind::Int ? 1 : 2;
}

// The depth form of an image type (image2d_t: image2d_depth_t).
inline std::string depth_type(const Type& t) {
  return std::string(t.cl_type).replace(std::string(t.cl_type).size() - 2, 2, "_depth_t");
}

// The read kernels of every type, one per type with the result kind an
// argument (one build serves every format): sampled_<type>(image, sampler,
// float4 coordinates, uint4 lanes out, kind), sampled_at_<type> (the same
// at int4 coordinates), pixel_<type>(image, int4 coordinates, out, kind),
// and the same of the depth forms (_depth, lane x; kind unused).
inline std::string read_kernels() {
  std::string s =
      "#define READ(RD, ...) (kind == 0 ? as_uint4(RD##f(__VA_ARGS__)) : kind == 1 ? as_uint4(RD##i(__VA_ARGS__)) : "
      "RD##ui(__VA_ARGS__))\n"
      "#define DEPTH(RD, ...) (uint4)(as_uint(RD##f(__VA_ARGS__)), 0, 0, 0)\n"
      "#define SAMPLED(NAME, IMAGE, COORD, HOW) kernel void NAME(read_only IMAGE img, sampler_t smp, "
      "global const float4* c, global uint4* out, int kind) { size_t i = get_global_id(0); float4 p = c[i]; out[i] = "
      "HOW(read_image, img, smp, COORD); }\n"
      "#define SAMPLED_AT(NAME, IMAGE, COORD, HOW) kernel void NAME(read_only IMAGE img, sampler_t smp, "
      "global const int4* c, global uint4* out, int kind) { size_t i = get_global_id(0); int4 q = c[i]; out[i] = "
      "HOW(read_image, img, smp, COORD); }\n"
      "#define PIXEL(NAME, IMAGE, COORD, HOW) kernel void NAME(read_only IMAGE img, global const int4* c, "
      "global uint4* out, int kind) { size_t i = get_global_id(0); int4 q = c[i]; out[i] = HOW(read_image, img, "
      "COORD); }\n";
  for (const Type& t : types()) {
    if (t.from_buffer) continue;  // the 2D kernels serve it
    if (t.sampled) {
      s += std::string("SAMPLED(sampled_") + t.name + ", " + t.cl_type + ", " + t.float_coord + ", READ)\n";
      s += std::string("SAMPLED_AT(sampled_at_") + t.name + ", " + t.cl_type + ", " + t.int_coord + ", READ)\n";
    }
    s += std::string("PIXEL(pixel_") + t.name + ", " + t.cl_type + ", " + t.int_coord + ", READ)\n";
    if (t.has_depth) {
      s += std::string("SAMPLED(sampled_") + t.name + "_depth, " + depth_type(t) + ", " + t.float_coord + ", DEPTH)\n";
      s += std::string("SAMPLED_AT(sampled_at_") + t.name + "_depth, " + depth_type(t) + ", " + t.int_coord +
           ", DEPTH)\n";
      s += std::string("PIXEL(pixel_") + t.name + "_depth, " + depth_type(t) + ", " + t.int_coord + ", DEPTH)\n";
    }
  }
  return s;
}

// The kernel of a kind (sampled, pixel, ...) that serves images of the type
// and format.
inline std::string kernel_name(const char* kind, const Type& t, const tc_test::ClFormat& f) {
  return std::string(kind) + "_" + (t.from_buffer ? "2d" : t.name) + (f.order == "DEPTH" ? "_depth" : "");
}

// The formats the platform lists for a type and flags.
inline std::vector<cl_image_format> listed_formats(cl_context c, cl_mem_flags flags, cl_mem_object_type type) {
  cl_uint n = 0;
  clGetSupportedImageFormats(c, flags, type, 0, nullptr, &n);
  std::vector<cl_image_format> v(n);
  if (n) clGetSupportedImageFormats(c, flags, type, n, v.data(), nullptr);
  return v;
}

// The naming rules' format of an OpenCL format (the tests' codec model names
// formats by their words).
inline tc_test::ClFormat format_of(const cl_image_format& f) {
  for (const tc_test::ClFormat& c : tc_test::cl_formats())
    if (c.cl_order == f.image_channel_order && c.cl_type == f.image_channel_data_type) return c;
  ADD_FAILURE() << "listed format " << std::hex << f.image_channel_order << " " << f.image_channel_data_type
                << " is no format of the naming rules";
  return tc_test::cl_formats().front();
}

// The colour a kernel's write_imagef stores: NaN lanes of the normalised
// 8- and 16-bit formats are 0 (OpenCL C's saturating conversions), which a
// fill stores too.
inline tc_test::Px as_written(const std::string& type, tc_test::Px colour) {
  if (type != "UNORM_INT8" && type != "UNORM_INT16" && type != "SNORM_INT8" && type != "SNORM_INT16") return colour;
  for (uint32_t& lane : colour.v)
    if ((lane & 0x7F800000u) == 0x7F800000u && (lane & 0x007FFFFFu)) lane = 0;
  return colour;
}

inline uint32_t next_random(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A program of the read kernels and the kernels by name, built once.
class Programs {
 public:
  Programs(Session& s, const std::string& source, const char* options = "-cl-std=CL1.2") {
    const char* src = source.c_str();
    cl_int e = CL_SUCCESS;
    program_ = clCreateProgramWithSource(s.context, 1, &src, nullptr, &e);
    build_status_ = clBuildProgram(program_, 1, &s.device, options, nullptr, nullptr);
    if (build_status_ != CL_SUCCESS) {
      size_t n = 0;
      clGetProgramBuildInfo(program_, s.device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &n);
      log_.resize(n);
      clGetProgramBuildInfo(program_, s.device, CL_PROGRAM_BUILD_LOG, n, log_.data(), nullptr);
    }
  }
  ~Programs() {
    for (auto& k : kernels_) clReleaseKernel(k.second);
    if (program_) clReleaseProgram(program_);
  }
  bool ok() const { return build_status_ == CL_SUCCESS; }
  const std::string& log() const { return log_; }
  cl_kernel kernel(const std::string& name) {
    for (auto& k : kernels_)
      if (k.first == name) return k.second;
    cl_int e = CL_SUCCESS;
    cl_kernel k = clCreateKernel(program_, name.c_str(), &e);
    EXPECT_EQ(e, CL_SUCCESS) << name;
    kernels_.push_back({name, k});
    return k;
  }

 private:
  cl_program program_ = nullptr;
  cl_int build_status_ = CL_SUCCESS;
  std::string log_;
  std::vector<std::pair<std::string, cl_kernel>> kernels_;
};

// An image of the type with these bytes (tightly packed, x fastest), made
// from a buffer for the 1D buffer type and the 2D-of-a-buffer type (whose
// rows are `pad` pixels longer than the image's).
struct Image {
  Mem buffer;
  Mem image;
  size_t row = 0;  // the row pitch of the buffer's rows
};

// The descriptor of an image of a table row `t` (any row with type, w, h, d
// and layers) with the given pitches.
template <class Row>
cl_image_desc descriptor_of(const Row& t, size_t row_pitch = 0, size_t slice_pitch = 0) {
  cl_image_desc d = {};
  d.image_type = t.type;
  d.image_width = t.w;
  d.image_height = t.h;
  d.image_depth = t.d;
  d.image_array_size = t.layers;
  d.image_row_pitch = row_pitch;
  d.image_slice_pitch = slice_pitch;
  return d;
}

inline std::unique_ptr<Image> make_image(Session& s, const Type& t, const tc_test::ClFormat& f, cl_mem_flags flags,
                                         const std::vector<unsigned char>& bytes, cl_int* error, size_t pad = 3) {
  auto out = std::make_unique<Image>();
  cl_image_format format = {f.cl_order, f.cl_type};
  cl_image_desc d = descriptor_of(t);
  const size_t px = tc_test::pixel_bytes_of(f);
  cl_int e = CL_SUCCESS;
  if (t.type == CL_MEM_OBJECT_IMAGE1D_BUFFER || t.from_buffer) {
    const size_t rows = t.from_buffer ? t.h : 1;
    out->row = t.from_buffer ? (t.w + pad) * px : t.w * px;
    std::vector<unsigned char> laid(out->row * rows, 0xEE);
    for (size_t y = 0; y < rows; ++y)
      if (!bytes.empty()) std::memcpy(laid.data() + y * out->row, bytes.data() + y * t.w * px, t.w * px);
    out->buffer.m =
        clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR | (flags & ~CL_MEM_COPY_HOST_PTR), laid.size(), laid.data(), &e);
    if (e != CL_SUCCESS) {
      *error = e;
      return out;
    }
    d.buffer = out->buffer;
    d.image_row_pitch = t.from_buffer ? out->row : 0;
    out->image.m = clCreateImage(s.context, 0, &format, &d, nullptr, &e);
  } else {
    out->image.m = clCreateImage(s.context, flags | (bytes.empty() ? 0 : CL_MEM_COPY_HOST_PTR), &format, &d,
                                 bytes.empty() ? nullptr : const_cast<unsigned char*>(bytes.data()), &e);
  }
  *error = e;
  return out;
}

// Sets the arguments and runs a 1D range of n work-items.
template <class... A>
cl_int run(Session& s, cl_kernel k, size_t n, const A&... args) {
  cl_uint i = 0;
  cl_int st = CL_SUCCESS;
  ((st = st == CL_SUCCESS ? clSetKernelArg(k, i++, sizeof(A), &args) : st), ...);
  if (st != CL_SUCCESS) return st;
  st = clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &n, nullptr, 0, nullptr, nullptr);
  return st == CL_SUCCESS ? clFinish(s.queue) : st;
}

}  // namespace tc_conform

#endif
