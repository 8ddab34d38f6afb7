// Exported vectorised functions: the 21 overloaded building blocks, the
// reads, the stubs and the writes, stamped from the format list (the SOA
// formats) for the widths 4, 8 and 16.
#include "soa/soa.h"
#include "texelcall/soa.h"

using namespace texelcall;

#define TC_SOA_IMAGE_BLOCKS(N, I, U, IMAGE)                                                          \
  TC_EXPORT_CXX I soa##N##_isInsideBoundsInt(IMAGE image, I x, I y) {                                \
    return inside_mask<N>(image.descriptor, x, y);                                                   \
  }
// The N separate output pointers are collected into an array so that a lane number can select one.
// Offsets for all lanes are computed first, then each lane stores its own address; they count
// bytes, since data is an unsigned char pointer. With N = 4 and off[2] = 24, the third output
// receives data + 24. No pixel is read here and no mask is taken, so callers have to keep the
// bounds result themselves.
#define TC_SOA_ADDRESS_BLOCKS(N, I, U, IMAGE)                                                        \
  TC_EXPORT_CXX void soa##N##_extract_pixel_pointer_quad(                                            \
      IMAGE image, I x, I y, unsigned char* data, TEXELCALL_PTR_PARAMS(N, unsigned char**, p)) {     \
    unsigned char** const out[N] = {TEXELCALL_PTR_ARGS(N, p)};                                       \
    const UintV<N> off = pixel_offsets<N>(image.descriptor, x, y);                                   \
    for_lanes<N>([&](auto i) TC_LAMBDA { *out[i.value] = data + off[i.value]; });                              \
  }
// Both functions gather through one pointer per lane; only the _oob form takes a mask. It hands
// the guarded gather two views of the same array: one pointer by lane, or four neighbouring
// pointers by block. For N = 8, block q = 1 copies ptr[4] to ptr[7], so q must stay below N / 4.
// The memcpy moves the pointer values, not the pixels, and needs no more alignment than the array
// has. The last macro parameter only absorbs the empty argument of the stamping line.
#define TC_SOA_GATHER_BLOCKS(N, I, U, unused)                                                        \
  TC_EXPORT_CXX void soa##N##_load_pixel_RGBA_UNSIGNED_INT8(                                         \
      TEXELCALL_PTR_PARAMS(N, unsigned char*, p), U* r, U* g, U* b, U* a) {                          \
    const unsigned char* const ptr[N] = {TEXELCALL_PTR_ARGS(N, p)};                                  \
    gather_rgba8<N>([&](auto i) TC_LAMBDA { return ptr[i.value]; }, r, g, b, a);                               \
  }                                                                                                  \
  TC_EXPORT_CXX void soa##N##_load_pixel_RGBA_UNSIGNED_INT8_oob(                                     \
      I mask, TEXELCALL_PTR_PARAMS(N, unsigned char*, p), U* r, U* g, U* b, U* a) {                  \
    const unsigned char* const ptr[N] = {TEXELCALL_PTR_ARGS(N, p)};                                  \
    const auto four = [&](auto q) TC_LAMBDA {                                                        \
      Pointers4 v;                                                                                   \
      memcpy(&v, ptr + 4 * q.value, sizeof v);                                                       \
      return v;                                                                                      \
    };                                                                                               \
    gather_rgba8_guarded<N>(mask, [&](auto i) TC_LAMBDA { return ptr[i.value]; }, four, r, g, b, a); \
  }
// Three image types for the bounds test, two for the address step and two gathers make 7 functions
// per width, or 21 over the three widths. The write-only image gets a bounds test but no address
// overload.
TEXELCALL_SOA_WIDTHS(TC_SOA_IMAGE_BLOCKS, ocl_image2d_ro)
TEXELCALL_SOA_WIDTHS(TC_SOA_IMAGE_BLOCKS, ocl_image2d_wo)
TEXELCALL_SOA_WIDTHS(TC_SOA_IMAGE_BLOCKS, ocl_image2d_rw)
TEXELCALL_SOA_WIDTHS(TC_SOA_ADDRESS_BLOCKS, ocl_image2d_ro)
TEXELCALL_SOA_WIDTHS(TC_SOA_ADDRESS_BLOCKS, ocl_image2d_rw)
TEXELCALL_SOA_WIDTHS(TC_SOA_GATHER_BLOCKS, )

#define TC_SOA_READ(N, I, U, O, T)                                                                   \
  TC_EXPORT void soa##N##_read_sample_NEAREST_CLAMP_##O##_##T(I x, I y, const ImageDescriptor* image, \
                                                              const void* data, U* r, U* g, U* b,    \
                                                              U* a) {                                \
    soa_read<Order::O, Type::T, N, true>(x, y, image, data, r, g, b, a);                             \
  }                                                                                                  \
  TC_EXPORT void soa##N##_read_sample_NEAREST_NO_CLAMP_##O##_##T(                                    \
      I x, I y, const ImageDescriptor* image, const void* data, U* r, U* g, U* b, U* a) {            \
    soa_read<Order::O, Type::T, N, false>(x, y, image, data, r, g, b, a);                            \
  }
#define TC_SOA_WRITE(N, I, U, O, T)                                                                  \
  TC_EXPORT void soa##N##_write_sample_##O##_##T(U r, U g, U b, U a,                                 \
                                                 TEXELCALL_PTR_PARAMS(N, void*, p)) {                \
    void* const ptr[N] = {TEXELCALL_PTR_ARGS(N, p)};                                                 \
    soa_write<Order::O, Type::T, N>(r, g, b, a, ptr);                                                \
  }
#define TC_SOA(O, T, RET, LIN, SOA) \
  TEXELCALL_IF(SOA, TEXELCALL_SOA_WIDTHS(TC_SOA_READ, O, T) TEXELCALL_SOA_WIDTHS(TC_SOA_WRITE, O, T))
TEXELCALL_FORMATS(TC_SOA)

#define TC_SOA_UNDEFINED(N, I, U, unused)                                                            \
  TC_EXPORT void soa##N##_read_sample_UNDEFINED_QUAD_INT(I, I, const ImageDescriptor*, const void*,  \
                                                         U* r, U* g, U* b, U* a) {                   \
    store_zero<N>(r, g, b, a);                                                                       \
  }
TEXELCALL_SOA_WIDTHS(TC_SOA_UNDEFINED, )
