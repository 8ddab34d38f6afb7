// Memory objects and samplers: buffers and sub-buffers with every host
// pointer flag, images of the six types (from host memory or from a
// buffer), the image formats the library serves, and samplers.
//
// All memory is host memory: a USE_HOST_PTR object stores its data in the
// application's memory, every other object in an allocation of its own
// aligned to CL_DEVICE_MEM_BASE_ADDR_ALIGN. Images are checked and described
// by texelcall_image_init, whose status gives the OpenCL error.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "icd/entries.h"
#include "icd/memory.h"

namespace tc_icd {
namespace {

constexpr size_t base_align = 128;  // CL_DEVICE_MEM_BASE_ADDR_ALIGN, in bytes

// check_flags lets through at most one flag of this group and one of host_flags. The pointer flags
// have their own rule, as two of them may be combined.
constexpr cl_mem_flags access_flags = CL_MEM_READ_WRITE | CL_MEM_WRITE_ONLY | CL_MEM_READ_ONLY;
constexpr cl_mem_flags host_flags = CL_MEM_HOST_WRITE_ONLY | CL_MEM_HOST_READ_ONLY | CL_MEM_HOST_NO_ACCESS;
constexpr cl_mem_flags pointer_flags = CL_MEM_USE_HOST_PTR | CL_MEM_ALLOC_HOST_PTR | CL_MEM_COPY_HOST_PTR;

// Clearing the lowest set bit leaves zero when no more than one bit was set. READ_WRITE |
// READ_ONLY is 5, and 5 & 4 = 4, so that pair fails; 0 passes, so naming no flag is allowed.
bool at_most_one(cl_mem_flags f) { return (f & (f - 1)) == 0; }

// Judges the flags as the application gave them, before inherit_flags fills any in. A missing
// access flag is no error and is not replaced here; kernel_access later reads it as read-write.
cl_int check_flags(cl_mem_flags f) {
  if (f & ~(access_flags | host_flags | pointer_flags | CL_MEM_KERNEL_READ_AND_WRITE)) return CL_INVALID_VALUE;
  if (!at_most_one(f & access_flags) || !at_most_one(f & host_flags)) return CL_INVALID_VALUE;
  // USE_HOST_PTR excludes the other two because it rules out an allocation of ours. ALLOC_HOST_PTR
  // with COPY_HOST_PTR passes: the object gets its own memory and the copy fills it.
  if ((f & CL_MEM_USE_HOST_PTR) && (f & (CL_MEM_ALLOC_HOST_PTR | CL_MEM_COPY_HOST_PTR))) return CL_INVALID_VALUE;
  return CL_SUCCESS;
}

// The comparison refuses both mismatches: a flag that needs a pointer without one, and a pointer
// that no flag asks for. ALLOC_HOST_PTR alone does not count as needing one.
cl_int check_host_ptr(cl_mem_flags f, const void* host_ptr) {
  bool wants = (f & (CL_MEM_USE_HOST_PTR | CL_MEM_COPY_HOST_PTR)) != 0;
  return wants == (host_ptr != nullptr) ? CL_SUCCESS : CL_INVALID_HOST_PTR;
}

// The flags of an object made from a parent (a sub-buffer, an image from a
// buffer): no host pointer flags of its own, an access the parent allows,
// and the parent's flags where it names none.
cl_int inherit_flags(cl_mem parent, cl_mem_flags& f) {
  // The tests all come before the first change to f, so on an error the caller's flags are as they
  // were.
  if (f & pointer_flags) return CL_INVALID_VALUE;
  cl_mem_flags p = parent->flags;
  // Only a restricted parent limits its child. A parent that is READ_WRITE, or that names no
  // access, passes these two tests whatever f holds.
  if ((p & CL_MEM_WRITE_ONLY) && (f & (CL_MEM_READ_WRITE | CL_MEM_READ_ONLY))) return CL_INVALID_VALUE;
  if ((p & CL_MEM_READ_ONLY) && (f & (CL_MEM_READ_WRITE | CL_MEM_WRITE_ONLY))) return CL_INVALID_VALUE;
  if ((p & CL_MEM_HOST_WRITE_ONLY) && (f & CL_MEM_HOST_READ_ONLY)) return CL_INVALID_VALUE;
  if ((p & CL_MEM_HOST_READ_ONLY) && (f & CL_MEM_HOST_WRITE_ONLY)) return CL_INVALID_VALUE;
  if ((p & CL_MEM_HOST_NO_ACCESS) && (f & (CL_MEM_HOST_READ_ONLY | CL_MEM_HOST_WRITE_ONLY))) return CL_INVALID_VALUE;
  // Access and host flags are inherited group by group: a child with flags 0 of a READ_ONLY |
  // HOST_NO_ACCESS parent takes both, while a child that names READ_ONLY itself takes only the
  // host flag.
  if (!(f & access_flags)) f |= p & access_flags;
  if (!(f & host_flags)) f |= p & host_flags;
  // After this the child can carry USE_HOST_PTR or COPY_HOST_PTR without a host pointer of its
  // own, so code that runs later must not take these flags as proof that host_ptr is set.
  f |= p & pointer_flags;
  return CL_SUCCESS;
}

// Rounds up because std::aligned_alloc wants a size that is a multiple of the alignment: 130 bytes
// become 257 / 128 * 128 = 256. A size of 0 becomes one full unit of 128. The memory is not
// cleared, may be null, and is released with std::free.
unsigned char* allocate(size_t bytes) {
  size_t rounded = (bytes + base_align - 1) / base_align * base_align;
  return static_cast<unsigned char*>(std::aligned_alloc(base_align, rounded ? rounded : base_align));
}

cl_int check_mem_properties(const cl_mem_properties* properties, std::vector<cl_mem_properties>& out) {
  // No memory property is defined by OpenCL 3.0 without extensions.
  return copy_properties(properties, out, CL_INVALID_PROPERTY,
                         [](cl_mem_properties, cl_mem_properties) { return false; });
}

// The checks run in a fixed order and the first failure gives the error code. Nothing is allocated
// or retained until all of them pass, so an early return has nothing to undo.
cl_mem make_buffer(cl_context c, const cl_mem_properties* properties, cl_mem_flags flags, size_t size, void* host_ptr,
                   cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  std::vector<cl_mem_properties> props;
  cl_int st = check_mem_properties(properties, props);
  if (st == CL_SUCCESS) st = check_flags(flags);
  // The upper bound also keeps the rounding in allocate within the device's allocation limit plus
  // less than one alignment unit.
  if (st == CL_SUCCESS && (size == 0 || size > max_mem_alloc_size())) st = CL_INVALID_BUFFER_SIZE;
  if (st == CL_SUCCESS) st = check_host_ptr(flags, host_ptr);
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  unsigned char* data = static_cast<unsigned char*>(host_ptr);
  // ALLOC_HOST_PTR takes the same path as no pointer flag at all, since every allocation here is
  // already host memory.
  if (!(flags & CL_MEM_USE_HOST_PTR)) {
    data = allocate(size);
    if (!data) return set_error(errcode_ret, CL_MEM_OBJECT_ALLOCATION_FAILURE), nullptr;
    if (flags & CL_MEM_COPY_HOST_PTR) std::memcpy(data, host_ptr, size);
  }
  auto* m = new _cl_mem;
  m->context = c;
  // The buffer keeps its context alive through this internal reference; destroy_mem gives it back.
  retain_internal(c);
  m->flags = flags;
  m->size = size;
  // Kept only for USE_HOST_PTR. After COPY_HOST_PTR the application may free its memory at once,
  // so that pointer is not remembered and CL_MEM_HOST_PTR answers null.
  m->host_ptr = (flags & CL_MEM_USE_HOST_PTR) ? host_ptr : nullptr;
  m->data = data;
  // Tells destroy_mem whether to free data; memory of the application must never reach std::free.
  m->owns_data = !(flags & CL_MEM_USE_HOST_PTR);
  m->properties = std::move(props);
  set_error(errcode_ret, CL_SUCCESS);
  return m;
}

// Both range tests rely on the OpenCL headers numbering the channel orders, and the channel types,
// without gaps.
bool known_order(cl_channel_order o) { return o >= CL_R && o <= CL_ABGR; }
bool known_type(cl_channel_type t) { return t >= CL_SNORM_INT8 && t <= CL_UNORM_INT_101010_2; }

// The channel types OpenCL pairs with each channel order (its table of
// orders); any other pairing of known values is no format at all
// (CL_INVALID_IMAGE_FORMAT_DESCRIPTOR), not merely one not served.
bool paired(cl_channel_order o, cl_channel_type t) {
  constexpr cl_channel_type eight[] = {CL_UNORM_INT8, CL_SNORM_INT8, CL_SIGNED_INT8, CL_UNSIGNED_INT8};
  constexpr cl_channel_type single[] = {CL_UNORM_INT8,  CL_UNORM_INT16, CL_SNORM_INT8,
                                        CL_SNORM_INT16, CL_HALF_FLOAT,  CL_FLOAT};
  constexpr cl_channel_type packed[] = {CL_UNORM_SHORT_565, CL_UNORM_SHORT_555, CL_UNORM_INT_101010};
  auto in = [t](const auto& list) { return std::find(std::begin(list), std::end(list), t) != std::end(list); };
  // The comparison drops CL_UNORM_INT24 and CL_UNORM_INT_101010_2, which are numbered after
  // CL_FLOAT. The three packed types lie below it and have to be excluded by name.
  const bool plain = t <= CL_FLOAT && !in(packed);  // the twelve types of one value per channel
  switch (o) {
    case CL_RGB:
    case CL_RGBx: return in(packed);
    case CL_BGRA:
    case CL_ARGB:
    case CL_ABGR: return in(eight);
    case CL_INTENSITY:
    case CL_LUMINANCE: return in(single);
    case CL_DEPTH: return t == CL_UNORM_INT16 || t == CL_FLOAT;
    case CL_DEPTH_STENCIL: return t == CL_UNORM_INT24 || t == CL_FLOAT;
    case CL_sRGB:
    case CL_sRGBx:
    case CL_sRGBA:
    case CL_sBGRA: return t == CL_UNORM_INT8;
    case CL_RGBA: return plain || t == CL_UNORM_INT_101010_2;
    default: return plain;  // R, A, RG, RA, Rx, RGx
  }
}
// CL_MEM_OBJECT_BUFFER is numbered just below this range and CL_MEM_OBJECT_PIPE just above it, so
// both are refused.
bool image_type(cl_mem_object_type t) { return t >= CL_MEM_OBJECT_IMAGE2D && t <= CL_MEM_OBJECT_IMAGE1D_BUFFER; }

// Neither restricting flag means read-write, which covers both an explicit READ_WRITE and the case
// where no access flag was given.
uint32_t kernel_access(cl_mem_flags f) {
  if (f & CL_MEM_READ_ONLY) return TEXELCALL_ACCESS_READ;
  if (f & CL_MEM_WRITE_ONLY) return TEXELCALL_ACCESS_WRITE;
  return TEXELCALL_ACCESS_READ_WRITE;
}

// The sizes the image type uses against the device's largest.
bool within_limits(const cl_image_desc& d) {
  auto over = [](size_t v, cl_device_info which) { return v > image_limit(which); };
  switch (d.image_type) {
    case CL_MEM_OBJECT_IMAGE1D:
    case CL_MEM_OBJECT_IMAGE1D_ARRAY:
      // One-dimensional images and arrays share the width limit of 2D images; only the
      // buffer-backed kind has a limit of its own.
      if (over(d.image_width, CL_DEVICE_IMAGE2D_MAX_WIDTH)) return false;
      return d.image_type == CL_MEM_OBJECT_IMAGE1D || !over(d.image_array_size, CL_DEVICE_IMAGE_MAX_ARRAY_SIZE);
    case CL_MEM_OBJECT_IMAGE1D_BUFFER: return !over(d.image_width, CL_DEVICE_IMAGE_MAX_BUFFER_SIZE);
    case CL_MEM_OBJECT_IMAGE2D:
    case CL_MEM_OBJECT_IMAGE2D_ARRAY:
      if (over(d.image_width, CL_DEVICE_IMAGE2D_MAX_WIDTH) || over(d.image_height, CL_DEVICE_IMAGE2D_MAX_HEIGHT))
        return false;
      return d.image_type == CL_MEM_OBJECT_IMAGE2D || !over(d.image_array_size, CL_DEVICE_IMAGE_MAX_ARRAY_SIZE);
    case CL_MEM_OBJECT_IMAGE3D:
      return !over(d.image_width, CL_DEVICE_IMAGE3D_MAX_WIDTH) && !over(d.image_height, CL_DEVICE_IMAGE3D_MAX_HEIGHT) &&
             !over(d.image_depth, CL_DEVICE_IMAGE3D_MAX_DEPTH);
  }
  return false;
}

// The pitches and the data pointer are parameters, not read from d, because make_image describes
// one image in two layouts: the application's, and the packed one of our own storage.
texelcall_image_desc library_desc(const cl_image_format& f, const cl_image_desc& d, size_t row, size_t slice,
                                  void* data) {
  texelcall_image_desc t = {};
  t.channel_order = f.image_channel_order;
  t.channel_type = f.image_channel_data_type;
  t.image_type = static_cast<uint32_t>(d.image_type);
  t.width = d.image_width;
  t.height = d.image_height;
  t.depth = d.image_depth;
  t.array_size = d.image_array_size;
  t.row_pitch = row;
  t.slice_pitch = slice;
  t.data = data;
  return t;
}

// The descriptor comes from std::aligned_alloc, so it must go back through std::free and not
// delete. destroy_mem does the same once the object has taken it over.
struct DescriptorDeleter {
  void operator()(ImageDescriptor* d) const { std::free(d); }
};

// Works in three stages: check the arguments, choose where the pixels live (parent buffer,
// application memory or new storage), then build the descriptor and fill in the object. References
// are taken only in the last stage, so up to there a failure has only memory to give back.
cl_mem make_image(cl_context c, const cl_mem_properties* properties, cl_mem_flags flags, const cl_image_format* format,
                  const cl_image_desc* desc, void* host_ptr, cl_int* errcode_ret) {
  auto fail = [&](cl_int e) { return set_error(errcode_ret, e), nullptr; };
  if (!valid(c, Kind::context)) return fail(CL_INVALID_CONTEXT);
  std::vector<cl_mem_properties> props;
  cl_int st = check_mem_properties(properties, props);
  if (st == CL_SUCCESS) st = check_flags(flags);
  if (st != CL_SUCCESS) return fail(st);
  // The order of these tests matters: the null test guards the reads, and paired may be asked only
  // about known values.
  if (!format || !known_order(format->image_channel_order) || !known_type(format->image_channel_data_type) ||
      !paired(format->image_channel_order, format->image_channel_data_type))
    return fail(CL_INVALID_IMAGE_FORMAT_DESCRIPTOR);
  if (!desc || !image_type(desc->image_type) || desc->num_mip_levels || desc->num_samples)
    return fail(CL_INVALID_IMAGE_DESCRIPTOR);
  // A private copy, since the pitches are replaced by the resolved ones below and the result is
  // stored as the object's descriptor. The caller's struct stays unchanged.
  cl_image_desc d = *desc;
  cl_mem parent = d.buffer;
  const bool from_buffer = parent != nullptr;
  if (from_buffer) {
    if (d.image_type != CL_MEM_OBJECT_IMAGE1D_BUFFER && d.image_type != CL_MEM_OBJECT_IMAGE2D)
      return fail(CL_INVALID_IMAGE_DESCRIPTOR);
    // A 2D image from another image (OpenCL 2.0) is not served.
    if (!valid(parent, Kind::mem) || parent->type != CL_MEM_OBJECT_BUFFER) return fail(CL_INVALID_IMAGE_DESCRIPTOR);
    // The data is the buffer's, and inherit_flags refuses pointer flags of the image's own, so no
    // flag could justify a host pointer here.
    if (host_ptr) return fail(CL_INVALID_HOST_PTR);
    // Must come before the support query and the layout choice, both of which read the flags: an
    // image made with flags 0 from a READ_ONLY buffer is to be checked for read access.
    st = inherit_flags(parent, flags);
    if (st != CL_SUCCESS) return fail(st);
  } else {
    // The counterpart of the type test above: this type has no storage except a buffer.
    if (d.image_type == CL_MEM_OBJECT_IMAGE1D_BUFFER) return fail(CL_INVALID_IMAGE_DESCRIPTOR);
    st = check_host_ptr(flags, host_ptr);
    if (st != CL_SUCCESS) return fail(st);
    // Pitches describe the application's memory. Without any, there is nothing for them to
    // describe, so they must be 0.
    if (!host_ptr && (d.image_row_pitch || d.image_slice_pitch)) return fail(CL_INVALID_IMAGE_DESCRIPTOR);
  }
  texelcall_format_caps caps;
  int supported = 0;
  st = texelcall_status_cl_error(texelcall_image_support(format->image_channel_order, format->image_channel_data_type,
                                                         static_cast<uint32_t>(d.image_type), kernel_access(flags),
                                                         &supported));
  if (st != CL_SUCCESS) return fail(st);
  texelcall_format_caps_of(format->image_channel_order, format->image_channel_data_type, &caps);
  // The pixel size serves as a divisor and multiplier below, so it is read only after the format
  // has passed the support query.
  const size_t elem = caps.bytes_per_pixel;
  if (!within_limits(d) || d.image_width == 0) return fail(CL_INVALID_IMAGE_SIZE);
  // A slice (or layer) pitch the application gives is a multiple of its row
  // pitch (a row of pixels when that is 0).
  if (d.image_slice_pitch) {
    const size_t given_row = d.image_row_pitch ? d.image_row_pitch : d.image_width * elem;
    // With 100 pixels of 4 bytes and no row pitch, a row is 400 bytes: a slice pitch of 800
    // passes, while 1000 leaves 200 over and fails.
    if (given_row && d.image_slice_pitch % given_row) return fail(CL_INVALID_IMAGE_DESCRIPTOR);
  }

  // The pitches the image's data has: the application's for its own memory,
  // tightly packed for an allocation of ours.
  bool user_layout = (flags & CL_MEM_USE_HOST_PTR) || from_buffer;
  size_t row = user_layout ? d.image_row_pitch : 0, slice = user_layout ? d.image_slice_pitch : 0;
  void* data = nullptr;
  if (from_buffer) {
    if (d.image_type == CL_MEM_OBJECT_IMAGE2D) {
      // CL_DEVICE_IMAGE_PITCH_ALIGNMENT and CL_DEVICE_IMAGE_BASE_ADDRESS_ALIGNMENT
      // (one pixel each): OpenCL's error for a 2D image of a buffer that
      // breaks them is CL_INVALID_IMAGE_FORMAT_DESCRIPTOR.
      if (row == 0) row = d.image_width * elem;
      // With 4-byte pixels and a width of 10, a row pitch of 0 has become 40 by now. A pitch of 42
      // fails here; 36 is a multiple of 4 but fails the next test, being shorter than a row.
      if (row % elem || reinterpret_cast<uintptr_t>(parent->data) % elem)
        return fail(CL_INVALID_IMAGE_FORMAT_DESCRIPTOR);
      if (row < d.image_width * elem) return fail(CL_INVALID_IMAGE_DESCRIPTOR);
      // Dividing avoids the overflow that height * row could have. A 4096-byte buffer with a row
      // pitch of 256 holds up to 16 rows; the last row counts with its full pitch.
      if (d.image_height > parent->size / row) return fail(CL_INVALID_IMAGE_SIZE);
    } else if (d.image_width > parent->size / elem) {
      return fail(CL_INVALID_IMAGE_SIZE);
    }
    // For a sub-buffer this pointer already includes its origin, so no offset is added.
    data = parent->data;
  } else if (flags & CL_MEM_USE_HOST_PTR) {
    data = host_ptr;
  }
  // Holds the description of a copy's source layout for a moment; only the heap descriptor
  // allocated next becomes part of the object.
  ImageDescriptor probe;
  std::unique_ptr<ImageDescriptor, DescriptorDeleter> image(
      static_cast<ImageDescriptor*>(std::aligned_alloc(alignof(ImageDescriptor), sizeof(ImageDescriptor))));
  if (!image) return fail(CL_OUT_OF_HOST_MEMORY);
  // std::aligned_alloc returns uninitialised memory; clearing it gives any byte the initialiser
  // does not write a defined value.
  std::memset(image.get(), 0, sizeof(ImageDescriptor));
  unsigned char* storage = nullptr;
  // Null here means neither a parent buffer nor USE_HOST_PTR supplied the memory.
  if (!data) {
    // Our own allocation, tightly packed. A COPY_HOST_PTR source's layout
    // is checked by the initialiser too, against an aligned stand-in
    // address (it reads no pixel).
    texelcall_image_desc source = library_desc(*format, d, d.image_row_pitch, d.image_slice_pitch,
                                               reinterpret_cast<void*>(uintptr_t(base_align)));
    st = texelcall_status_cl_error(texelcall_image_init(&probe, &source));
    if (st != CL_SUCCESS) return fail(st);
    const texelcall_image_record* r = texelcall_record_of_const(&probe);
    // The probe's record may have the application's padded pitches; the packed span keeps its
    // extents but drops the padding, and so gives the size to allocate. Its base is null until the
    // copy sets it.
    ImageSpan tight = packed_span(r);
    storage = allocate(tight.bytes());
    if (!storage) return fail(CL_MEM_OBJECT_ALLOCATION_FAILURE);
    if (flags & CL_MEM_COPY_HOST_PTR) {
      ImageSpan from = image_span_of(r, static_cast<unsigned char*>(host_ptr));
      tight.base = storage;
      copy_region(tight, {0, 0, 0}, from, {0, 0, 0}, image_extent(r));
    }
    data = storage;
  }
  // Equality means our own storage, where pitches of 0 ask for the tight layout that packed_span
  // sized. For the other two sources storage is still null and data is not, so the application's
  // pitches go through.
  texelcall_image_desc t = library_desc(*format, d, data == storage ? 0 : row, data == storage ? 0 : slice, data);
  st = texelcall_status_cl_error(texelcall_image_init(image.get(), &t));
  if (st != CL_SUCCESS) {
    // storage is a raw pointer and has to be freed by hand, while the unique_ptr takes care of the
    // descriptor. For memory that is not ours it is null, which std::free accepts.
    std::free(storage);
    return fail(st);
  }
  // Read afresh from the final descriptor: the probe's record describes the source layout, not the
  // one the object has.
  const texelcall_image_record* r = texelcall_record_of_const(image.get());
  auto* m = new _cl_mem;
  m->context = c;
  retain_internal(c);
  m->type = d.image_type;
  m->flags = flags;
  m->format = *format;
  m->element_size = elem;
  ImageSpan span = image_span_of(r, static_cast<unsigned char*>(data));
  m->size = span.bytes();
  m->data = static_cast<unsigned char*>(data);
  m->owns_data = storage != nullptr;
  m->host_ptr = (flags & CL_MEM_USE_HOST_PTR) ? host_ptr : nullptr;
  m->properties = std::move(props);
  // In the record of a 1D array, row_pitch is the distance between layers, so the pitch to report
  // is worked out here: the application's if it gave one, else the packed row, such as 64 * 4 =
  // 256 bytes.
  d.image_row_pitch = d.image_type == CL_MEM_OBJECT_IMAGE1D_ARRAY ? (row ? row : d.image_width * elem) : r->row_pitch;
  d.image_slice_pitch = r->slice_pitch;
  // These types have no slices, so the query must answer 0 whatever the record holds.
  if (d.image_type == CL_MEM_OBJECT_IMAGE1D || d.image_type == CL_MEM_OBJECT_IMAGE1D_BUFFER ||
      d.image_type == CL_MEM_OBJECT_IMAGE2D)
    d.image_slice_pitch = 0;
  m->desc = d;
  // From here the object owns the descriptor, and destroy_mem frees it.
  m->image = image.release();
  if (from_buffer) {
    m->parent = parent;
    // The pixels lie in the buffer's memory, so the buffer must live at least as long as the
    // image, even if the application releases it first.
    retain_internal(parent);
  }
  set_error(errcode_ret, CL_SUCCESS);
  return m;
}

}  // namespace

// ---- Image spans ------------------------------------------------------------

ImageSpan image_span_of(const texelcall_image_record* r, unsigned char* base) {
  ImageSpan s;
  s.base = base;
  s.element = r->bytes_per_pixel;
  s.row = r->row_pitch;  // 1D arrays: the layer distance, the layer being y
  s.slice = r->slice_pitch;
  // The layers of a 1D array are already reached through y, so there is a single slice and no
  // distance between slices.
  if (r->image_type == TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY) s.slice = 0;
  Extent e = image_extent(r);
  s.rows = e[1];
  s.slices = e[2];
  s.row_bytes = e[0] * s.element;
  return s;
}

// Keeps the extents and replaces only the pitches: 5 pixels of 4 bytes in 3 rows give a row of 20
// and, with several slices, a slice of 60. With one slice the distance stays 0.
ImageSpan packed_span(const texelcall_image_record* r) {
  ImageSpan s = image_span_of(r, nullptr);
  s.row = s.row_bytes;
  s.slice = s.slices > 1 ? s.row * s.rows : 0;
  return s;
}

// Array layers take the first free axis: y for 1D arrays, z for 2D arrays. image_span_of and
// copy_region rely on this same order.
Extent image_extent(const texelcall_image_record* r) {
  switch (r->image_type) {
    case TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY: return {r->width, r->array_size, 1};
    case TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY: return {r->width, r->height, r->array_size};
    default: return {r->width, r->height, r->depth};
  }
}

// Origins and region count pixels, rows and slices, not bytes. Both spans must have the same pixel
// size, as the row length comes from the source alone. Nothing is checked against the spans'
// bounds, so callers must pass a region that fits; one with a zero component copies nothing.
void copy_region(const ImageSpan& dst, const Extent& dst_origin, const ImageSpan& src, const Extent& src_origin,
                 const Extent& region) {
  const size_t row_bytes = region[0] * src.element;
  for (size_t z = 0; z < region[2]; ++z)
    for (size_t y = 0; y < region[1]; ++y)
      std::memmove(dst.at(dst_origin[0], dst_origin[1] + y, dst_origin[2] + z),
                   src.at(src_origin[0], src_origin[1] + y, src_origin[2] + z), row_bytes);
}

// ---- Buffers ------------------------------------------------------------------

cl_mem clCreateBuffer(cl_context c, cl_mem_flags flags, size_t size, void* host_ptr, cl_int* errcode_ret) {
  return make_buffer(c, nullptr, flags, size, host_ptr, errcode_ret);
}

cl_mem clCreateBufferWithProperties(cl_context c, const cl_mem_properties* properties, cl_mem_flags flags, size_t size,
                                    void* host_ptr, cl_int* errcode_ret) {
  return make_buffer(c, properties, flags, size, host_ptr, errcode_ret);
}

// Creates a view, not a copy: the new object points into the parent's data and allocates no
// storage.
cl_mem clCreateSubBuffer(cl_mem buffer, cl_mem_flags flags, cl_buffer_create_type type, const void* info,
                         cl_int* errcode_ret) {
  auto fail = [&](cl_int e) { return set_error(errcode_ret, e), nullptr; };
  // The parent test limits nesting to one level, so a sub-buffer's origin is always relative to a
  // buffer that is not itself a sub-buffer.
  if (!valid(buffer, Kind::mem) || buffer->type != CL_MEM_OBJECT_BUFFER || buffer->parent)
    return fail(CL_INVALID_MEM_OBJECT);
  cl_int st = check_flags(flags);
  if (st == CL_SUCCESS) st = inherit_flags(buffer, flags);
  if (st != CL_SUCCESS) return fail(st);
  if (type != CL_BUFFER_CREATE_TYPE_REGION || !info) return fail(CL_INVALID_VALUE);
  const auto* region = static_cast<const cl_buffer_region*>(info);
  if (region->size == 0) return fail(CL_INVALID_BUFFER_SIZE);
  // The first test makes the subtraction in the second one unable to wrap. In a 1024-byte buffer,
  // origin 768 leaves 256 bytes, so a size of 512 is refused.
  if (region->origin > buffer->size || region->size > buffer->size - region->origin) return fail(CL_INVALID_VALUE);
  // An origin of 256 passes; 200 leaves 72 and fails.
  if (region->origin % base_align) return fail(CL_MISALIGNED_SUB_BUFFER_OFFSET);
  auto* m = new _cl_mem;
  m->context = buffer->context;
  // Holds the context directly as well as through the parent, because destroy_mem releases both
  // references for every object.
  retain_internal(m->context);
  m->flags = flags;
  m->size = region->size;
  m->offset = region->origin;
  m->data = buffer->data + region->origin;
  // Moves along with data, so the query gives the address where this region starts in the
  // application's memory.
  m->host_ptr = buffer->host_ptr ? static_cast<unsigned char*>(buffer->host_ptr) + region->origin : nullptr;
  m->parent = buffer;
  retain_internal(buffer);
  set_error(errcode_ret, CL_SUCCESS);
  return m;
}

cl_int clRetainMemObject(cl_mem m) { return retain_handle(m, Kind::mem, CL_INVALID_MEM_OBJECT); }

cl_int clReleaseMemObject(cl_mem m) { return release_handle(m, Kind::mem, CL_INVALID_MEM_OBJECT); }

// The order matters: callbacks run first, while the object is still whole. Context and parent are
// saved before the delete because they are released after it, and the parent goes before the
// context.
void destroy_mem(cl_mem m) {
  call_destructors(m, m->mutex, m->destructors);
  if (m->owns_data) std::free(m->data);
  std::free(m->image);
  cl_context c = m->context;
  cl_mem parent = m->parent;
  delete m;
  if (parent) release_internal(parent);
  release_internal(c);
}

cl_int clSetMemObjectDestructorCallback(cl_mem m, void(CL_CALLBACK* fn)(cl_mem, void*), void* user_data) {
  if (!valid(m, Kind::mem)) return CL_INVALID_MEM_OBJECT;
  if (!fn) return CL_INVALID_VALUE;
  // The list is shared with destroy_mem, which passes the same mutex along when it runs the
  // callbacks.
  std::lock_guard<std::mutex> lock(m->mutex);
  m->destructors.push_back(destructor_callback(fn, user_data));
  return CL_SUCCESS;
}

cl_int clGetMemObjectInfo(cl_mem m, cl_mem_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(m, Kind::mem)) return CL_INVALID_MEM_OBJECT;
  switch (param) {
    case CL_MEM_TYPE: return answer_value(size, value, size_ret, m->type);
    // For sub-buffers and images of buffers these are the flags after inheritance, not those
    // passed at creation.
    case CL_MEM_FLAGS: return answer_value(size, value, size_ret, m->flags);
    case CL_MEM_SIZE: return answer_value(size, value, size_ret, m->size);
    case CL_MEM_HOST_PTR: return answer_value(size, value, size_ret, m->host_ptr);
    case CL_MEM_MAP_COUNT: {
      // The list of maps can change while another thread asks, so its size is read under the
      // object's lock.
      std::lock_guard<std::mutex> lock(m->mutex);
      return answer_value<cl_uint>(size, value, size_ret, static_cast<cl_uint>(m->maps.size()));
    }
    case CL_MEM_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, m->api_refs.load());
    case CL_MEM_CONTEXT: return answer_value(size, value, size_ret, m->context);
    case CL_MEM_ASSOCIATED_MEMOBJECT: return answer_value(size, value, size_ret, m->parent);
    case CL_MEM_OFFSET: return answer_value(size, value, size_ret, m->offset);
    case CL_MEM_USES_SVM_POINTER: return answer_value<cl_bool>(size, value, size_ret, CL_FALSE);
    case CL_MEM_PROPERTIES: return answer_array(size, value, size_ret, m->properties);
  }
  return CL_INVALID_VALUE;
}

// ---- Images -----------------------------------------------------------------

cl_mem clCreateImage(cl_context c, cl_mem_flags flags, const cl_image_format* format, const cl_image_desc* desc,
                     void* host_ptr, cl_int* errcode_ret) {
  return make_image(c, nullptr, flags, format, desc, host_ptr, errcode_ret);
}

cl_mem clCreateImageWithProperties(cl_context c, const cl_mem_properties* properties, cl_mem_flags flags,
                                   const cl_image_format* format, const cl_image_desc* desc, void* host_ptr,
                                   cl_int* errcode_ret) {
  return make_image(c, properties, flags, format, desc, host_ptr, errcode_ret);
}

cl_mem clCreateImage2D(cl_context c, cl_mem_flags flags, const cl_image_format* format, size_t width, size_t height,
                       size_t row_pitch, void* host_ptr, cl_int* errcode_ret) {
  // Zeroing leaves buffer null and the mip level and sample counts 0, as make_image requires for
  // an ordinary image.
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE2D;
  d.image_width = width;
  d.image_height = height;
  d.image_row_pitch = row_pitch;
  return make_image(c, nullptr, flags, format, &d, host_ptr, errcode_ret);
}

cl_mem clCreateImage3D(cl_context c, cl_mem_flags flags, const cl_image_format* format, size_t width, size_t height,
                       size_t depth, size_t row_pitch, size_t slice_pitch, void* host_ptr, cl_int* errcode_ret) {
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE3D;
  d.image_width = width;
  d.image_height = height;
  d.image_depth = depth;
  d.image_row_pitch = row_pitch;
  d.image_slice_pitch = slice_pitch;
  return make_image(c, nullptr, flags, format, &d, host_ptr, errcode_ret);
}

// Counts all matching formats but stores no more than num_entries. With 40 matches and room for
// 10, it writes 10 and reports 40, so a first call with null formats tells how large the array
// must be.
cl_int clGetSupportedImageFormats(cl_context c, cl_mem_flags flags, cl_mem_object_type type, cl_uint num_entries,
                                  cl_image_format* formats, cl_uint* num_formats) {
  if (!valid(c, Kind::context)) return CL_INVALID_CONTEXT;
  if (check_flags(flags) != CL_SUCCESS || !image_type(type) || (num_entries == 0 && formats)) return CL_INVALID_VALUE;
  cl_uint n = 0;
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    uint32_t order = 0, data_type = 0;
    // Starts at 0 in each round, so an answer from the previous format cannot carry over.
    int supported = 0;
    texelcall_format_at(i, &order, &data_type);
    texelcall_image_support(order, data_type, static_cast<uint32_t>(type), kernel_access(flags), &supported);
    if (!supported) continue;
    if (formats && n < num_entries) formats[n] = cl_image_format{order, data_type};
    ++n;
  }
  if (num_formats) *num_formats = n;
  return CL_SUCCESS;
}

cl_int clGetImageInfo(cl_mem m, cl_image_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(m, Kind::mem) || m->type == CL_MEM_OBJECT_BUFFER) return CL_INVALID_MEM_OBJECT;
  // Holds the pitches make_image settled on, so a pitch passed as 0 is reported with its real
  // value.
  const cl_image_desc& d = m->desc;
  auto sz = [&](size_t v) { return answer_value<size_t>(size, value, size_ret, v); };
  const cl_mem_object_type t = d.image_type;
  switch (param) {
    case CL_IMAGE_FORMAT: return answer_value(size, value, size_ret, m->format);
    case CL_IMAGE_ELEMENT_SIZE: return sz(m->element_size);
    case CL_IMAGE_ROW_PITCH: return sz(d.image_row_pitch);
    case CL_IMAGE_SLICE_PITCH: return sz(d.image_slice_pitch);
    case CL_IMAGE_WIDTH: return sz(d.image_width);
    case CL_IMAGE_HEIGHT:
      // The stored descriptor keeps whatever the application put in fields its type does not use,
      // so height, depth and array size are answered only for the types that have them.
      return sz(t == CL_MEM_OBJECT_IMAGE2D || t == CL_MEM_OBJECT_IMAGE2D_ARRAY || t == CL_MEM_OBJECT_IMAGE3D
                    ? d.image_height
                    : 0);
    case CL_IMAGE_DEPTH: return sz(t == CL_MEM_OBJECT_IMAGE3D ? d.image_depth : 0);
    case CL_IMAGE_ARRAY_SIZE:
      return sz(t == CL_MEM_OBJECT_IMAGE1D_ARRAY || t == CL_MEM_OBJECT_IMAGE2D_ARRAY ? d.image_array_size : 0);
    case CL_IMAGE_BUFFER: return answer_value(size, value, size_ret, m->parent);
    case CL_IMAGE_NUM_MIP_LEVELS:
    // make_image refuses descriptors where either is not 0, so the constant holds for every image.
    case CL_IMAGE_NUM_SAMPLES: return answer_value<cl_uint>(size, value, size_ret, 0);
  }
  return CL_INVALID_VALUE;
}

// ---- Samplers -------------------------------------------------------------

namespace {

cl_sampler make_sampler(cl_context c, cl_bool normalized, cl_addressing_mode addressing, cl_filter_mode filter,
                        std::vector<cl_sampler_properties> props, cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  // The sampler value's bits come from the library's encoding; REPEAT and
  // MIRRORED_REPEAT with unnormalised coordinates are allowed samplers whose
  // reads OpenCL leaves undefined (the image record's rows of that value
  // return zeros), so the value is encoded normalised and the bit cleared.
  uint32_t v = 0;
  texelcall_sampler s = {static_cast<uint32_t>(addressing), 1, static_cast<uint32_t>(filter)};
  // The encoder is given a fixed 1 for normalisation, so the caller's value has to be checked
  // here; addressing and filter modes are left to the encoder to refuse.
  if ((normalized != CL_TRUE && normalized != CL_FALSE) || texelcall_encode_sampler(s, &v) != TEXELCALL_OK)
    return set_error(errcode_ret, CL_INVALID_VALUE), nullptr;
  // Only the encoded value was made as normalised; clearing the bit brings it in line with the
  // field stored below.
  if (!normalized) v &= ~TEXELCALL_CLK_NORMALIZED_COORDS_MASK;
  auto* sm = new _cl_sampler;
  sm->context = c;
  retain_internal(c);
  sm->normalized = normalized;
  sm->addressing = addressing;
  sm->filter = filter;
  sm->value = v;
  sm->properties = std::move(props);
  set_error(errcode_ret, CL_SUCCESS);
  return sm;
}

}  // namespace

cl_sampler clCreateSampler(cl_context c, cl_bool normalized, cl_addressing_mode addressing, cl_filter_mode filter,
                           cl_int* errcode_ret) {
  return make_sampler(c, normalized, addressing, filter, {}, errcode_ret);
}

cl_sampler clCreateSamplerWithProperties(cl_context c, const cl_sampler_properties* properties, cl_int* errcode_ret) {
  // These are OpenCL's defaults for keys the list leaves out, so a null or empty list gives a
  // normalised, clamping, nearest sampler.
  cl_bool normalized = CL_TRUE;
  cl_addressing_mode addressing = CL_ADDRESS_CLAMP;
  cl_filter_mode filter = CL_FILTER_NEAREST;
  std::vector<cl_sampler_properties> props;
  cl_int st =
      copy_properties(properties, props, CL_INVALID_VALUE, [&](cl_sampler_properties key, cl_sampler_properties v) {
        switch (key) {
          // The comma expression stores the value and accepts the key in one step. The values are
          // not judged here; make_sampler does that once they are all known.
          case CL_SAMPLER_NORMALIZED_COORDS: return normalized = static_cast<cl_bool>(v), true;
          case CL_SAMPLER_ADDRESSING_MODE: return addressing = static_cast<cl_addressing_mode>(v), true;
          case CL_SAMPLER_FILTER_MODE: return filter = static_cast<cl_filter_mode>(v), true;
        }
        return false;
      });
  if (st != CL_SUCCESS) {
    // Property errors are found before make_sampler looks at the context, so it is tested here
    // too: when both are wrong, the context error is the one reported, whichever step fails first.
    if (!valid(c, Kind::context)) st = CL_INVALID_CONTEXT;
    return set_error(errcode_ret, st), nullptr;
  }
  return make_sampler(c, normalized, addressing, filter, std::move(props), errcode_ret);
}

cl_int clRetainSampler(cl_sampler s) { return retain_handle(s, Kind::sampler, CL_INVALID_SAMPLER); }

cl_int clReleaseSampler(cl_sampler s) { return release_handle(s, Kind::sampler, CL_INVALID_SAMPLER); }

// The context is read before the delete and released after it, since that may drop the last
// reference to it.
void destroy_sampler(cl_sampler s) {
  cl_context c = s->context;
  delete s;
  release_internal(c);
}

cl_int clGetSamplerInfo(cl_sampler s, cl_sampler_info param, size_t size, void* value, size_t* size_ret) {
  if (!valid(s, Kind::sampler)) return CL_INVALID_SAMPLER;
  switch (param) {
    case CL_SAMPLER_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, s->api_refs.load());
    case CL_SAMPLER_CONTEXT: return answer_value(size, value, size_ret, s->context);
    // This and the two modes are answered from the values given at creation, not decoded from the
    // sampler value kernels use.
    case CL_SAMPLER_NORMALIZED_COORDS: return answer_value(size, value, size_ret, s->normalized);
    case CL_SAMPLER_ADDRESSING_MODE: return answer_value(size, value, size_ret, s->addressing);
    case CL_SAMPLER_FILTER_MODE: return answer_value(size, value, size_ret, s->filter);
    case CL_SAMPLER_PROPERTIES: return answer_array(size, value, size_ret, s->properties);
  }
  return CL_INVALID_VALUE;
}

}  // namespace tc_icd
