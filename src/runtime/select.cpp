// Callback selection: the translator, reader and writer of a sampled read,
// and the vectorised sampled reads of 2D images.
//
// The translator rows are stamped from the translators' own list and the
// sampled reads from theirs, so every pointer here is type-checked against
// the function's declaration.
#include "common/export.h"
#include "runtime/addressing.h"
#include "runtime/format_rows.h"

namespace {

// Picks the functions that carry out a read for a given format and sampler. texelcall_try_select
// returns separate translator, reader and writer callbacks, while texelcall_try_select_sample
// returns a single vectorised function for 8 or 16 lanes. Both first fill the output with
// trap_function, then validate, then index constant tables stamped from the library's lists. A
// combination that has no real reader gets stubs and a flag from the first, but an error status
// from the second.
enum { kNorm_FALSE = 0, kNorm_TRUE = 1 };

struct TranslatorRow {
  Translator addressing;
  int normalized;
  texelcall_fn nearest;          // trans_coord_float_<a>_<n>_NEAREST
  texelcall_fn corners_nearest;  // trans_coord_float_float_<a>_<n>_NEAREST
  texelcall_fn corners_linear;   // trans_coord_float_float_<a>_<n>_LINEAR
};

#define TC_TRANSLATOR_ROW(A, N)                                                           \
  TranslatorRow{kTranslator_##A, kNorm_##N, TC_FN(trans_coord_float_##A##_##N##_NEAREST), \
                TC_FN(trans_coord_float_float_##A##_##N##_NEAREST),                       \
                TC_FN(trans_coord_float_float_##A##_##N##_LINEAR)},
const TranslatorRow kTranslators[] = {TEXELCALL_TRANSLATORS(TC_TRANSLATOR_ROW)};

// Null means the translator list has no entry for this pair, which texelcall_try_select answers
// with stubs.
const TranslatorRow* find_translator(Translator addressing, uint32_t normalized) {
  for (const TranslatorRow& t : kTranslators)
    if (t.addressing == addressing && uint32_t(t.normalized) == normalized) return &t;
  return nullptr;
}

void trap_all(texelcall_callbacks* out) {
  texelcall_fn trap = TC_FN(trap_function);
  *out = texelcall_callbacks{trap, trap, trap, trap, 0, 0};
}

// Every flag texelcall_select knows.
constexpr uint32_t kSelectFlags = TEXELCALL_SELECT_ALLOW_NO_CLAMP;

}  // namespace

TC_EXPORT texelcall_status texelcall_try_select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension,
                                                texelcall_sampler sampler, uint32_t select_flags,
                                                texelcall_callbacks* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  // Done ahead of the checks, so that after any later error the callbacks are trap_function and
  // not stale pointers.
  trap_all(out);
  if (select_flags & ~kSelectFlags) return TEXELCALL_ERR_UNDEFINED_FLAGS;
  const FormatRow* f;
  texelcall_status st = find_format(channel_order, channel_type, &f);
  if (st != TEXELCALL_OK) return st;
  // `dimension - 1` indexes the linear readers below, so 0 or 4 must not get past this point.
  if (dimension < 1 || dimension > 3) return TEXELCALL_ERR_INVALID_DIMENSION;
  // The sampler is checked before its addressing mode is used to look up a rule.
  st = texelcall_sampler_check(sampler);
  if (st != TEXELCALL_OK) return st;
  const AddressingRule& rule = addressing_rule(sampler.addressing_mode);
  const bool linear = sampler.filter_mode == TEXELCALL_CL_FILTER_LINEAR;

  // The writer and result type depend on the format alone, so they are set for stubbed reads too.
  out->write = f->write;
  out->result_type = f->result;
  const TranslatorRow* t = find_translator(rule.translator, sampler.normalized_coords);
  // Only a float and an int stub exist here, so unsigned formats also get the int one. The image
  // initialiser skips selections flagged as undefined and keeps its own zero reader for them.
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

  // Used as an array index: 0 takes the reader that checks bounds, 1 the one that does not. A
  // border mode stays at 0 even with the flag, a bounded mode gets 1 without it, and a mode that
  // is neither gets 1 only when the caller passes TEXELCALL_SELECT_ALLOW_NO_CLAMP.
  const bool no_clamp = !rule.border && (rule.bounded || (select_flags & TEXELCALL_SELECT_ALLOW_NO_CLAMP));
  out->flags = no_clamp ? TEXELCALL_READ_NO_CLAMP : 0u;
  if (!linear) {
    out->translate = t->nearest;
    out->translate_corners = t->corners_nearest;
    out->read = f->nearest[no_clamp];
    return TEXELCALL_OK;
  }
  // out->translate keeps trap_function for a linear read, which takes two corners and a fraction
  // and not a single coordinate.
  out->translate_corners = t->corners_linear;
  out->flags |= TEXELCALL_READ_LINEAR;
  // Linear filtering of such a format still returns OK, so callers must test
  // TEXELCALL_READ_UNDEFINED, as the image initialiser does. The assignment replaces the flags,
  // dropping a no-clamp bit set above.
  if (!f->filterable) {
    out->read = undefined_read;
    out->flags = TEXELCALL_READ_LINEAR | TEXELCALL_READ_UNDEFINED;
    return TEXELCALL_OK;
  }
  // A 3D read without clamping takes linear[2][1].
  out->read = f->linear[dimension - 1][no_clamp];
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension,
                               texelcall_sampler sampler, uint32_t select_flags, texelcall_callbacks* out) {
  // Folds the status into 1 for success and 0 for any error; *out is filled as
  // texelcall_try_select leaves it.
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
// The same list stamps the configurations of each SampleRow, so an index found in this table is
// valid for fn as well.
constexpr SampleConfig kSampleConfigs[] = {TEXELCALL_SAMPLERS(TC_SAMPLE_CONFIG, )};
constexpr size_t kSampleConfigCount = sizeof kSampleConfigs / sizeof kSampleConfigs[0];

struct SampleRow {
  texelcall_fn fn[kSampleConfigCount][2][2];
};
// The format list's LIN value, 1 or 0, is pasted into the macro name. With 0 the entry is nullptr
// and no linear function is named, so none has to be declared for that format.
#define TC_SAMPLE_LINEAR_1(N, A, NORM, O, T) TC_FN(soa##N##_sample_LINEAR_##A##_##NORM##_##O##_##T)
#define TC_SAMPLE_LINEAR_0(N, A, NORM, O, T) nullptr
#define TC_SAMPLE_PAIR(N, A, NORM, O, T, LIN) \
  {TC_FN(soa##N##_sample_NEAREST_##A##_##NORM##_##O##_##T), TC_SAMPLE_LINEAR_##LIN(N, A, NORM, O, T)},
// The width list has to yield 8 lanes before 16, because the selection indexes this level with
// `lanes == 16`.
#define TC_SAMPLE_CONFIG_ROW(A, NORM, O, T, LIN) {TEXELCALL_SAMPLE_WIDTHS(TC_SAMPLE_PAIR, A, NORM, O, T, LIN)},
#define TC_SAMPLE_ROW(O, T, RET, LIN, SOA) SampleRow{{TEXELCALL_SAMPLERS(TC_SAMPLE_CONFIG_ROW, O, T, LIN)}},
// Row i must belong to kFormats[i]: the selection finds its row by the distance of the format
// pointer from the start of kFormats.
const SampleRow kSampleRows[] = {TEXELCALL_FORMATS(TC_SAMPLE_ROW)};
static_assert(sizeof kSampleRows / sizeof kSampleRows[0] == kFormatCount, "one row of sampled reads per format");

}  // namespace

TC_EXPORT texelcall_status texelcall_try_select_sample(uint32_t channel_order, uint32_t channel_type,
                                                       texelcall_sampler sampler, uint32_t lanes, texelcall_fn* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  *out = TC_FN(trap_function);
  const FormatRow* f;
  texelcall_status st = find_format(channel_order, channel_type, &f);
  if (st != TEXELCALL_OK) return st;
  // Only two widths are stored; any other count would otherwise fall into the 8-lane slot.
  if (lanes != 8 && lanes != 16) return TEXELCALL_ERR_INVALID_LANES;
  st = texelcall_sampler_check(sampler);
  if (st != TEXELCALL_OK) return st;
  const bool linear = sampler.filter_mode == TEXELCALL_CL_FILTER_LINEAR;
  size_t config = 0;
  // Both fields must match. The search ends at kSampleConfigCount when the list lacks the pair,
  // and that value must not reach the table.
  while (config < kSampleConfigCount && (kSampleConfigs[config].addressing != sampler.addressing_mode ||
                                         kSampleConfigs[config].normalized != sampler.normalized_coords))
    ++config;
  if (config == kSampleConfigCount) return TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED;
  // This check keeps the null linear entries from being handed out; *out still holds trap_function
  // on return. Past it, 16 lanes with linear filtering take fn[config][1][1], and 8 lanes with
  // nearest take fn[config][0][0].
  if (linear && !f->filterable) return TEXELCALL_ERR_NOT_FILTERABLE;
  *out = kSampleRows[f - kFormats].fn[config][lanes == 16][linear];
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_select_sample(uint32_t channel_order, uint32_t channel_type, texelcall_sampler sampler,
                                      uint32_t lanes, texelcall_fn* out) {
  // Gives 1 or 0 in place of the status, so the reason for a refusal is lost here.
  return texelcall_try_select_sample(channel_order, channel_type, sampler, lanes, out) == TEXELCALL_OK;
}
