// Included after every texelcall header by the header check's
// own-names sources: the prefixed names do the work the short ones do, and
// the consumer's own types keep their meaning.
#ifndef TEXELCALL_TEST_OWN_VECTOR_NAMES_USE_H
#define TEXELCALL_TEST_OWN_VECTOR_NAMES_USE_H

static inline texelcall_float4 own_names_read(texelcall_int4 c, const ImageDescriptor* image, const void* data) {
  return read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8(c, image, data);
}

static inline float own_names_consumer_float4(struct float4 f) { return f.x + f.w; }

#ifdef __cplusplus
#include <type_traits>

static_assert(std::is_same<texelcall::float4, texelcall_float4>::value, "texelcall::float4 is the canonical type");
static_assert(std::is_same<texelcall::uint16, texelcall_uint16>::value, "texelcall::uint16 is the canonical type");
static_assert(std::is_same<texelcall::float2, texelcall_float2>::value, "texelcall::float2 is the canonical type");
static_assert(!std::is_same<::float4, texelcall_float4>::value, "the consumer's float4 is its own");
static_assert(std::is_same<::uint8, unsigned char>::value, "the consumer's uint8 is its own");

inline texelcall::float4 own_names_sample(const texelcall::Callbacks& cb, const ImageDescriptor* image,
                                          const void* data) {
  cb.write(texelcall::float4{1, 0, 0, 1}, const_cast<void*>(data));
  return cb.sample<texelcall::float4>(texelcall::float4{0.5f, 0.5f, 0, 0}, image, data);
}
#endif

#endif
