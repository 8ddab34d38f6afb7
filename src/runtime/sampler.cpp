// Sampler values and names: the decoder and encoder over the codec of
// texelcall/sampler_bits.h, and the addressing and filter names, stamped
// from the mode lists.
#include <strings.h>

#include <cstring>

#include "common/export.h"
#include "texelcall/runtime.h"

namespace {

// Converts samplers between packed value, struct and text, and mode constants to and from their
// names. The two name tables are stamped from the mode lists, and name_of and value_of search them
// in either direction. Packing and unpacking are left to texelcall_clk_encode and
// texelcall_clk_decode; the functions here add the null checks. texelcall_parse_sampler joins both
// halves: it splits the text, looks up each part, then encodes the result.
struct ModeName {
  uint32_t value;
  const char* name;
};
#define TC_ADDRESSING_NAME(NAME) ModeName{TEXELCALL_CL_ADDRESS_##NAME, #NAME},
#define TC_FILTER_NAME(NAME) ModeName{TEXELCALL_CL_FILTER_##NAME, #NAME},
constexpr ModeName kAddressingNames[] = {TEXELCALL_ADDRESSING_MODES(TC_ADDRESSING_NAME)};
constexpr ModeName kFilterNames[] = {TEXELCALL_FILTER_MODES(TC_FILTER_NAME)};
#undef TC_ADDRESSING_NAME
#undef TC_FILTER_NAME

template <size_t N>
const char* name_of(const ModeName (&names)[N], uint32_t value) {
  for (const ModeName& m : names)
    if (m.value == value) return m.name;
  return nullptr;
}

// The value of `name` (its first `length` characters), in any case.
template <size_t N>
bool value_of(const ModeName (&names)[N], const char* name, size_t length, uint32_t* value) {
  // The length test demands a whole name: strncasecmp alone would let "LIN" match LINEAR, as only
  // 3 characters are compared. Taking a length also lets the parser pass a piece of a longer
  // string that has no terminator of its own.
  for (const ModeName& m : names)
    if (std::strlen(m.name) == length && strncasecmp(m.name, name, length) == 0) {
      *value = m.value;
      return true;
    }
  return false;
}

// The normalised flag: true, false (any case), 1 or 0.
bool normalized_of(const char* text, size_t length, uint32_t* value) {
  // The comma expression stores the flag and then returns true; *value is not written when the
  // text matches neither form.
  if ((length == 4 && strncasecmp(text, "true", 4) == 0) || (length == 1 && text[0] == '1')) return *value = 1, true;
  if ((length == 5 && strncasecmp(text, "false", 5) == 0) || (length == 1 && text[0] == '0')) return *value = 0, true;
  return false;
}

}  // namespace

TC_EXPORT texelcall_status texelcall_decode_sampler(uint32_t sampler_value, texelcall_sampler* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  return texelcall_clk_decode(sampler_value, out);
}

TC_EXPORT texelcall_status texelcall_encode_sampler(texelcall_sampler sampler, uint32_t* sampler_value) {
  if (!sampler_value) return TEXELCALL_ERR_NULL_ARGUMENT;
  return texelcall_clk_encode(sampler, sampler_value);
}

TC_EXPORT const char* texelcall_addressing_mode_name(uint32_t addressing_mode) {
  // A value outside the table gives null, so callers must check before printing.
  return name_of(kAddressingNames, addressing_mode);
}

TC_EXPORT const char* texelcall_filter_mode_name(uint32_t filter_mode) { return name_of(kFilterNames, filter_mode); }

TC_EXPORT texelcall_status texelcall_parse_addressing_mode(const char* name, uint32_t* addressing_mode) {
  if (!name || !addressing_mode) return TEXELCALL_ERR_NULL_ARGUMENT;
  return value_of(kAddressingNames, name, std::strlen(name), addressing_mode) ? TEXELCALL_OK
                                                                              : TEXELCALL_ERR_INVALID_ADDRESSING_MODE;
}

TC_EXPORT texelcall_status texelcall_parse_filter_mode(const char* name, uint32_t* filter_mode) {
  if (!name || !filter_mode) return TEXELCALL_ERR_NULL_ARGUMENT;
  return value_of(kFilterNames, name, std::strlen(name), filter_mode) ? TEXELCALL_OK
                                                                      : TEXELCALL_ERR_INVALID_FILTER_MODE;
}

TC_EXPORT texelcall_status texelcall_parse_sampler(const char* text, texelcall_sampler* out, uint32_t* sampler_value) {
  if (!text || (!out && !sampler_value)) return TEXELCALL_ERR_NULL_ARGUMENT;
  // The text is addressing,normalised,filter. In "repeat,1,linear" a is at offset 6 and b at 8, so
  // the parts have lengths 6, 1 and 6.
  const char* a = std::strchr(text, ',');
  const char* b = a ? std::strchr(a + 1, ',') : nullptr;
  // Exactly two commas are required. Spaces are not trimmed, so " 1" has length 2 and is refused
  // as a normalised flag.
  if (!b || std::strchr(b + 1, ',')) return TEXELCALL_ERR_SAMPLER_SYNTAX;
  texelcall_sampler s;
  if (!value_of(kAddressingNames, text, size_t(a - text), &s.addressing_mode))
    return TEXELCALL_ERR_INVALID_ADDRESSING_MODE;
  if (!normalized_of(a + 1, size_t(b - a - 1), &s.normalized_coords)) return TEXELCALL_ERR_INVALID_NORMALIZED_COORDS;
  if (!value_of(kFilterNames, b + 1, std::strlen(b + 1), &s.filter_mode)) return TEXELCALL_ERR_INVALID_FILTER_MODE;
  uint32_t value;
  // Names that are valid one by one may still form a sampler the encoder refuses, so its status is
  // passed on.
  const texelcall_status st = texelcall_clk_encode(s, &value);
  if (st != TEXELCALL_OK) return st;
  // Outputs are written only after every step has succeeded, so a failed parse leaves both
  // untouched. Either pointer may be null, but not both.
  if (out) *out = s;
  if (sampler_value) *sampler_value = value;
  return TEXELCALL_OK;
}
