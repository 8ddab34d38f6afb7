// The runtime's record of an image: what the runtime helpers and the OpenCL C
// image built-ins keep in the bytes of an ImageDescriptor that the leaf
// functions never read.
//
// The record lies at byte TEXELCALL_IMAGE_RECORD_OFFSET of the descriptor,
// after `pixels` and before `lastIndex`, so it overlaps none of the fields the
// leaf functions read. The image initialiser of the runtime helpers fills it
// together with those fields; a kernel's image handle is the descriptor's
// address, and the built-ins find the record from it.
//
// The callback table has one row per sampler value: the low six bits of an
// OpenCL C sampler value (normalised coordinates 0x1, addressing mode 0x0E,
// filter 0x30) index it directly, so a sampled read is one AND, two loads
// and the two leaf calls. Every row holds functions that are safe to call
// with the row's signatures, also the rows of bit patterns that are not a
// valid sampler: those read nothing outside the image.
//
// Beside the rows, the entry table: for every translator configuration
// (addressing mode and normalisation) and filter, the translator's
// arithmetic followed by a tail call of the reader it is given, the pixel
// coordinates (or the two corners and the fraction) in registers. A read
// through an entry is one AND, three loads and one jump into the entry,
// which then jumps to the reader: no call returns into the built-in and no
// corner goes through memory. entry(coord, image, data, row.read) gives the
// bits of row.read called with what row.translate gives.
#ifndef TEXELCALL_IMAGE_H
#define TEXELCALL_IMAGE_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/descriptor.h"
#include "texelcall/sampler_bits.h"

#ifndef TEXELCALL_FN_DEFINED
#define TEXELCALL_FN_DEFINED
// A function address of any signature; cast it to the signature of its slot.
typedef void (*texelcall_fn)(void);
#endif

#define TEXELCALL_IMAGE_RECORD_OFFSET 32
// Rows of the callback table: sampler value & (TEXELCALL_SAMPLER_ROWS - 1).
#define TEXELCALL_SAMPLER_ROWS 64
// Entries of the entry table: sampler value & TEXELCALL_ENTRY_MASK (the row
// index without the nearest filter bit 0x10). Entries 16 to 31 stay unused.
#define TEXELCALL_ENTRY_MASK 0x2Fu
#define TEXELCALL_ENTRIES 48

// The bits of an OpenCL C sampler value (TEXELCALL_CLK_*) that index the
// rows are those of texelcall/sampler_bits.h.

// One sampler configuration of one image.
typedef struct texelcall_sampler_row {
  // Nearest rows (sampler bit 0x20 clear):
  //   int4 (*)(float4 coord, const ImageDescriptor* image)
  // Linear rows (bit 0x20 set):
  //   float4 (*)(float4 coord, const ImageDescriptor* image, int4* c0, int4* c1)
  texelcall_fn translate;
  // Nearest rows: RESULT (*)(int4 coord, const ImageDescriptor* image, const void* data)
  // Linear rows:  float4 (*)(int4 c0, int4 c1, float4 frac, const ImageDescriptor* image, const void* data)
  // RESULT is float4, int4 or uint4 as result_type says.
  texelcall_fn read;
} texelcall_sampler_row;

typedef struct texelcall_image_record {
  uint32_t channel_order;    // cl_channel_order (TEXELCALL_CL_*)
  uint32_t channel_type;     // cl_channel_type
  uint32_t image_type;       // cl_mem_object_type (TEXELCALL_CL_MEM_OBJECT_IMAGE*)
  uint32_t dimension;        // coordinate dimensions of a read: 1, 2 or 3 (arrays: 1 or 2)
  uint32_t width;            // pixels
  uint32_t height;           // 1 for 1D images and 1D arrays
  uint32_t depth;            // 1 unless 3D
  uint32_t array_size;       // layers of an array image, 1 otherwise
  uint32_t result_type;      // texelcall_result_type of the format's reads and writes
  uint32_t bytes_per_pixel;  // pitch.x
  uint64_t row_pitch;        // bytes between rows (1D arrays: between layers)
  uint64_t slice_pitch;      // bytes between 3D slices or array layers (1D and 2D); 0 otherwise
  // write_sample_<format>: void (*)(RESULT colour, void* dst).
  texelcall_fn write;
  // The nearest CLAMP reader of the format, for reads at integer coordinates
  // without a sampler: RESULT (*)(int4 coord, const ImageDescriptor*, const void*).
  texelcall_fn read_pixel;
  unsigned char reserved[56];
  texelcall_sampler_row samplers[TEXELCALL_SAMPLER_ROWS];
  // The entry of sampler value s, entries[s & TEXELCALL_ENTRY_MASK]:
  //   RESULT (*)(float4 coord, const ImageDescriptor* image, const void* data, texelcall_fn read)
  // It runs the translator of row s and calls `read` with its result, as
  // row s calls it (nearest: the int4 coordinate; linear, bit 0x20 set: the
  // two corners and the fraction), then `image` and `data`, and returns
  // what `read` returns. `read` is row s's reader or any other reader of the
  // image of the same filter. Entry i < 16 holds the translator of row
  // 0x10 | i (nearest), entry i >= 32 that of row i (linear): rows whose
  // filter bits are both clear or both set, which are not a sampler, share
  // those entries, and their zero readers ignore what an entry passes. The
  // stub translators' entries pass coordinate and corners (0, 0, 0, 0),
  // which lie inside every image, and a zero fraction.
  texelcall_fn entries[TEXELCALL_ENTRIES];
} texelcall_image_record;

#ifdef __cplusplus
static_assert(offsetof(texelcall_image_record, row_pitch) == 40, "row_pitch offset");
static_assert(offsetof(texelcall_image_record, write) == 56, "write offset");
static_assert(offsetof(texelcall_image_record, samplers) == 128, "samplers offset");
static_assert(offsetof(texelcall_image_record, entries) == 1152, "entries offset");
static_assert(TEXELCALL_ENTRIES == TEXELCALL_ENTRY_MASK + 1 && (TEXELCALL_ENTRY_MASK & TEXELCALL_CLK_FILTER_LINEAR),
              "entry index");
static_assert(TEXELCALL_IMAGE_RECORD_OFFSET >= TEXELCALL_PIXELS_OFFSET + sizeof(void*), "record after pixels");
static_assert(TEXELCALL_IMAGE_RECORD_OFFSET + sizeof(texelcall_image_record) <= 1584, "record before lastIndex");
#else
_Static_assert(offsetof(texelcall_image_record, samplers) == 128, "samplers offset");
_Static_assert(offsetof(texelcall_image_record, entries) == 1152, "entries offset");
_Static_assert(TEXELCALL_IMAGE_RECORD_OFFSET + sizeof(texelcall_image_record) <= 1584, "record before lastIndex");
#endif

// The record inside a descriptor (the descriptor's bytes at the record
// offset; the leaf functions never read them).
static inline texelcall_image_record* texelcall_record_of(ImageDescriptor* image) {
  return (texelcall_image_record*)((unsigned char*)image + TEXELCALL_IMAGE_RECORD_OFFSET);
}
static inline const texelcall_image_record* texelcall_record_of_const(const ImageDescriptor* image) {
  return (const texelcall_image_record*)((const unsigned char*)image + TEXELCALL_IMAGE_RECORD_OFFSET);
}

#endif
