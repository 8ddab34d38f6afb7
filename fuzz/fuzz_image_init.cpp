// Fuzz target: the checking image initialiser, with any description.
//
// Input: order and type bytes (the library's orders and types and their
// neighbours it lacks, or raw words), an image-type byte (the six image
// types, buffers and pipes, or a raw word), a select-flags byte, four size
// records (width, height, depth, array size: small, zero, the 2^31 and 2^32
// edges or raw words up to 2^33), two pitch records (row, slice: packed,
// padded by pixels or bytes, one short, the 2^32 edges or raw words up to
// 2^64), a data byte (the address modulo 16, a NULL or one near the top of
// the address space), a descriptor byte (NULL or 8-byte aligned now and
// then), then bits for the colours written and the coordinates read.
//
// The status expected is worked out here from the initialiser's rules, in
// their order. Checked for every description:
//  - a refused one gets that status and leaves every descriptor byte alone;
//  - an accepted one gets the fields and record its description implies,
//    and, allocated at exactly its implied size with an inaccessible page
//    before it and the whole 4 GiB after it inaccessible (and, under
//    AddressSanitizer, the slack bytes up to the page end poisoned), is
//    written at the corners of its first and last layer through the
//    record's writer and read there and beyond through the record's CLAMP
//    reader: inside, the pixel's own bytes decoded; outside, the border;
//    lanes the image type does not use change nothing. Small images are
//    accessible as a whole and are also read through all 64 sampler rows at
//    coordinates from the input, each row's entry giving the bits of its
//    translator and reader; larger ones have only their corner pages
//    accessible. Arrays of more than 2^38 bytes in all are not allocated.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "cl_formats.h"
#include "fuzz_support.h"
#include "texelcall/runtime.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TC_FUZZ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TC_FUZZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef TC_FUZZ_POISON
#define TC_FUZZ_POISON(p, n) ((void)(p), (void)(n))
#define TC_FUZZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

using namespace tc_fuzz;

namespace {

typedef unsigned __int128 wide;

// cl_mem_object_type values, as OpenCL numbers them.
constexpr uint32_t kBuffer = 0x10F0, kImage2D = 0x10F1, kImage3D = 0x10F2, kImage2DArray = 0x10F3,
                   kImage1D = 0x10F4, kImage1DArray = 0x10F5, kImage1DBuffer = 0x10F6, kPipe = 0x10F7;
constexpr uint32_t kDepth = 0x10BD;

// A format of the library's list, by its OpenCL values; null for a pair the
// library does not have.
const Format* format_of(uint32_t order, uint32_t type) {
  for (const Format& f : kFormats)
    if (tc_test::cl_order_value(f.order) == order && tc_test::cl_type_value(f.type) == type) return &f;
  return nullptr;
}

size_t size_of(Input& in) {
  static const uint64_t kEdges[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000, 65536, 65537, 1024, 1u << 28};
  const uint8_t m = in.u8();
  switch (m & 7) {
    case 0:
    case 1:
    case 2: return 1 + (m >> 3);  // 1 to 32
    case 3: return 1 + ((size_t(m >> 3) << 8) | in.u8());  // 1 to 8192
    case 4: return 0;
    case 5: return kEdges[(m >> 3) % 8];
    case 6: return in.u32();
    default: return in.u32() | size_t(in.u8() & 1) << 32;
  }
}

size_t pitch_of(Input& in, wide packed, unsigned px) {
  const uint8_t m = in.u8();
  const size_t p = packed > wide(SIZE_MAX) ? SIZE_MAX : size_t(packed);
  const size_t k = m >> 3;  // 0 to 31
  switch (m & 7) {
    case 0:
    case 1: return 0;
    case 2: return p + k * px;  // whole pixels of padding
    case 3: return p + k;       // any bytes of padding
    case 4: return p > k + 1 ? p - k - 1 : 1;
    case 5: {
      const size_t e[] = {size_t(1) << 32, (size_t(1) << 32) - px, (size_t(1) << 32) - 1, size_t(1) << 31,
                          SIZE_MAX, (size_t(1) << 32) + px, size_t(px) << 32, 0xFFFFFFF0};
      return e[k % 8];
    }
    case 6: return in.u32();
    default: return in.u32() | size_t(in.u32()) << 32;
  }
}

struct Layout {
  const Format* format = nullptr;
  unsigned px = 0;
  int dim = 0;
  bool array = false, slices = false;
  uint64_t w = 1, h = 1, d = 1, layers = 1;
  wide row = 0, slice = 0;  // as the descriptor and record hold them (slice: 3D slices or layers)
  wide last = 0;            // offset of the last pixel of a layer
  wide total = 0;           // bytes from the data address to the end of the last layer
};

// The status the initialiser's rules give, in their order.
texelcall_status expected(const texelcall_image_desc& x, Layout& l) {
  if (x.select_flags & ~1u) return TEXELCALL_ERR_UNDEFINED_FLAGS;
  switch (x.image_type) {
    case kImage1D:
    case kImage1DBuffer: l.dim = 1; break;
    case kImage1DArray: l.dim = 1, l.array = l.slices = true; break;
    case kImage2D: l.dim = 2; break;
    case kImage2DArray: l.dim = 2, l.array = l.slices = true; break;
    case kImage3D: l.dim = 3, l.slices = true; break;
    default: return TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE;
  }
  l.format = format_of(x.channel_order, x.channel_type);
  // OpenCL's orders are CL_R (0x10B0) to CL_ABGR (0x10C3), its types
  // CL_SNORM_INT8 (0x10D0) to CL_UNORM_INT_101010_2 (0x10E0): a value outside
  // is no format descriptor at all, one inside that is not served an
  // unsupported format.
  if (!l.format &&
      (x.channel_order < 0x10B0 || x.channel_order > 0x10C3 || x.channel_type < 0x10D0 || x.channel_type > 0x10E0))
    return TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR;
  if (!l.format) return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  if (x.channel_order == kDepth && x.image_type != kImage2D && x.image_type != kImage2DArray)
    return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  l.px = l.format->pixel_bytes();
  l.w = x.width;
  l.h = l.dim >= 2 ? x.height : 1;
  l.d = l.dim == 3 ? x.depth : 1;
  l.layers = l.array ? x.array_size : 1;
  for (uint64_t v : {l.w, l.h, l.d, l.layers})
    if (v == 0) return TEXELCALL_ERR_ZERO_SIZE;
  for (uint64_t v : {l.w, l.h, l.d, l.layers})
    if (v >= (uint64_t(1) << 31)) return TEXELCALL_ERR_SIZE_OUT_OF_RANGE;
  const wide row_bytes = wide(l.w) * l.px;
  l.row = x.row_pitch ? x.row_pitch : row_bytes;
  if (l.row < row_bytes) return TEXELCALL_ERR_ROW_PITCH_TOO_SMALL;
  if (l.row % l.px) return TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE;
  if (l.slices) {
    l.slice = x.slice_pitch ? x.slice_pitch : l.row * l.h;
    if (l.slice < l.row * l.h) return TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL;
    if (l.slice % l.px) return TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE;
  }
  if (!x.data) return TEXELCALL_ERR_NULL_DATA;
  if (l.px == 16 && reinterpret_cast<uintptr_t>(x.data) % 16) return TEXELCALL_ERR_UNALIGNED_DATA;
  const wide limit = wide(1) << 32;
  if (l.dim >= 2 && l.row >= limit) return TEXELCALL_ERR_IMAGE_TOO_LARGE;
  if (l.dim == 3 && l.slice >= limit) return TEXELCALL_ERR_IMAGE_TOO_LARGE;
  l.last = wide(l.w - 1) * l.px + (l.dim >= 2 ? wide(l.h - 1) * l.row : 0) + (l.dim == 3 ? wide(l.d - 1) * l.slice : 0);
  if (l.last >= limit) return TEXELCALL_ERR_IMAGE_TOO_LARGE;
  l.total = wide(l.layers - 1) * l.slice + l.last + l.px;
  if (wide(reinterpret_cast<uintptr_t>(x.data)) + l.total - 1 > wide(UINTPTR_MAX)) return TEXELCALL_ERR_IMAGE_TOO_LARGE;
  return TEXELCALL_OK;
}

// An image of `bytes` whose start is `offset` modulo 16: an inaccessible page
// before it, 4 GiB + a page of inaccessible address space after it, the
// slack up to the next page poisoned. The image's pages are accessible as a
// whole (`whole`) or only where open() is asked for.
class Reservation {
 public:
  Reservation(size_t bytes, unsigned offset, bool whole) {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    span_ = (bytes + 16 + page_ - 1) / page_ * page_;
    size_ = page_ + span_ + (size_t(1) << 32) + page_;
    void* m = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    FUZZ_CHECK(m != MAP_FAILED, "reserving %zu bytes", size_);
    base_ = static_cast<uint8_t*>(m);
    uint8_t* end = base_ + page_ + span_;
    data_ = end - bytes;
    data_ -= (reinterpret_cast<uintptr_t>(data_) - offset) % 16;  // start at `offset` modulo 16
    slack_ = size_t(end - (data_ + bytes));
    if (whole) open(data_, bytes);
  }
  ~Reservation() {
    for (size_t i = 0; i < poisoned_n_; ++i) TC_FUZZ_UNPOISON(poisoned_[i], slack_);
    munmap(base_, size_);
  }
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;

  uint8_t* data() const { return data_; }

  // Makes the pages of [p, p + n) accessible (they stay PROT_NONE otherwise).
  void open(const uint8_t* p, size_t n) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p) / page_ * page_;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + n + page_ - 1) / page_ * page_;
    FUZZ_CHECK(mprotect(reinterpret_cast<void*>(a), b - a, PROT_READ | PROT_WRITE) == 0, "mprotect");
    uint8_t* end = base_ + page_ + span_;
    if (b == reinterpret_cast<uintptr_t>(end) && slack_ && poisoned_n_ == 0) {
      poisoned_[poisoned_n_++] = end - slack_;
      TC_FUZZ_POISON(end - slack_, slack_);
    }
  }

 private:
  size_t page_, span_, size_, slack_;
  uint8_t* base_;
  uint8_t* data_;
  uint8_t* poisoned_[1];
  size_t poisoned_n_ = 0;
};

using Nearest = Bits4 (*)(texelcall_fn fn, int4 c, const ImageDescriptor* d, const void* data);
template <class R>
Bits4 call_nearest(texelcall_fn fn, int4 c, const ImageDescriptor* d, const void* data) {
  return bits4(reinterpret_cast<R (*)(int4, const ImageDescriptor*, const void*)>(fn)(c, d, data));
}
template <class R>
Bits4 call_entry(texelcall_fn entry, texelcall_fn read, float4 coord, const ImageDescriptor* d, const void* data) {
  using Read = R (*)(int4, const ImageDescriptor*, const void*);
  return bits4(reinterpret_cast<R (*)(float4, const ImageDescriptor*, const void*, Read)>(entry)(
      coord, d, data, reinterpret_cast<Read>(read)));
}
template <class R>
void call_write(texelcall_fn fn, Bits4 colour, void* dst) {
  R v;
  std::memcpy(&v, colour.v, 16);
  reinterpret_cast<void (*)(R, void*)>(fn)(v, dst);
}

struct Typed {
  Nearest nearest;
  Bits4 (*entry)(texelcall_fn entry, texelcall_fn read, float4 coord, const ImageDescriptor* d, const void* data);
  void (*write)(texelcall_fn, Bits4, void*);
};
Typed typed(int result_type) {
  switch (result_type) {
    case TEXELCALL_RESULT_FLOAT: return {&call_nearest<float4>, &call_entry<float4>, &call_write<float4>};
    case TEXELCALL_RESULT_INT: return {&call_nearest<int4>, &call_entry<int4>, &call_write<int4>};
    default: return {&call_nearest<uint4>, &call_entry<uint4>, &call_write<uint4>};
  }
}

// Every sampler row at one coordinate, through the row's own types, and the
// row's entry given the row's reader, which must return the same bits. With
// ALLOW_NO_CLAMP, the rows of NONE, REPEAT and MIRRORED_REPEAT addressing
// read without the border test: the runtime that asks for it promises
// coordinates that stay inside, which these are not, so those rows are left
// out.
void read_every_row(const ImageDescriptor* d, const texelcall_image_record* r, const void* data, float4 coord,
                    uint32_t select_flags) {
  using LinearRead = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);
  const Typed t = typed(int(r->result_type));
  for (uint32_t i = 0; i < TEXELCALL_SAMPLER_ROWS; ++i) {
    const uint32_t address = i & TEXELCALL_CLK_ADDRESS_MASK;
    if ((select_flags & TEXELCALL_SELECT_ALLOW_NO_CLAMP) && address != TEXELCALL_CLK_ADDRESS_CLAMP &&
        address != TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE)
      continue;
    const texelcall_sampler_row& row = r->samplers[i];
    const texelcall_fn entry = r->entries[i & TEXELCALL_ENTRY_MASK];
    FUZZ_CHECK(entry != nullptr, "row %u has an entry", i);
    Bits4 want, got;
    if (i & TEXELCALL_CLK_FILTER_LINEAR) {
      int4 c0{0, 0, 0, 0}, c1{0, 0, 0, 0};  // the stub translators store none
      const float4 frac =
          reinterpret_cast<float4 (*)(float4, const ImageDescriptor*, int4*, int4*)>(row.translate)(coord, d, &c0, &c1);
      want = bits4(reinterpret_cast<LinearRead>(row.read)(c0, c1, frac, d, data));
      got = bits4(reinterpret_cast<float4 (*)(float4, const ImageDescriptor*, const void*, LinearRead)>(entry)(
          coord, d, data, reinterpret_cast<LinearRead>(row.read)));
    } else {
      const int4 c = reinterpret_cast<int4 (*)(float4, const ImageDescriptor*)>(row.translate)(coord, d);
      want = t.nearest(row.read, c, d, data);
      got = t.entry(entry, row.read, coord, d, data);
    }
    FUZZ_CHECK(got == want, "the entry of row %u is its translator and reader", i);
  }
}

constexpr unsigned char kPattern = 0x5A;
constexpr wide kMaxReserved = wide(1) << 38;
constexpr wide kWholeBytes = wide(1) << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  texelcall_image_desc x{};
  const uint8_t ob = in.u8(), tb = in.u8(), ib = in.u8(), fb = in.u8();
  x.channel_order = ob < 0xF0 ? 0x10B0 + ob % 21 : in.u32();  // 0x10B0 to 0x10C4
  x.channel_type = tb < 0xF0 ? 0x10D0 + tb % 18 : in.u32();   // 0x10D0 to 0x10E1
  static const uint32_t kTypes[] = {kImage1D, kImage1DBuffer, kImage1DArray, kImage2D,
                                    kImage2DArray, kImage3D, kBuffer, kPipe};
  x.image_type = ib < 0xF0 ? kTypes[ib % 8] : in.u32();
  x.select_flags = fb < 0xC0 ? 0u : fb < 0xF0 ? 1u : 1u << (fb % 32);
  x.width = size_of(in);
  x.height = size_of(in);
  x.depth = size_of(in);
  x.array_size = size_of(in);
  const Format* f = format_of(x.channel_order, x.channel_type);
  const unsigned px = f ? f->pixel_bytes() : 4;
  const bool uses_height = x.image_type == kImage2D || x.image_type == kImage2DArray || x.image_type == kImage3D;
  x.row_pitch = pitch_of(in, wide(x.width) * px, px);
  x.slice_pitch = pitch_of(in, wide(x.row_pitch ? x.row_pitch : x.width * px) * (uses_height ? x.height : 1), px);
  const uint8_t db = in.u8(), descb = in.u8();
  const unsigned offset = db % 16;
  const bool high = db >= 0xF8;
  // A stand-in address until the image is allocated: nothing may read it.
  x.data = db == 0xF0 ? nullptr
           : high     ? reinterpret_cast<void*>(((UINTPTR_MAX - (uintptr_t(in.u32()) << 4)) & ~uintptr_t(15)) | offset)
                      : reinterpret_cast<void*>(uintptr_t(0x1000) * 16 + offset);

  alignas(16) static unsigned char storage[sizeof(ImageDescriptor) + 16];
  std::memset(storage, kPattern, sizeof storage);
  ImageDescriptor* image = reinterpret_cast<ImageDescriptor*>(storage + (descb == 0xFF ? 8 : 0));
  if (descb == 0xFE) {
    FUZZ_CHECK(texelcall_image_init(nullptr, &x) == TEXELCALL_ERR_NULL_ARGUMENT, "NULL image");
    return 0;
  }
  if (descb == 0xFD) {
    FUZZ_CHECK(texelcall_image_init(image, nullptr) == TEXELCALL_ERR_NULL_ARGUMENT, "NULL description");
    return 0;
  }

  Layout l;
  texelcall_status want = descb == 0xFF ? TEXELCALL_ERR_UNALIGNED_DESCRIPTOR : expected(x, l);
  std::unique_ptr<Reservation> mem;
  const bool allocate = want == TEXELCALL_OK && !high && l.total <= kMaxReserved;
  if (allocate) {
    mem.reset(new Reservation(size_t(l.total), offset, l.total <= kWholeBytes));
    x.data = mem->data();
    want = expected(x, l);
    FUZZ_CHECK(want == TEXELCALL_OK, "the allocated image keeps its status");
  }

  const texelcall_status got = texelcall_image_init(image, &x);
  FUZZ_CHECK(got == want, "status %s, expected %s (order %#x type %#x image type %#x, %zu x %zu x %zu x %zu, pitches %zu %zu)",
             texelcall_status_name(got), texelcall_status_name(want), x.channel_order, x.channel_type, x.image_type,
             x.width, x.height, x.depth, x.array_size, x.row_pitch, x.slice_pitch);
  if (got != TEXELCALL_OK) {
    for (unsigned char b : storage) FUZZ_CHECK(b == kPattern, "a refused image changed the descriptor");
    return 0;
  }

  // The fields and the record.
  const texelcall_image_record* r = texelcall_record_of_const(image);
  const int4 extent{int(l.w), int(l.h), int(l.d), 1};
  FUZZ_CHECK(image->pixels == x.data, "pixels");
  FUZZ_CHECK(bits4(image->extent) == bits4(extent), "extent");
  FUZZ_CHECK(bits4(image->lastIndex) == bits4(extent - int4{1, 1, 1, 1}), "lastIndex");
  FUZZ_CHECK(bits4(image->extentF) == bits4(float4{float(l.w), float(l.h), float(l.d), 1.0f}), "extentF");
  const uint4 pitch{l.px, l.dim >= 2 ? uint32_t(l.row) : 0u, l.dim == 3 ? uint32_t(l.slice) : 0u, 0u};
  FUZZ_CHECK(bits4(image->pitch) == bits4(pitch), "pitch");
  FUZZ_CHECK(image->checkMask == (l.dim == 1 ? 0xFu : l.dim == 2 ? 0xFFu : 0xFFFu), "checkMask %#x", image->checkMask);
  FUZZ_CHECK(r->channel_order == x.channel_order && r->channel_type == x.channel_type &&
                 r->image_type == x.image_type && r->dimension == uint32_t(l.dim),
             "record format and type");
  FUZZ_CHECK(r->width == l.w && r->height == l.h && r->depth == l.d && r->array_size == l.layers &&
                 r->bytes_per_pixel == l.px,
             "record sizes");
  const wide layer_pitch = l.array ? l.slice : 0;
  FUZZ_CHECK(r->row_pitch == uint64_t(l.array && l.dim == 1 ? l.slice : l.row), "record row pitch");
  FUZZ_CHECK(r->slice_pitch == uint64_t(l.slice), "record slice pitch");
  const int kind_result = l.format->kind() == Kind::Float ? TEXELCALL_RESULT_FLOAT
                          : l.format->kind() == Kind::Int ? TEXELCALL_RESULT_INT
                                                          : TEXELCALL_RESULT_UINT;
  FUZZ_CHECK(r->result_type == uint32_t(kind_result), "record result type");
  const uint8_t* data = static_cast<const uint8_t*>(x.data);
  const uint8_t* last_layer = data + size_t(wide(l.layers - 1) * layer_pitch);
  FUZZ_CHECK(texelcall_image_layer_data(image, 0) == data, "layer 0");
  FUZZ_CHECK(texelcall_image_layer_data(image, -1) == data, "layer -1");
  FUZZ_CHECK(texelcall_image_layer_data(image, int32_t(l.layers - 1)) == last_layer, "last layer");
  FUZZ_CHECK(texelcall_image_layer_data(image, INT32_MAX) == last_layer, "beyond the last layer");
  FUZZ_CHECK(texelcall_image_layer_data_at(image, __builtin_nanf("")) == data, "layer of NaN");
  if (!mem) return 0;

  // The corners of the first and last layer: written, then read back and
  // beyond through the CLAMP reader.
  const Typed t = typed(int(r->result_type));
  const uint64_t size3[3] = {l.w, l.h, l.d};
  const wide pitch3[3] = {l.px, l.row, l.slice};
  const Bits4 border = l.format->border();
  const uint32_t junk = in.u32();
  for (const uint8_t* layer : {data, last_layer}) {
    for (int corner = 0; corner < (1 << l.dim); ++corner) {
      int4 c{0, 0, 0, 0};
      wide off = 0;
      for (int k = 0; k < l.dim; ++k) {
        c[k] = (corner >> k) & 1 ? int(size3[k] - 1) : 0;
        off += wide(c[k]) * pitch3[k];
      }
      // Lanes the image type does not use hold anything.
      for (int k = l.dim; k < 4; ++k) c[k] = int(junk >> (8 * k));
      uint8_t* p = const_cast<uint8_t*>(layer) + size_t(off);
      mem->open(p, l.px);
      t.write(r->write, in.vec<Bits4>(), p);
      const Bits4 got_pixel = t.nearest(r->read_pixel, c, image, layer);
      FUZZ_CHECK(got_pixel == l.format->load(p), "corner %d of the layer at %p", corner, static_cast<const void*>(layer));
      for (int k = 0; k < l.dim; ++k) {
        const int outside[] = {-1, int(size3[k]), INT32_MIN, INT32_MAX, int(in.u32() | 0x80000000u)};
        for (int v : outside) {
          int4 b = c;
          b[k] = v;
          FUZZ_CHECK(t.nearest(r->read_pixel, b, image, layer) == border, "lane %d at %d reads the border", k, v);
        }
      }
    }
  }

  // Small images: every sampler row at coordinates from the input.
  if (l.total <= kWholeBytes) {
    while (in.left() >= 16) {
      const float4 coord = in.vec<float4>();
      read_every_row(image, r, data, coord, x.select_flags);
      read_every_row(image, r, last_layer, coord, x.select_flags);
    }
  }
  return 0;
}
