// The name table: every exported function and object with its kind and
// family, stamped from the library's own lists and sorted at compile time.
//
// The names, kinds and families are constexpr data sorted by a constexpr merge
// sort into a permutation; the addresses are a constant array in list order
// (address constants need relocations, which a constant expression cannot
// carry). Lookup is a binary search over the permutation.
#include <array>
#include <cstring>

#include "common/export.h"
#include "runtime/symbols.h"
#include "texelcall/runtime.h"

namespace {

// Finds a library symbol by name or by position and reports its address, kind, family and, for C++
// entries, signature. One symbol list is expanded twice, into kMeta and kAddress, so a list index
// means the same symbol in both. The compiler sorts the indices by name into kSorted; find
// searches that permutation and returns a list index, which fill or kAddress then turns into the
// answer. All tables are constant, so lookups share no mutable state and need no set-up call.
struct Meta {
  const char* name;
  const char* signature;
  int kind;
  int family;
};

#define TC_SYM_FN(NAME, FAMILY) Meta{#NAME, nullptr, TEXELCALL_KIND_FUNCTION, TEXELCALL_FAMILY_##FAMILY},
#define TC_SYM_OBJ(NAME, FAMILY) Meta{#NAME, nullptr, TEXELCALL_KIND_OBJECT, TEXELCALL_FAMILY_##FAMILY},
#define TC_SYM_CXX(MANGLED, SIGNATURE, TYPE, NAME, FAMILY) \
  Meta{MANGLED, SIGNATURE, TEXELCALL_KIND_FUNCTION, TEXELCALL_FAMILY_##FAMILY},
constexpr Meta kMeta[] = {TC_RUNTIME_SYMBOLS};
#undef TC_SYM_FN
#undef TC_SYM_OBJ
#undef TC_SYM_CXX

#define TC_SYM_FN(NAME, FAMILY) reinterpret_cast<const void*>(&NAME),
#define TC_SYM_OBJ(NAME, FAMILY) static_cast<const void*>(&NAME),
// The cast to the listed type picks one overload of NAME; without it the address of an overloaded
// function would be ambiguous.
#define TC_SYM_CXX(MANGLED, SIGNATURE, TYPE, NAME, FAMILY) \
  reinterpret_cast<const void*>(static_cast<TC_RT_STRIP TYPE>(&NAME)),
const void* const kAddress[] = {TC_RUNTIME_SYMBOLS};
#undef TC_SYM_FN
#undef TC_SYM_OBJ
#undef TC_SYM_CXX

constexpr size_t kCount = sizeof kMeta / sizeof kMeta[0];
// Both tables are indexed by the same list index, so a length mismatch would pair names with wrong
// addresses.
static_assert(sizeof kAddress / sizeof kAddress[0] == kCount, "one address per name");

// Must order names exactly as std::strcmp does, since find searches with strcmp what this function
// sorted; strcmp itself is not usable in a constant expression. Bytes are compared as unsigned
// char for the same reason.
constexpr int compare(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return int(static_cast<unsigned char>(*a)) - int(static_cast<unsigned char>(*b));
}

using Order = std::array<unsigned short, kCount>;

// Bottom-up merge sort of the list indices by name, in strcmp order.
constexpr Order sorted_order() {
  Order a{}, b{};
  for (size_t i = 0; i < kCount; ++i) a[i] = static_cast<unsigned short>(i);
  // Each pass merges neighbouring sorted runs of `width` indices from a into b, so runs grow 1, 2,
  // 4 and so on until one covers the list.
  for (size_t width = 1; width < kCount; width *= 2) {
    for (size_t lo = 0; lo < kCount; lo += 2 * width) {
      // The bounds are cut at kCount for a short last run: with 5 names, width 2 and lo 4, mid and
      // hi are both 5, and the lone index is just copied.
      size_t mid = lo + width < kCount ? lo + width : kCount;
      size_t hi = lo + 2 * width < kCount ? lo + 2 * width : kCount;
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) b[k++] = compare(kMeta[a[j]].name, kMeta[a[i]].name) < 0 ? a[j++] : a[i++];
      while (i < mid) b[k++] = a[i++];
      while (j < hi) b[k++] = a[j++];
    }
    // The next pass reads a again, so the merged order has to be copied back.
    for (size_t i = 0; i < kCount; ++i) a[i] = b[i];
  }
  return a;
}

constexpr Order kSorted = sorted_order();

constexpr bool strictly_increasing() {
  // Equal neighbours fail as well as descending ones, so a name listed twice stops the build.
  for (size_t i = 1; i < kCount; ++i)
    if (compare(kMeta[kSorted[i - 1]].name, kMeta[kSorted[i]].name) >= 0) return false;
  return true;
}
// sorted_order narrows each index to unsigned short, which would wrap from 65536 on.
static_assert(kCount < 65536, "indices fit the permutation");
static_assert(strictly_increasing(), "every exported name appears exactly once");

void fill(size_t list_index, texelcall_symbol* out) {
  const Meta& m = kMeta[list_index];
  out->name = m.name;
  out->signature = m.signature;
  out->address = kAddress[list_index];
  out->kind = m.kind;
  out->family = m.family;
}

// The list index of `name`, or kCount.
size_t find(const char* name) {
  if (!name) return kCount;
  size_t lo = 0, hi = kCount;
  // If the name is present, its position stays within [lo, hi). A smaller middle name moves lo
  // past mid, a larger one moves hi down to mid, so the range shrinks each time and ends empty for
  // an unknown name.
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int c = std::strcmp(kMeta[kSorted[mid]].name, name);
    // Returns the list index, not the sorted position, because kMeta and kAddress are in list
    // order.
    if (c == 0) return kSorted[mid];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return kCount;
}

}  // namespace

TC_EXPORT const void* texelcall_lookup(const char* name) {
  size_t i = find(name);
  return i < kCount ? kAddress[i] : nullptr;
}

TC_EXPORT texelcall_status texelcall_try_lookup_symbol(const char* name, texelcall_symbol* out) {
  if (!name || !out) return TEXELCALL_ERR_NULL_ARGUMENT;
  size_t i = find(name);
  // *out is left untouched for an unknown name.
  if (i == kCount) return TEXELCALL_ERR_UNKNOWN_NAME;
  fill(i, out);
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_lookup_symbol(const char* name, texelcall_symbol* out) {
  return texelcall_try_lookup_symbol(name, out) == TEXELCALL_OK;
}

TC_EXPORT size_t texelcall_symbol_count(void) { return kCount; }

TC_EXPORT texelcall_status texelcall_try_symbol_at(size_t index, texelcall_symbol* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  if (index >= kCount) return TEXELCALL_ERR_INDEX_OUT_OF_RANGE;
  // `index` counts in name order, so walking from 0 to texelcall_symbol_count() - 1 yields the
  // names sorted.
  fill(kSorted[index], out);
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_symbol_at(size_t index, texelcall_symbol* out) {
  return texelcall_try_symbol_at(index, out) == TEXELCALL_OK;
}

TC_EXPORT const char* texelcall_family_name(int family) {
  switch (family) {
    case TEXELCALL_FAMILY_CONTRACT: return "contract";
    case TEXELCALL_FAMILY_CONSTANT: return "constant";
    case TEXELCALL_FAMILY_TRANSLATOR: return "translator";
    case TEXELCALL_FAMILY_DECODER: return "decoder";
    case TEXELCALL_FAMILY_ENCODER: return "encoder";
    case TEXELCALL_FAMILY_NEAREST: return "nearest";
    case TEXELCALL_FAMILY_LINEAR: return "linear";
    case TEXELCALL_FAMILY_VECTORISED: return "vectorised";
    case TEXELCALL_FAMILY_BUILTIN: return "builtin";
    default: return nullptr;
  }
}

