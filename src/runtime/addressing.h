// How the selection serves each addressing mode: the translator it takes
// (CLAMP has none of its own: the NONE translator, then the CLAMP reader's
// border), whether that translator bounds every input, NaN and infinities
// included, and whether the mode's meaning needs the border colour. Shared
// by the selection and the image initialiser.
#ifndef TEXELCALL_SRC_RUNTIME_ADDRESSING_H
#define TEXELCALL_SRC_RUNTIME_ADDRESSING_H

#include <stdint.h>

#include "texelcall/cl_values.h"

// Internal linkage: the initialiser is built for the leaf archive's level,
// the selection for the baseline, and each keeps its own copy.
namespace {

// The addressing modes that have translators (TEXELCALL_TRANSLATORS).
enum Translator { kTranslator_NONE, kTranslator_CLAMP_TO_EDGE, kTranslator_REPEAT, kTranslator_MIRRORED_REPEAT };

struct AddressingRule {
  uint32_t mode;  // TEXELCALL_CL_ADDRESS_*
  Translator translator;
  bool bounded, border;
};

constexpr AddressingRule kAddressingRules[] = {
    {TEXELCALL_CL_ADDRESS_NONE, kTranslator_NONE, false, false},
    {TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, kTranslator_CLAMP_TO_EDGE, true, false},
    {TEXELCALL_CL_ADDRESS_CLAMP, kTranslator_NONE, false, true},
    {TEXELCALL_CL_ADDRESS_REPEAT, kTranslator_REPEAT, false, false},
    {TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT, kTranslator_MIRRORED_REPEAT, false, false},
};
static_assert(sizeof kAddressingRules / sizeof kAddressingRules[0] ==
                  TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT - TEXELCALL_CL_ADDRESS_NONE + 1,
              "one rule per addressing mode");

// The rule of a mode texelcall_sampler_check accepted.
constexpr const AddressingRule& addressing_rule(uint32_t mode) {
  return kAddressingRules[mode - TEXELCALL_CL_ADDRESS_NONE];
}
constexpr bool rules_in_value_order() {
  for (const AddressingRule& r : kAddressingRules)
    if (addressing_rule(r.mode).mode != r.mode) return false;
  return true;
}
static_assert(rules_in_value_order(), "rules in value order");

}  // namespace

#endif
