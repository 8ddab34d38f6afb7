// Which images the initialiser accepts, and the data address of an array
// layer. Built for the baseline level, as the other runtime helpers.
#include "common/export.h"
#include "runtime/image_shape.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

// Answers whether an image of a given format, type and access is accepted, and turns a layer
// number into the address of that layer's data. The support query stops at the first failing
// check, whose status it returns, and texelcall_image_init calls it before it fills a descriptor.
// The layer functions read the record that initialiser writes behind the descriptor, so they need
// an initialised image.
TC_EXPORT texelcall_status texelcall_image_support(uint32_t channel_order, uint32_t channel_type, uint32_t image_type,
                                                   uint32_t access, int* supported) {
  if (!supported) return TEXELCALL_ERR_NULL_ARGUMENT;
  *supported = 0;
  // *supported is already 0 here, so each error return below leaves it 0.
  if (!texelcall_format_name(channel_order, channel_type)) return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  ImageShape shape;
  if (!shape_of(image_type, &shape)) return TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE;
  if (access != TEXELCALL_ACCESS_READ && access != TEXELCALL_ACCESS_WRITE && access != TEXELCALL_ACCESS_READ_WRITE)
    return TEXELCALL_ERR_INVALID_ACCESS;
  // Depth images are 2D images and 2D arrays only (image2d_depth_t,
  // image2d_array_depth_t).
  if (channel_order == TEXELCALL_CL_DEPTH && image_type != TEXELCALL_CL_MEM_OBJECT_IMAGE2D &&
      image_type != TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY)
    return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  *supported = 1;
  return TEXELCALL_OK;
}

TC_EXPORT const void* texelcall_image_layer_data(const ImageDescriptor* image, int32_t layer) {
  if (!image) return nullptr;
  const texelcall_image_record* r = texelcall_record_of_const(image);
  const int64_t last = r->array_size > 0 ? int64_t(r->array_size) - 1 : 0;
  // With array_size 6, layer 9 gives 5 and layer -2 gives 0. The comparison is done in 64 bits
  // because the count is unsigned and the layer signed.
  const int64_t l = layer < 0 ? 0 : layer > last ? last : layer;
  return static_cast<const unsigned char*>(image->pixels) + uint64_t(l) * r->slice_pitch;
}

TC_EXPORT const void* texelcall_image_layer_data_at(const ImageDescriptor* image, float layer_coord) {
  if (!image) return nullptr;
  const texelcall_image_record* r = texelcall_record_of_const(image);
  // Rounds half to even before the lookup: with 6 layers, 2.5 addresses layer 2 and 3.5 layer 4.
  return texelcall_image_layer_data(image, int32_t(texelcall_array_layer(layer_coord, r->array_size)));
}
