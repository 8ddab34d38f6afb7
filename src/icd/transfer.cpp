// Reads, writes, copies, fills and maps of buffers and images.
//
// Every transfer is a region copy between two spans (memory.h): a buffer is
// a span of one-byte elements, an image the span of its record's pitches,
// host memory the span of the pitches the application gives. Maps return
// the object's own memory (all memory is host memory). An image fill
// encodes its colour once with the image record's writer, the function a
// kernel's write_image stores through, and repeats the pixel.
#include "cl_images/stored_colour.h"
#include "icd/entries.h"
#include "icd/memory.h"

namespace tc_icd {
namespace {

// Both handles are validated before either context is read, so a bad queue or memory object yields
// its own error code and is not dereferenced. The other checks build on this one.
cl_int check_queue_mem(cl_command_queue q, cl_mem m) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  if (!valid(m, Kind::mem)) return CL_INVALID_MEM_OBJECT;
  if (m->context != q->context) return CL_INVALID_CONTEXT;
  return CL_SUCCESS;
}

// The type is read only once check_queue_mem has accepted the handle. A memory object of another
// kind gives the same code as an invalid handle.
cl_int check_buffer(cl_command_queue q, cl_mem m) {
  cl_int st = check_queue_mem(q, m);
  if (st == CL_SUCCESS && m->type != CL_MEM_OBJECT_BUFFER) st = CL_INVALID_MEM_OBJECT;
  return st;
}

// The mirror of check_buffer: whatever passes check_queue_mem and is not a buffer counts as an
// image here.
cl_int check_image(cl_command_queue q, cl_mem m) {
  cl_int st = check_queue_mem(q, m);
  if (st == CL_SUCCESS && m->type == CL_MEM_OBJECT_BUFFER) st = CL_INVALID_MEM_OBJECT;
  return st;
}

// Compares with total - offset because offset + size could wrap around; testing offset <= total
// first keeps that subtraction from wrapping too. With total 16 and offset 12, size 4 passes and
// size 5 fails. An empty range is refused, so offset 16 fails for every size.
bool in_range(size_t offset, size_t size, size_t total) {
  return size != 0 && offset <= total && size <= total - offset;
}

// The buffer a (sub-)buffer's bytes belong to, and their address range.
cl_mem root(cl_mem m) { return m->parent ? m->parent : m; }
// Both ranges are half-open, so ranges that merely touch do not overlap: for bytes 0 to 4 and 4 to
// 8 the second test is 4 < 4, which is false.
bool ranges_overlap(const unsigned char* a, size_t a_size, const unsigned char* b, size_t b_size) {
  return a < b + b_size && b < a + a_size;
}

// A buffer (or host memory) seen as rows and slices of bytes.
ImageSpan byte_span(unsigned char* base, size_t row, size_t slice, size_t row_bytes, size_t rows, size_t slices) {
  // With an element of one byte, x coordinates in this span count bytes. host_span replaces the
  // element afterwards to count pixels instead.
  ImageSpan s;
  s.base = base;
  s.element = 1;
  s.row = row;
  s.slice = slice;
  s.row_bytes = row_bytes;
  s.rows = rows;
  s.slices = slices;
  return s;
}

// Copies the three values, so a queued command does not depend on the application's array, which
// may be gone once the enqueue call has returned. The pointer must already have been checked for
// null.
Extent extent_of(const size_t* v) { return {v[0], v[1], v[2]}; }

// The pitches of a rectangle of a buffer or host memory: 0 means tightly
// packed. Returns CL_INVALID_VALUE for pitches that are too small, a slice
// pitch that is no multiple of the row pitch, or sizes beyond size_t.
cl_int rect_pitches(const size_t* region, size_t& row, size_t& slice) {
  // The pitches are resolved in place, so the caller goes on with real values instead of 0. The
  // region must have no zero dimension: that keeps row above zero for the modulo below. A region
  // of {16, 4, 2} with both pitches 0 gives row 16 and slice 64.
  if (row == 0) row = region[0];
  size_t rows_bytes = 0;
  if (__builtin_mul_overflow(region[1], row, &rows_bytes)) return CL_INVALID_VALUE;
  if (slice == 0) slice = rows_bytes;
  // The row test comes first and short-circuits, so the modulo is not reached with a row pitch
  // below the region's width. For four rows with a pitch of 20, a slice pitch of 90 is large
  // enough (at least 80) but is refused because 90 % 20 is 10.
  if (row < region[0] || slice < rows_bytes || slice % row) return CL_INVALID_VALUE;
  return CL_SUCCESS;
}

// Whether the rectangle ends within `size` bytes, its last byte computed
// without overflow.
bool rect_within(const size_t* origin, const size_t* region, size_t row, size_t slice, size_t size) {
  // The end is the last slice times the slice pitch, plus the last row times the row pitch, plus
  // the end of the bytes in that row. For origin {4, 1, 0}, region {8, 2, 1}, row 16 and slice 32,
  // that is 0 + 2 * 16 + 12 = 44, so a buffer of 44 bytes suffices. The region must hold no zero,
  // or region - 1 would wrap.
  size_t z = 0, y = 0, x = 0, zs = 0, yr = 0, end = 0;
  return !__builtin_add_overflow(origin[2], region[2] - 1, &z) &&
         !__builtin_add_overflow(origin[1], region[1] - 1, &y) && !__builtin_add_overflow(origin[0], region[0], &x) &&
         !__builtin_mul_overflow(z, slice, &zs) && !__builtin_mul_overflow(y, row, &yr) &&
         !__builtin_add_overflow(zs, yr, &end) && !__builtin_add_overflow(end, x, &end) && end <= size;
}

// The byte offset of a rectangle's first byte. The sums are unchecked here, so rect_within must
// have accepted the rectangle before.
size_t rect_begin(const size_t* origin, size_t row, size_t slice) {
  return origin[2] * slice + origin[1] * row + origin[0];
}

// A null region counts as empty, so one call covers both cases before the region's values are
// used.
bool zero_in(const size_t* region) { return !region || region[0] == 0 || region[1] == 0 || region[2] == 0; }

// The region of an image: inside the image, and 1 (origin 0) in each
// dimension its type lacks.
cl_int check_image_region(cl_mem image, const size_t* origin, const size_t* region) {
  // Runs before the extents are compared, because the loop reads both arrays.
  if (!origin || zero_in(region)) return CL_INVALID_VALUE;
  const Extent e = image_extent(record_of(image));
  // Written as a subtraction so that a huge origin or region cannot wrap around. With an extent of
  // 64 and origin 60, a region of 4 passes and 5 fails. Where the extent is 1, only origin 0 with
  // region 1 gets through.
  for (int i = 0; i < 3; ++i)
    if (origin[i] > e[i] || region[i] > e[i] - origin[i]) return CL_INVALID_VALUE;
  return CL_SUCCESS;
}

// Host memory laid out as a region of the image: row pitch (0: packed) and
// slice pitch (0: packed; must be 0 for images without slices or layers of
// slices). For a 1D array the layers are the rows, `slice` apart.
cl_int host_span(cl_mem image, const size_t* region, size_t row, size_t slice, void* ptr, ImageSpan& out) {
  // The region must have passed check_image_region. `out` is written only on success, so a caller
  // must look at the result before using the span.
  const size_t elem = image->element_size;
  const cl_mem_object_type t = image->type;
  const bool layered_rows = t == CL_MEM_OBJECT_IMAGE1D_ARRAY;
  const bool has_slices = t == CL_MEM_OBJECT_IMAGE3D || t == CL_MEM_OBJECT_IMAGE2D_ARRAY || layered_rows;
  if (row == 0) row = region[0] * elem;
  if (row < region[0] * elem) return CL_INVALID_VALUE;
  if (!has_slices && slice != 0) return CL_INVALID_VALUE;
  // The least distance between two slices. One layer of a 1D array is a single row, so there the
  // row pitch alone is the minimum and region[1], the number of layers, plays no part.
  const size_t rows_bytes = layered_rows ? row : row * region[1];
  if (slice == 0) slice = has_slices ? rows_bytes : 0;
  if (has_slices && slice < rows_bytes) return CL_INVALID_VALUE;
  // For a 1D array the slice pitch becomes the span's row pitch: with region {10, 3, 1}, 4-byte
  // pixels and a slice pitch of 64, the layers start at bytes 0, 64 and 128. For a 3D image with
  // region {10, 3, 2} and both pitches 0, the row pitch is 40 and the slice pitch 120.
  out = layered_rows ? byte_span(static_cast<unsigned char*>(ptr), slice, 0, region[0] * elem, region[1], 1)
                     : byte_span(static_cast<unsigned char*>(ptr), row, slice, region[0] * elem, region[1], region[2]);
  // Image coordinates count pixels, so the one-byte element set by byte_span must be replaced. The
  // pitches and row_bytes are in bytes already.
  out.element = elem;
  return CL_SUCCESS;
}

ImageSpan span_of(cl_mem image) { return image_span_of(record_of(image), image->data); }

// Commands hold the memory objects they use until they are done.
std::vector<Object*> held(std::initializer_list<cl_mem> objects) {
  // If source and destination are the same object, it is listed twice.
  return std::vector<Object*>(objects.begin(), objects.end());
}

// Records the pointer so that clEnqueueUnmapMemObject can recognise it. Mapping the same address
// twice adds two entries, one for each unmap to remove. The lock is the one the unmap takes to
// search the list.
void* map_at(cl_mem m, unsigned char* ptr) {
  std::lock_guard<std::mutex> lock(m->mutex);
  m->maps.push_back(ptr);
  return ptr;
}

cl_int check_map_flags(cl_mem m, cl_map_flags flags) {
  // Unknown bits and contradictory combinations are invalid values, while a map the object's host
  // access flags forbid is an invalid operation. Invalidating excludes both READ and WRITE, and
  // counts as writing for the access test. Flags of 0 pass.
  const cl_map_flags known = CL_MAP_READ | CL_MAP_WRITE | CL_MAP_WRITE_INVALIDATE_REGION;
  if (flags & ~known) return CL_INVALID_VALUE;
  if ((flags & CL_MAP_WRITE_INVALIDATE_REGION) && (flags & (CL_MAP_READ | CL_MAP_WRITE))) return CL_INVALID_VALUE;
  if ((flags & CL_MAP_READ) && !host_may_read(m)) return CL_INVALID_OPERATION;
  if ((flags & (CL_MAP_WRITE | CL_MAP_WRITE_INVALIDATE_REGION)) && !host_may_write(m)) return CL_INVALID_OPERATION;
  return CL_SUCCESS;
}

}  // namespace

// ---- Buffers ------------------------------------------------------------------

cl_int clEnqueueReadBuffer(cl_command_queue q, cl_mem b, cl_bool blocking, size_t offset, size_t size, void* ptr,
                           cl_uint n, const cl_event* list, cl_event* event) {
  cl_int st = check_buffer(q, b);
  if (st != CL_SUCCESS) return st;
  if (!ptr || !in_range(offset, size, b->size)) return CL_INVALID_VALUE;
  if (!host_may_read(b)) return CL_INVALID_OPERATION;
  // The lambda captures its values by copy but not the bytes behind ptr, so for a non-blocking
  // read the host memory must remain valid until the command is done.
  return enqueue(q, CL_COMMAND_READ_BUFFER, n, list, event, blocking, held({b}), [=] {
    // memmove, because ptr may itself lie in this buffer: a map hands out the object's own memory,
    // so the two ranges can overlap.
    std::memmove(ptr, b->data + offset, size);
    return CL_SUCCESS;
  });
}

cl_int clEnqueueWriteBuffer(cl_command_queue q, cl_mem b, cl_bool blocking, size_t offset, size_t size, const void* ptr,
                            cl_uint n, const cl_event* list, cl_event* event) {
  cl_int st = check_buffer(q, b);
  if (st != CL_SUCCESS) return st;
  if (!ptr || !in_range(offset, size, b->size)) return CL_INVALID_VALUE;
  if (!host_may_write(b)) return CL_INVALID_OPERATION;
  // The host bytes are read when the command runs, not when it is queued. After a non-blocking
  // write the application must leave them unchanged until the command has finished.
  return enqueue(q, CL_COMMAND_WRITE_BUFFER, n, list, event, blocking, held({b}), [=] {
    std::memmove(b->data + offset, ptr, size);
    return CL_SUCCESS;
  });
}

cl_int clEnqueueCopyBuffer(cl_command_queue q, cl_mem src, cl_mem dst, size_t src_offset, size_t dst_offset,
                           size_t size, cl_uint n, const cl_event* list, cl_event* event) {
  cl_int st = check_buffer(q, src);
  if (st == CL_SUCCESS) st = check_buffer(q, dst);
  if (st != CL_SUCCESS) return st;
  if (!in_range(src_offset, size, src->size) || !in_range(dst_offset, size, dst->size)) return CL_INVALID_VALUE;
  // Two sub-buffers of one buffer are different handles over shared bytes, so the roots and
  // addresses are compared and not the handles. In one buffer, copying 8 bytes from offset 0 to 8
  // is allowed, to offset 4 it is not. The memcpy below relies on this test.
  if (root(src) == root(dst) && ranges_overlap(src->data + src_offset, size, dst->data + dst_offset, size))
    return CL_MEM_COPY_OVERLAP;
  return enqueue(q, CL_COMMAND_COPY_BUFFER, n, list, event, false, held({src, dst}), [=] {
    std::memcpy(dst->data + dst_offset, src->data + src_offset, size);
    return CL_SUCCESS;
  });
}

namespace {

// A rectangle of a buffer and one of host memory (or of another buffer).
cl_int rect_transfer(cl_command_queue q, cl_command_type type, cl_mem b, bool to_buffer, bool blocking,
                     const size_t* buffer_origin, const size_t* host_origin, const size_t* region, size_t buffer_row,
                     size_t buffer_slice, size_t host_row, size_t host_slice, void* ptr, cl_uint n,
                     const cl_event* list, cl_event* event) {
  // The common body of the rectangle read and write. `to_buffer` selects both the direction of the
  // copy and which host access right the buffer must grant.
  cl_int st = check_buffer(q, b);
  if (st != CL_SUCCESS) return st;
  if (!ptr || !buffer_origin || !host_origin || zero_in(region)) return CL_INVALID_VALUE;
  // zero_in has to come first, as rect_pitches divides by a row pitch derived from the region. The
  // pitches are by-value parameters, so the resolved ones serve all the steps below.
  if (rect_pitches(region, buffer_row, buffer_slice) != CL_SUCCESS ||
      rect_pitches(region, host_row, host_slice) != CL_SUCCESS)
    return CL_INVALID_VALUE;
  // Only the buffer's side can be bounded; the size of the host allocation is not known here.
  if (!rect_within(buffer_origin, region, buffer_row, buffer_slice, b->size)) return CL_INVALID_VALUE;
  if (to_buffer ? !host_may_write(b) : !host_may_read(b)) return CL_INVALID_OPERATION;
  // The spans start at the base of each memory, not at the rectangle. The origins and the size go
  // to copy_region separately, with x in bytes.
  ImageSpan in_buffer = byte_span(b->data, buffer_row, buffer_slice, 0, 1, 1);
  ImageSpan in_host = byte_span(static_cast<unsigned char*>(ptr), host_row, host_slice, 0, 1, 1);
  Extent bo = extent_of(buffer_origin), ho = extent_of(host_origin), r = extent_of(region);
  // Spans and extents are captured by value, so the command needs none of the application's origin
  // and region arrays. copy_region takes the destination first.
  return enqueue(q, type, n, list, event, blocking, held({b}), [=] {
    if (to_buffer)
      copy_region(in_buffer, bo, in_host, ho, r);
    else
      copy_region(in_host, ho, in_buffer, bo, r);
    return CL_SUCCESS;
  });
}

}  // namespace

cl_int clEnqueueReadBufferRect(cl_command_queue q, cl_mem b, cl_bool blocking, const size_t* buffer_origin,
                               const size_t* host_origin, const size_t* region, size_t buffer_row, size_t buffer_slice,
                               size_t host_row, size_t host_slice, void* ptr, cl_uint n, const cl_event* list,
                               cl_event* event) {
  return rect_transfer(q, CL_COMMAND_READ_BUFFER_RECT, b, false, blocking, buffer_origin, host_origin, region,
                       buffer_row, buffer_slice, host_row, host_slice, ptr, n, list, event);
}

cl_int clEnqueueWriteBufferRect(cl_command_queue q, cl_mem b, cl_bool blocking, const size_t* buffer_origin,
                                const size_t* host_origin, const size_t* region, size_t buffer_row, size_t buffer_slice,
                                size_t host_row, size_t host_slice, const void* ptr, cl_uint n, const cl_event* list,
                                cl_event* event) {
  // The const_cast only fits the shared signature: with `to_buffer` true, the host memory is the
  // source of the copy.
  return rect_transfer(q, CL_COMMAND_WRITE_BUFFER_RECT, b, true, blocking, buffer_origin, host_origin, region,
                       buffer_row, buffer_slice, host_row, host_slice, const_cast<void*>(ptr), n, list, event);
}

cl_int clEnqueueCopyBufferRect(cl_command_queue q, cl_mem src, cl_mem dst, const size_t* src_origin,
                               const size_t* dst_origin, const size_t* region, size_t src_row, size_t src_slice,
                               size_t dst_row, size_t dst_slice, cl_uint n, const cl_event* list, cl_event* event) {
  cl_int st = check_buffer(q, src);
  if (st == CL_SUCCESS) st = check_buffer(q, dst);
  if (st != CL_SUCCESS) return st;
  if (!src_origin || !dst_origin || zero_in(region)) return CL_INVALID_VALUE;
  if (rect_pitches(region, src_row, src_slice) != CL_SUCCESS || rect_pitches(region, dst_row, dst_slice) != CL_SUCCESS)
    return CL_INVALID_VALUE;
  if (!rect_within(src_origin, region, src_row, src_slice, src->size) ||
      !rect_within(dst_origin, region, dst_row, dst_slice, dst->size))
    return CL_INVALID_VALUE;
  // Compared after rect_pitches has filled in the zeros, so a pitch of 0 matches the same packed
  // pitch given explicitly.
  if (src == dst && (src_row != dst_row || src_slice != dst_slice)) return CL_INVALID_VALUE;
  // Conservatively: the byte ranges the two rectangles span (both within
  // their buffers, so these sums do not overflow).
  const size_t last[3] = {region[0], region[1] - 1, region[2] - 1};
  size_t src_begin = rect_begin(src_origin, src_row, src_slice), dst_begin = rect_begin(dst_origin, dst_row, dst_slice);
  // `last` is the rectangle's final row with x at its end, so rect_begin of it is the length
  // spanned. Region {8, 2, 1} with row 16 and slice 32 gives last {8, 1, 0} and 16 + 8 = 24 bytes.
  // The gaps between rows count as part of the range, so two rectangles side by side in the same
  // rows are reported as overlapping.
  size_t src_end = src_begin + rect_begin(last, src_row, src_slice);
  size_t dst_end = dst_begin + rect_begin(last, dst_row, dst_slice);
  if (root(src) == root(dst) &&
      ranges_overlap(src->data + src_begin, src_end - src_begin, dst->data + dst_begin, dst_end - dst_begin))
    return CL_MEM_COPY_OVERLAP;
  ImageSpan from = byte_span(src->data, src_row, src_slice, 0, 1, 1);
  ImageSpan to = byte_span(dst->data, dst_row, dst_slice, 0, 1, 1);
  Extent so = extent_of(src_origin), dso = extent_of(dst_origin), r = extent_of(region);
  return enqueue(q, CL_COMMAND_COPY_BUFFER_RECT, n, list, event, false, held({src, dst}), [=] {
    copy_region(to, dso, from, so, r);
    return CL_SUCCESS;
  });
}

cl_int clEnqueueFillBuffer(cl_command_queue q, cl_mem b, const void* pattern, size_t pattern_size, size_t offset,
                           size_t size, cl_uint n, const cl_event* list, cl_event* event) {
  cl_int st = check_buffer(q, b);
  if (st != CL_SUCCESS) return st;
  // A power of two has a single bit set, so clearing its lowest bit leaves 0: 16 & 15 is 0, while
  // 12 & 11 is 8 and is refused. Testing for 0 here also protects the modulo below.
  if (!pattern || pattern_size == 0 || pattern_size > 128 || (pattern_size & (pattern_size - 1)))
    return CL_INVALID_VALUE;
  if (offset % pattern_size || size % pattern_size || !in_range(offset, size, b->size)) return CL_INVALID_VALUE;
  // The pattern is copied now because the application may reuse its memory as soon as this call
  // returns, before the command runs.
  std::vector<unsigned char> bytes(static_cast<const unsigned char*>(pattern),
                                   static_cast<const unsigned char*>(pattern) + pattern_size);
  return enqueue(q, CL_COMMAND_FILL_BUFFER, n, list, event, false, held({b}), [=] {
    // Since size is a multiple of the pattern size, the last copy ends exactly at offset + size: a
    // 4-byte pattern over 12 bytes is written at 0, 4 and 8.
    for (size_t at = 0; at < size; at += pattern_size) std::memcpy(b->data + offset + at, bytes.data(), pattern_size);
    return CL_SUCCESS;
  });
}

void* clEnqueueMapBuffer(cl_command_queue q, cl_mem b, cl_bool blocking, cl_map_flags flags, size_t offset, size_t size,
                         cl_uint n, const cl_event* list, cl_event* event, cl_int* errcode_ret) {
  cl_int st = check_buffer(q, b);
  if (st == CL_SUCCESS && !in_range(offset, size, b->size)) st = CL_INVALID_VALUE;
  if (st == CL_SUCCESS) st = check_map_flags(b, flags);
  if (st == CL_SUCCESS) st = check_wait_list(q->context, n, list);
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  // A map has no bytes to move, so the command carries no function and serves for ordering and its
  // event. The pointer is recorded only after the command has been accepted, so a failed call
  // leaves no entry in the map list.
  st = enqueue(q, CL_COMMAND_MAP_BUFFER, n, list, event, blocking, held({b}), nullptr);
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  set_error(errcode_ret, CL_SUCCESS);
  // The address is returned at once, even for a non-blocking map; the application must wait for
  // the event before it relies on the contents.
  return map_at(b, b->data + offset);
}

cl_int clEnqueueUnmapMemObject(cl_command_queue q, cl_mem m, void* mapped, cl_uint n, const cl_event* list,
                               cl_event* event) {
  cl_int st = check_queue_mem(q, m);
  if (st != CL_SUCCESS) return st;
  // Checked before the entry is removed, so that a bad wait list leaves the mapping in place and
  // the application can unmap again.
  st = check_wait_list(q->context, n, list);
  if (st != CL_SUCCESS) return st;
  {
    // The lock covers only the search and the removal and is released before the command is
    // queued.
    std::lock_guard<std::mutex> lock(m->mutex);
    // The pointer must be exactly one that a map returned; an address inside the mapped region is
    // not found. Only one entry is erased, so an address mapped twice needs two unmaps.
    auto it = std::find(m->maps.begin(), m->maps.end(), mapped);
    if (it == m->maps.end()) return CL_INVALID_VALUE;
    m->maps.erase(it);
  }
  return enqueue(q, CL_COMMAND_UNMAP_MEM_OBJECT, n, list, event, false, held({m}), nullptr);
}

cl_int clEnqueueMigrateMemObjects(cl_command_queue q, cl_uint num_objects, const cl_mem* objects,
                                  cl_mem_migration_flags flags, cl_uint n, const cl_event* list, cl_event* event) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  if (num_objects == 0 || !objects) return CL_INVALID_VALUE;
  if (flags & ~(CL_MIGRATE_MEM_OBJECT_HOST | CL_MIGRATE_MEM_OBJECT_CONTENT_UNDEFINED)) return CL_INVALID_VALUE;
  std::vector<Object*> objs;
  // Every object is checked before anything is queued, so one bad handle or foreign context
  // refuses the whole call. The collected list makes the command hold them all.
  for (cl_uint i = 0; i < num_objects; ++i) {
    cl_int st = check_queue_mem(q, objects[i]);
    if (st != CL_SUCCESS) return st;
    objs.push_back(objects[i]);
  }
  // One memory: nothing moves.
  return enqueue(q, CL_COMMAND_MIGRATE_MEM_OBJECTS, n, list, event, false, std::move(objs), nullptr);
}

// ---- Images -------------------------------------------------------------------

namespace {

cl_int image_host_transfer(cl_command_queue q, cl_command_type type, cl_mem image, bool to_image, bool blocking,
                           const size_t* origin, const size_t* region, size_t row, size_t slice, void* ptr, cl_uint n,
                           const cl_event* list, cl_event* event) {
  // The common body of image reads and writes, with `to_image` selecting the direction and the
  // host access right required. The region is checked before host_span, which computes its pitches
  // from it.
  cl_int st = check_image(q, image);
  if (st != CL_SUCCESS) return st;
  if (!ptr) return CL_INVALID_VALUE;
  st = check_image_region(image, origin, region);
  if (st != CL_SUCCESS) return st;
  ImageSpan host;
  st = host_span(image, region, row, slice, ptr, host);
  if (st != CL_SUCCESS) return st;
  if (to_image ? !host_may_write(image) : !host_may_read(image)) return CL_INVALID_OPERATION;
  ImageSpan pixels = span_of(image);
  Extent o = extent_of(origin), r = extent_of(region);
  // The host side starts at {0, 0, 0} because ptr addresses the region's first pixel, unlike the
  // rectangle transfers of buffers, which take a host origin of their own.
  return enqueue(q, type, n, list, event, blocking, held({image}), [=] {
    if (to_image)
      copy_region(pixels, o, host, {0, 0, 0}, r);
    else
      copy_region(host, {0, 0, 0}, pixels, o, r);
    return CL_SUCCESS;
  });
}

// Image copies move encoded pixels without converting them, so channel order and data type must
// both match.
bool same_format(cl_mem a, cl_mem b) {
  return a->format.image_channel_order == b->format.image_channel_order &&
         a->format.image_channel_data_type == b->format.image_channel_data_type;
}

// The encoded pixel of a fill colour: what a kernel's write of it stores.
void encode(const texelcall_image_record* r, const void* colour, unsigned char* pixel) {
  // The alignment is required by _mm_load_ps below. The zeros matter for depth images, where only
  // one float is read from the application and the other three lanes stay 0.
  alignas(16) unsigned char lanes[16] = {};
  std::memcpy(lanes, colour, r->channel_order == TEXELCALL_CL_DEPTH ? sizeof(float) : sizeof lanes);
  // The record keeps its writer as an untyped function, so the result type decides which signature
  // it is cast back to; a cast that does not match the writer would be undefined behaviour. Only
  // float colours go through stored_float_colour first; integer lanes are passed on bit for bit.
  switch (r->result_type) {
    case TEXELCALL_RESULT_FLOAT: {
      texelcall_float4 v;
      const __m128 stored =
          texelcall::cl::stored_float_colour(r->channel_type, _mm_load_ps(reinterpret_cast<float*>(lanes)));
      std::memcpy(&v, &stored, sizeof v);
      reinterpret_cast<void (*)(texelcall_float4, void*)>(r->write)(v, pixel);
      break;
    }
    case TEXELCALL_RESULT_INT: {
      texelcall_int4 v;
      std::memcpy(&v, lanes, sizeof v);
      reinterpret_cast<void (*)(texelcall_int4, void*)>(r->write)(v, pixel);
      break;
    }
    // Every result type other than float and int is written as unsigned.
    default: {
      texelcall_uint4 v;
      std::memcpy(&v, lanes, sizeof v);
      reinterpret_cast<void (*)(texelcall_uint4, void*)>(r->write)(v, pixel);
      break;
    }
  }
}

}  // namespace

cl_int clEnqueueReadImage(cl_command_queue q, cl_mem image, cl_bool blocking, const size_t* origin,
                          const size_t* region, size_t row, size_t slice, void* ptr, cl_uint n, const cl_event* list,
                          cl_event* event) {
  return image_host_transfer(q, CL_COMMAND_READ_IMAGE, image, false, blocking, origin, region, row, slice, ptr, n, list,
                             event);
}

cl_int clEnqueueWriteImage(cl_command_queue q, cl_mem image, cl_bool blocking, const size_t* origin,
                           const size_t* region, size_t row, size_t slice, const void* ptr, cl_uint n,
                           const cl_event* list, cl_event* event) {
  // The const_cast only fits the shared signature; with `to_image` true, the host memory is read
  // and not written.
  return image_host_transfer(q, CL_COMMAND_WRITE_IMAGE, image, true, blocking, origin, region, row, slice,
                             const_cast<void*>(ptr), n, list, event);
}

cl_int clEnqueueCopyImage(cl_command_queue q, cl_mem src, cl_mem dst, const size_t* src_origin,
                          const size_t* dst_origin, const size_t* region, cl_uint n, const cl_event* list,
                          cl_event* event) {
  cl_int st = check_image(q, src);
  if (st == CL_SUCCESS) st = check_image(q, dst);
  if (st != CL_SUCCESS) return st;
  if (!same_format(src, dst)) return CL_IMAGE_FORMAT_MISMATCH;
  // The same region is checked against each image on its own, since their extents may differ.
  st = check_image_region(src, src_origin, region);
  if (st == CL_SUCCESS) st = check_image_region(dst, dst_origin, region);
  if (st != CL_SUCCESS) return st;
  // Two boxes are disjoint as soon as one dimension separates them. With width 8, x origins 0 and
  // 8 are apart because 0 + 8 <= 8; origins 0 and 4 are not, unless y or z separates them. The
  // sums cannot wrap, as both regions were found to lie inside the image.
  if (src == dst) {
    bool apart = false;
    for (int i = 0; i < 3; ++i)
      apart |= src_origin[i] + region[i] <= dst_origin[i] || dst_origin[i] + region[i] <= src_origin[i];
    if (!apart) return CL_MEM_COPY_OVERLAP;
  }
  ImageSpan from = span_of(src), to = span_of(dst);
  Extent so = extent_of(src_origin), dso = extent_of(dst_origin), r = extent_of(region);
  return enqueue(q, CL_COMMAND_COPY_IMAGE, n, list, event, false, held({src, dst}), [=] {
    copy_region(to, dso, from, so, r);
    return CL_SUCCESS;
  });
}

namespace {

// A region of an image and the same pixels tightly packed in a buffer at
// `offset`, copied one way or the other.
cl_int image_buffer_copy(cl_command_queue q, cl_command_type type, cl_mem image, cl_mem buffer, bool to_image,
                         const size_t* origin, const size_t* region, size_t offset, cl_uint n, const cl_event* list,
                         cl_event* event) {
  // Unlike the host transfers, this consults neither host_may_read nor host_may_write, since the
  // bytes move between two memory objects.
  cl_int st = check_image(q, image);
  if (st == CL_SUCCESS) st = check_buffer(q, buffer);
  if (st == CL_SUCCESS) st = check_image_region(image, origin, region);
  if (st != CL_SUCCESS) return st;
  // The packed size in bytes: region {10, 3, 2} with 4-byte pixels needs 240 bytes from `offset`
  // on.
  if (!in_range(offset, region[0] * region[1] * region[2] * image->element_size, buffer->size)) return CL_INVALID_VALUE;
  ImageSpan pixels = span_of(image), packed;
  // The result can be ignored: with both pitches 0, host_span derives packed ones that pass its
  // own checks. The offset is already in the base address, so the packed side is copied from
  // origin {0, 0, 0}.
  host_span(image, region, 0, 0, buffer->data + offset, packed);
  Extent o = extent_of(origin), r = extent_of(region);
  return enqueue(q, type, n, list, event, false, held({image, buffer}), [=] {
    if (to_image)
      copy_region(pixels, o, packed, {0, 0, 0}, r);
    else
      copy_region(packed, {0, 0, 0}, pixels, o, r);
    return CL_SUCCESS;
  });
}

}  // namespace

cl_int clEnqueueCopyImageToBuffer(cl_command_queue q, cl_mem src, cl_mem dst, const size_t* src_origin,
                                  const size_t* region, size_t dst_offset, cl_uint n, const cl_event* list,
                                  cl_event* event) {
  return image_buffer_copy(q, CL_COMMAND_COPY_IMAGE_TO_BUFFER, src, dst, false, src_origin, region, dst_offset, n, list,
                           event);
}

cl_int clEnqueueCopyBufferToImage(cl_command_queue q, cl_mem src, cl_mem dst, size_t src_offset,
                                  const size_t* dst_origin, const size_t* region, cl_uint n, const cl_event* list,
                                  cl_event* event) {
  // The helper takes the image first, so the destination comes before the source here.
  return image_buffer_copy(q, CL_COMMAND_COPY_BUFFER_TO_IMAGE, dst, src, true, dst_origin, region, src_offset, n, list,
                           event);
}

cl_int clEnqueueFillImage(cl_command_queue q, cl_mem image, const void* colour, const size_t* origin,
                          const size_t* region, cl_uint n, const cl_event* list, cl_event* event) {
  cl_int st = check_image(q, image);
  if (st != CL_SUCCESS) return st;
  if (!colour) return CL_INVALID_VALUE;
  st = check_image_region(image, origin, region);
  if (st != CL_SUCCESS) return st;
  const texelcall_image_record* r = record_of(image);
  // Sixteen bytes hold four 32-bit channels. The pixel may be smaller; only its first `elem` bytes
  // are used below.
  struct alignas(16) Pixel {
    unsigned char bytes[16];
  } pixel = {};
  // The colour is encoded during this call, so the application's pointer is not needed when the
  // command runs.
  encode(r, colour, pixel.bytes);
  // One row of the region, copied to every row.
  const size_t elem = image->element_size;
  // For a region 3 pixels wide with 4-byte pixels this is 12 bytes, the same pixel three times.
  std::vector<unsigned char> row(region[0] * elem);
  for (size_t x = 0; x < region[0]; ++x) std::memcpy(row.data() + x * elem, pixel.bytes, elem);
  ImageSpan to = span_of(image);
  Extent o = extent_of(origin), reg = extent_of(region);
  // The row is moved into the command, which then owns it; a reference would dangle once this
  // function returns.
  return enqueue(q, CL_COMMAND_FILL_IMAGE, n, list, event, false, held({image}), [=, row = std::move(row)] {
    // Each row is addressed through the span, so only the region's own bytes are written and any
    // padding up to the pitch stays untouched. For a 1D array, y runs over the layers.
    for (size_t z = 0; z < reg[2]; ++z)
      for (size_t y = 0; y < reg[1]; ++y) std::memcpy(to.at(o[0], o[1] + y, o[2] + z), row.data(), row.size());
    return CL_SUCCESS;
  });
}

void* clEnqueueMapImage(cl_command_queue q, cl_mem image, cl_bool blocking, cl_map_flags flags, const size_t* origin,
                        const size_t* region, size_t* row_pitch, size_t* slice_pitch, cl_uint n, const cl_event* list,
                        cl_event* event, cl_int* errcode_ret) {
  cl_int st = check_image(q, image);
  if (st == CL_SUCCESS) st = check_image_region(image, origin, region);
  // The type is read only if the checks passed; otherwise it stays 0 and the remaining tests are
  // skipped, so an invalid image is not dereferenced.
  const cl_mem_object_type t = st == CL_SUCCESS ? image->type : 0;
  const bool has_slices =
      t == CL_MEM_OBJECT_IMAGE3D || t == CL_MEM_OBJECT_IMAGE2D_ARRAY || t == CL_MEM_OBJECT_IMAGE1D_ARRAY;
  // The row pitch must always have somewhere to go. The slice pitch is optional for images without
  // slices or layers.
  if (st == CL_SUCCESS && (!row_pitch || (has_slices && !slice_pitch))) st = CL_INVALID_VALUE;
  if (st == CL_SUCCESS) st = check_map_flags(image, flags);
  if (st == CL_SUCCESS) st = check_wait_list(q->context, n, list);
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  st = enqueue(q, CL_COMMAND_MAP_IMAGE, n, list, event, blocking, held({image}), nullptr);
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  ImageSpan s = span_of(image);
  // A 1D array's layers are the span's rows.
  *row_pitch = t == CL_MEM_OBJECT_IMAGE1D_ARRAY ? image->desc.image_row_pitch : s.row;
  // For a 1D array the span's row pitch is the distance between layers, which the application
  // knows as the slice pitch. An image without slices reports 0 if a pointer was given.
  if (slice_pitch) *slice_pitch = t == CL_MEM_OBJECT_IMAGE1D_ARRAY ? s.row : has_slices ? s.slice : 0;
  set_error(errcode_ret, CL_SUCCESS);
  // The pointer addresses the region's first pixel, but the pitches returned are those of the
  // whole image, because the application steps through the object's own memory and not a packed
  // copy.
  return map_at(image, s.at(origin[0], origin[1], origin[2]));
}

}  // namespace tc_icd
