// Callback selection, format capabilities and image-array layers.
//
// The per-format rows and the translator rows are stamped from the format
// list and the translators' own list, so every pointer here is type-checked
// against the function's declaration.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "common/export.h"
#include "common/format.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace {

using texelcall::Order;
using texelcall::Type;

#define TC_FN(NAME) reinterpret_cast<texelcall_fn>(&NAME)

#define TC_WRITER(O, T) TC_FN(write_sample_##O##_##T)
#define TC_LINEAR_FN(D, K, O, T) TC_FN(read_sample_LINEAR##D##D_##K##_##O##_##T)

template <class R>
constexpr int result_type_of() {
  return std::is_same<R, float4>::value ? TEXELCALL_RESULT_FLOAT
         : std::is_same<R, int4>::value ? TEXELCALL_RESULT_INT
                                        : TEXELCALL_RESULT_UINT;
}

struct FormatRow {
  uint32_t order, type;  // OpenCL values
  int result;
  uint32_t bytes, channels;
  bool filterable, vectorised;
  texelcall_fn nearest[2];    // [0] CLAMP, [1] NO_CLAMP
  texelcall_fn linear[3][2];  // [dimension - 1][NO_CLAMP]; null when not filterable
  texelcall_fn write;
  const char* name;  // "<ORDER>_<TYPE>", as the function names spell the format
};

#define TC_LINEAR_ROW(O, T)                                                  \
  {TC_LINEAR_FN(1, CLAMP, O, T), TC_LINEAR_FN(1, NO_CLAMP, O, T)},         \
      {TC_LINEAR_FN(2, CLAMP, O, T), TC_LINEAR_FN(2, NO_CLAMP, O, T)},     \
      {TC_LINEAR_FN(3, CLAMP, O, T), TC_LINEAR_FN(3, NO_CLAMP, O, T)}

#define TC_FORMAT_ROW(O, T, RET, LIN, SOA)                                                               \
  FormatRow{TEXELCALL_CL_##O,                                                                            \
            TEXELCALL_CL_##T,                                                                            \
            result_type_of<RET>(),                                                                       \
            uint32_t(texelcall::pixel_bytes(Order::O, Type::T)),                                         \
            uint32_t(texelcall::channel_count(Order::O)),                                                \
            LIN != 0,                                                                                    \
            SOA != 0,                                                                                    \
            {TC_FN(read_sample_NEAREST_CLAMP_##O##_##T), TC_FN(read_sample_NEAREST_NO_CLAMP_##O##_##T)}, \
            {TEXELCALL_IF(LIN, TC_LINEAR_ROW(O, T))},                                                    \
            TC_WRITER(O, T),                                                                             \
            #O "_" #T},

const FormatRow kFormats[] = {TEXELCALL_FORMATS(TC_FORMAT_ROW)};
constexpr size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

// Addressing modes that have translators, in the order of their rows.
enum Addressing { kAddr_NONE, kAddr_CLAMP_TO_EDGE, kAddr_REPEAT, kAddr_MIRRORED_REPEAT, kAddrCount };
enum { kNorm_FALSE = 0, kNorm_TRUE = 1 };

struct TranslatorRow {
  int addressing, normalized;
  texelcall_fn nearest;          // trans_coord_float_<a>_<n>_NEAREST
  texelcall_fn corners_nearest;  // trans_coord_float_float_<a>_<n>_NEAREST
  texelcall_fn corners_linear;   // trans_coord_float_float_<a>_<n>_LINEAR
};

#define TC_TRANSLATOR_ROW(A, N)                                                                            \
  TranslatorRow{kAddr_##A, kNorm_##N, TC_FN(trans_coord_float_##A##_##N##_NEAREST),                       \
                TC_FN(trans_coord_float_float_##A##_##N##_NEAREST), TC_FN(trans_coord_float_float_##A##_##N##_LINEAR)},
const TranslatorRow kTranslators[] = {TEXELCALL_TRANSLATORS(TC_TRANSLATOR_ROW)};

const FormatRow* find_format(uint32_t order, uint32_t type) {
  for (const FormatRow& f : kFormats)
    if (f.order == order && f.type == type) return &f;
  return nullptr;
}

const TranslatorRow* find_translator(int addressing, int normalized) {
  for (const TranslatorRow& t : kTranslators)
    if (t.addressing == addressing && t.normalized == normalized) return &t;
  return nullptr;
}

void trap_all(texelcall_callbacks* out) {
  texelcall_fn trap = TC_FN(trap_function);
  *out = texelcall_callbacks{trap, trap, trap, trap, 0, 0};
}

// Every flag texelcall_select knows.
constexpr uint32_t kSelectFlags = TEXELCALL_SELECT_ALLOW_NO_CLAMP;

// Addressing modes of a sampler value's bits 0x0E, by value >> 1.
constexpr uint32_t kClkAddressing[] = {TEXELCALL_CL_ADDRESS_NONE, TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE,
                                       TEXELCALL_CL_ADDRESS_CLAMP, TEXELCALL_CL_ADDRESS_REPEAT,
                                       TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT};
constexpr uint32_t kClkAddressingCount = sizeof kClkAddressing / sizeof kClkAddressing[0];
static_assert(TEXELCALL_CLK_ADDRESS_NONE == 0 << 1 && TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE == 1 << 1 &&
                  TEXELCALL_CLK_ADDRESS_CLAMP == 2 << 1 && TEXELCALL_CLK_ADDRESS_REPEAT == 3 << 1 &&
                  TEXELCALL_CLK_ADDRESS_MIRRORED_REPEAT == 4 << 1,
              "addressing bits in table order");

bool is_repeating(uint32_t addressing_mode) {
  return addressing_mode == TEXELCALL_CL_ADDRESS_REPEAT || addressing_mode == TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT;
}

}  // namespace

TC_EXPORT texelcall_status texelcall_try_format_caps(uint32_t channel_order, uint32_t channel_type,
                                                     texelcall_format_caps* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  std::memset(out, 0, sizeof *out);
  const FormatRow* f = find_format(channel_order, channel_type);
  if (!f) return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  out->supported = 1;
  out->readable = 1;
  out->writable = 1;
  out->filterable = f->filterable;
  out->vector_readable = f->vectorised;
  out->vector_writable = f->vectorised;
  out->bytes_per_pixel = f->bytes;
  out->channels = f->channels;
  out->result_type = f->result;
  out->vector_sampled = TEXELCALL_VECTOR_SAMPLED_NEAREST | (f->filterable ? TEXELCALL_VECTOR_SAMPLED_LINEAR : 0);
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_format_caps_of(uint32_t channel_order, uint32_t channel_type, texelcall_format_caps* out) {
  return texelcall_try_format_caps(channel_order, channel_type, out) == TEXELCALL_OK;
}

TC_EXPORT size_t texelcall_format_count(void) { return kFormatCount; }

TC_EXPORT texelcall_status texelcall_try_format_at(size_t index, uint32_t* channel_order, uint32_t* channel_type) {
  if (!channel_order || !channel_type) return TEXELCALL_ERR_NULL_ARGUMENT;
  if (index >= kFormatCount) return TEXELCALL_ERR_INDEX_OUT_OF_RANGE;
  *channel_order = kFormats[index].order;
  *channel_type = kFormats[index].type;
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_format_at(size_t index, uint32_t* channel_order, uint32_t* channel_type) {
  return texelcall_try_format_at(index, channel_order, channel_type) == TEXELCALL_OK;
}

TC_EXPORT const char* texelcall_format_name(uint32_t channel_order, uint32_t channel_type) {
  const FormatRow* f = find_format(channel_order, channel_type);
  return f ? f->name : nullptr;
}

TC_EXPORT texelcall_status texelcall_try_select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension,
                                                texelcall_sampler sampler, uint32_t select_flags,
                                                texelcall_callbacks* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  trap_all(out);
  if (select_flags & ~kSelectFlags) return TEXELCALL_ERR_UNDEFINED_FLAGS;
  const FormatRow* f = find_format(channel_order, channel_type);
  if (!f) return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  if (dimension < 1 || dimension > 3) return TEXELCALL_ERR_INVALID_DIMENSION;

  // CLAMP has no translator of its own: NONE, then the CLAMP reader's border.
  int addressing;
  bool bounded = false;  // the translator bounds every input, NaN and infinities included
  bool border = false;   // the sampler's meaning needs the border colour
  switch (sampler.addressing_mode) {
    case TEXELCALL_CL_ADDRESS_NONE: addressing = kAddr_NONE; break;
    case TEXELCALL_CL_ADDRESS_CLAMP: addressing = kAddr_NONE, border = true; break;
    case TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE: addressing = kAddr_CLAMP_TO_EDGE, bounded = true; break;
    case TEXELCALL_CL_ADDRESS_REPEAT: addressing = kAddr_REPEAT; break;
    case TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT: addressing = kAddr_MIRRORED_REPEAT; break;
    default: return TEXELCALL_ERR_INVALID_ADDRESSING_MODE;
  }
  if (sampler.normalized_coords > 1) return TEXELCALL_ERR_INVALID_NORMALIZED_COORDS;
  const bool linear = sampler.filter_mode == TEXELCALL_CL_FILTER_LINEAR;
  if (!linear && sampler.filter_mode != TEXELCALL_CL_FILTER_NEAREST) return TEXELCALL_ERR_INVALID_FILTER_MODE;

  out->write = f->write;
  out->result_type = f->result;
  const TranslatorRow* t = find_translator(addressing, int(sampler.normalized_coords));
  texelcall_fn undefined_read =
      f->result == TEXELCALL_RESULT_FLOAT ? TC_FN(read_sample_UNDEFINED_QUAD_FLOAT) : TC_FN(read_sample_UNDEFINED_QUAD_INT);
  if (!t) {
    // REPEAT and MIRRORED_REPEAT with unnormalised coordinates. The corner
    // stub writes no corner, so only the reader stub may follow it.
    out->translate = linear ? TC_FN(trap_function) : TC_FN(trans_coord_float_UNDEFINED);
    out->translate_corners = TC_FN(trans_coord_float_float_UNDEFINED);
    out->read = undefined_read;
    out->flags = TEXELCALL_READ_UNDEFINED | (linear ? TEXELCALL_READ_LINEAR : 0u);
    return TEXELCALL_OK;
  }

  const bool no_clamp = !border && (bounded || (select_flags & TEXELCALL_SELECT_ALLOW_NO_CLAMP));
  out->flags = no_clamp ? TEXELCALL_READ_NO_CLAMP : 0u;
  if (!linear) {
    out->translate = t->nearest;
    out->translate_corners = t->corners_nearest;
    out->read = f->nearest[no_clamp];
    return TEXELCALL_OK;
  }
  out->translate_corners = t->corners_linear;
  out->flags |= TEXELCALL_READ_LINEAR;
  if (!f->filterable) {
    out->read = undefined_read;
    out->flags = TEXELCALL_READ_LINEAR | TEXELCALL_READ_UNDEFINED;
    return TEXELCALL_OK;
  }
  out->read = f->linear[dimension - 1][no_clamp];
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension,
                               texelcall_sampler sampler, uint32_t select_flags, texelcall_callbacks* out) {
  return texelcall_try_select(channel_order, channel_type, dimension, sampler, select_flags, out) == TEXELCALL_OK;
}

// ---- Vectorised sampled reads ------------------------------------------------

namespace {

// The sampler configurations of the sampled reads, in the order of their
// list, and for each format its functions: [configuration][lanes 8, 16]
// [nearest, linear] (linear null when the format is not filterable).
struct SampleConfig {
  uint32_t addressing, normalized;
};
#define TC_SAMPLE_CONFIG(A, N, unused) SampleConfig{TEXELCALL_CL_ADDRESS_##A, kNorm_##N},
constexpr SampleConfig kSampleConfigs[] = {TEXELCALL_SAMPLERS(TC_SAMPLE_CONFIG, )};
constexpr size_t kSampleConfigCount = sizeof kSampleConfigs / sizeof kSampleConfigs[0];

struct SampleRow {
  texelcall_fn fn[kSampleConfigCount][2][2];
};
#define TC_SAMPLE_LINEAR_1(N, A, NORM, O, T) TC_FN(soa##N##_sample_LINEAR_##A##_##NORM##_##O##_##T)
#define TC_SAMPLE_LINEAR_0(N, A, NORM, O, T) nullptr
#define TC_SAMPLE_PAIR(N, A, NORM, O, T, LIN) \
  {TC_FN(soa##N##_sample_NEAREST_##A##_##NORM##_##O##_##T), TC_SAMPLE_LINEAR_##LIN(N, A, NORM, O, T)},
#define TC_SAMPLE_CONFIG_ROW(A, NORM, O, T, LIN) {TEXELCALL_SAMPLE_WIDTHS(TC_SAMPLE_PAIR, A, NORM, O, T, LIN)},
#define TC_SAMPLE_ROW(O, T, RET, LIN, SOA) SampleRow{{TEXELCALL_SAMPLERS(TC_SAMPLE_CONFIG_ROW, O, T, LIN)}},
const SampleRow kSampleRows[] = {TEXELCALL_FORMATS(TC_SAMPLE_ROW)};
static_assert(sizeof kSampleRows / sizeof kSampleRows[0] == kFormatCount, "one row of sampled reads per format");

}  // namespace

TC_EXPORT texelcall_status texelcall_try_select_sample(uint32_t channel_order, uint32_t channel_type,
                                                       texelcall_sampler sampler, uint32_t lanes, texelcall_fn* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  *out = TC_FN(trap_function);
  const FormatRow* f = find_format(channel_order, channel_type);
  if (!f) return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  if (lanes != 8 && lanes != 16) return TEXELCALL_ERR_INVALID_LANES;
  switch (sampler.addressing_mode) {
    case TEXELCALL_CL_ADDRESS_NONE:
    case TEXELCALL_CL_ADDRESS_CLAMP:
    case TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE:
    case TEXELCALL_CL_ADDRESS_REPEAT:
    case TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT: break;
    default: return TEXELCALL_ERR_INVALID_ADDRESSING_MODE;
  }
  if (sampler.normalized_coords > 1) return TEXELCALL_ERR_INVALID_NORMALIZED_COORDS;
  const bool linear = sampler.filter_mode == TEXELCALL_CL_FILTER_LINEAR;
  if (!linear && sampler.filter_mode != TEXELCALL_CL_FILTER_NEAREST) return TEXELCALL_ERR_INVALID_FILTER_MODE;
  size_t config = 0;
  while (config < kSampleConfigCount && (kSampleConfigs[config].addressing != sampler.addressing_mode ||
                                         kSampleConfigs[config].normalized != sampler.normalized_coords))
    ++config;
  if (config == kSampleConfigCount) return TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED;
  if (linear && !f->filterable) return TEXELCALL_ERR_NOT_FILTERABLE;
  *out = kSampleRows[f - kFormats].fn[config][lanes == 16][linear];
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_select_sample(uint32_t channel_order, uint32_t channel_type, texelcall_sampler sampler,
                                      uint32_t lanes, texelcall_fn* out) {
  return texelcall_try_select_sample(channel_order, channel_type, sampler, lanes, out) == TEXELCALL_OK;
}

TC_EXPORT texelcall_status texelcall_decode_sampler(uint32_t sampler_value, texelcall_sampler* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  constexpr uint32_t kDefined =
      TEXELCALL_CLK_NORMALIZED_COORDS_MASK | TEXELCALL_CLK_ADDRESS_MASK | TEXELCALL_CLK_FILTER_MASK;
  if (sampler_value & ~kDefined) return TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS;
  const uint32_t address = (sampler_value & TEXELCALL_CLK_ADDRESS_MASK) >> 1;
  if (address >= kClkAddressingCount) return TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS;
  const uint32_t filter = sampler_value & TEXELCALL_CLK_FILTER_MASK;
  if (filter != TEXELCALL_CLK_FILTER_NEAREST && filter != TEXELCALL_CLK_FILTER_LINEAR)
    return TEXELCALL_ERR_SAMPLER_FILTER_BITS;
  const uint32_t normalized = sampler_value & TEXELCALL_CLK_NORMALIZED_COORDS_MASK;
  if (!normalized && is_repeating(kClkAddressing[address])) return TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED;
  out->addressing_mode = kClkAddressing[address];
  out->normalized_coords = normalized;
  out->filter_mode = filter == TEXELCALL_CLK_FILTER_LINEAR ? TEXELCALL_CL_FILTER_LINEAR : TEXELCALL_CL_FILTER_NEAREST;
  return TEXELCALL_OK;
}

TC_EXPORT texelcall_status texelcall_encode_sampler(texelcall_sampler sampler, uint32_t* sampler_value) {
  if (!sampler_value) return TEXELCALL_ERR_NULL_ARGUMENT;
  uint32_t address = kClkAddressingCount;
  for (uint32_t i = 0; i < kClkAddressingCount; ++i)
    if (kClkAddressing[i] == sampler.addressing_mode) address = i;
  if (address == kClkAddressingCount) return TEXELCALL_ERR_INVALID_ADDRESSING_MODE;
  if (sampler.normalized_coords > 1) return TEXELCALL_ERR_INVALID_NORMALIZED_COORDS;
  uint32_t filter;
  switch (sampler.filter_mode) {
    case TEXELCALL_CL_FILTER_NEAREST: filter = TEXELCALL_CLK_FILTER_NEAREST; break;
    case TEXELCALL_CL_FILTER_LINEAR: filter = TEXELCALL_CLK_FILTER_LINEAR; break;
    default: return TEXELCALL_ERR_INVALID_FILTER_MODE;
  }
  if (!sampler.normalized_coords && is_repeating(sampler.addressing_mode))
    return TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED;
  *sampler_value = sampler.normalized_coords | address << 1 | filter;
  return TEXELCALL_OK;
}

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

