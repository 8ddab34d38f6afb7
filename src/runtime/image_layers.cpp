// Image-array layers: the layer a float array coordinate addresses, and the
// data address of a layer of an initialised image.
#include <cmath>

#include "common/export.h"
#include "texelcall/runtime.h"

TC_EXPORT uint32_t texelcall_array_layer(float coord, uint32_t layers) {
  if (layers == 0 || !(coord == coord)) return 0;
  const double last = double(layers - 1);
  double c = coord;  // exact
  if (!(c > 0.0)) return 0;
  if (c >= last) return layers - 1;
  // c in (0, layers - 1): round half to even by hand, whatever the current
  // rounding mode; c - floor(c) is exact in double.
  double f = std::floor(c);
  double d = c - f;
  if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
  return uint32_t(f);
}

TC_EXPORT const void* texelcall_array_layer_data(const void* data, float coord, uint32_t layers, size_t layer_pitch) {
  return static_cast<const unsigned char*>(data) + size_t(texelcall_array_layer(coord, layers)) * layer_pitch;
}

TC_EXPORT const void* texelcall_image_layer_data(const ImageDescriptor* image, int32_t layer) {
  if (!image) return nullptr;
  const texelcall_image_record* r = texelcall_record_of_const(image);
  const int64_t last = r->array_size > 0 ? int64_t(r->array_size) - 1 : 0;
  const int64_t l = layer < 0 ? 0 : layer > last ? last : layer;
  return static_cast<const unsigned char*>(image->pixels) + uint64_t(l) * r->slice_pitch;
}

TC_EXPORT const void* texelcall_image_layer_data_at(const ImageDescriptor* image, float layer_coord) {
  if (!image) return nullptr;
  const texelcall_image_record* r = texelcall_record_of_const(image);
  return texelcall_image_layer_data(image, int32_t(texelcall_array_layer(layer_coord, r->array_size)));
}
