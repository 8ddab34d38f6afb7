// The C++ convenience over the callback selection: texelcall::select gives a
// Callbacks object with a typed sampled read and write. A colour type that
// is not the format's stops the program with a message (so this header
// brings <cstdio> and an abort path; runtime.h does not include it).
#ifndef TEXELCALL_CXX_H
#define TEXELCALL_CXX_H

#ifdef __cplusplus
#include "texelcall/capabilities.h"
#include "texelcall/select.h"
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "texelcall/contract.h"

namespace texelcall {

struct Sampler {
  uint32_t addressing = TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE;
  bool normalized = false;
  uint32_t filter = TEXELCALL_CL_FILTER_NEAREST;
};

namespace detail {

// The texelcall_result_type of a colour type; 0 for any other type.
template <class T>
constexpr int result_type_of() {
  if constexpr (std::is_same_v<T, texelcall_float4>) return TEXELCALL_RESULT_FLOAT;
  if constexpr (std::is_same_v<T, texelcall_int4>) return TEXELCALL_RESULT_INT;
  if constexpr (std::is_same_v<T, texelcall_uint4>) return TEXELCALL_RESULT_UINT;
  return 0;
}

inline const char* result_type_name(int result_type) {
  switch (result_type) {
    case TEXELCALL_RESULT_FLOAT: return "float4";
    case TEXELCALL_RESULT_INT: return "int4";
    case TEXELCALL_RESULT_UINT: return "uint4";
    default: return "no colour type";
  }
}

// A typed call whose colour type is not the format's would reinterpret the
// colour's bits: it stops the program instead, naming both types.
[[noreturn]] inline void colour_type_mismatch(const char* call, int wanted, int format_type) {
  std::fprintf(stderr, "texelcall::Callbacks::%s: colour type %s does not match the format's %s\n", call,
               result_type_name(wanted), result_type_name(format_type));
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

// The selected callbacks of one format, dimension and sampler, with a typed
// sampled read and write. Result is float4, int4 or uint4 (result_type).
//
// A default-constructed Callbacks, or one whose selection failed, holds no
// function: sample() and write() then call trap_function (its line, then the
// breakpoint trap), as a slot that was never given a function does. A
// colour type other than the format's stops the program with a message
// naming both types.
class Callbacks {
 public:
  Callbacks() = default;
  explicit Callbacks(const texelcall_callbacks& c, bool ok) : c_(c), ok_(ok) {}

  bool ok() const { return ok_; }
  bool linear() const { return (c_.flags & TEXELCALL_READ_LINEAR) != 0; }
  const texelcall_callbacks& raw() const { return c_; }

  // One sampled read: the translator, then the reader, as a kernel does it.
  template <class Result = texelcall_float4>
  Result sample(texelcall_float4 coord, const ImageDescriptor* image, const void* data) const {
    constexpr int wanted = detail::result_type_of<Result>();
    static_assert(wanted != 0, "the result is float4, int4 or uint4");
    if (!ok_ || !c_.read || !(linear() ? c_.translate_corners : c_.translate)) {
      trap_function();
      return Result{};  // only when resumed under a debugger
    }
    if (wanted != c_.result_type) detail::colour_type_mismatch("sample", wanted, c_.result_type);
    // The UNDEFINED stubs read nothing and return all-zero bits. They have
    // the type of a nearest reader returning int4 or float4, which is not the
    // type of every slot they fill (a linear slot, a uint4 result), and C++
    // forbids a call through a pointer of another function type; so the
    // wrapper gives their result itself.
    if (c_.flags & TEXELCALL_READ_UNDEFINED) return Result{};
    if (linear()) {
      texelcall_int4 c0{}, c1{};
      texelcall_float4 frac =
          reinterpret_cast<texelcall_float4 (*)(texelcall_float4, const ImageDescriptor*, texelcall_int4*,
                                                texelcall_int4*)>(c_.translate_corners)(coord, image, &c0, &c1);
      return reinterpret_cast<Result (*)(texelcall_int4, texelcall_int4, texelcall_float4, const ImageDescriptor*,
                                         const void*)>(c_.read)(c0, c1, frac, image, data);
    }
    texelcall_int4 c =
        reinterpret_cast<texelcall_int4 (*)(texelcall_float4, const ImageDescriptor*)>(c_.translate)(coord, image);
    return reinterpret_cast<Result (*)(texelcall_int4, const ImageDescriptor*, const void*)>(c_.read)(c, image, data);
  }

  // Encodes `colour` into the pixel at `dst`.
  template <class Colour>
  void write(Colour colour, void* dst) const {
    constexpr int wanted = detail::result_type_of<Colour>();
    static_assert(wanted != 0, "the colour is float4, int4 or uint4");
    if (!ok_ || !c_.write) {
      trap_function();
      return;
    }
    if (wanted != c_.result_type) detail::colour_type_mismatch("write", wanted, c_.result_type);
    reinterpret_cast<void (*)(Colour, void*)>(c_.write)(colour, dst);
  }

 private:
  texelcall_callbacks c_{};
  bool ok_ = false;
};

inline Callbacks select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension, Sampler s,
                        uint32_t select_flags = 0) {
  texelcall_callbacks c;
  int ok = texelcall_select(channel_order, channel_type, dimension,
                            texelcall_sampler{s.addressing, s.normalized ? 1u : 0u, s.filter}, select_flags, &c);
  return Callbacks(c, ok != 0);
}

inline texelcall_format_caps format_caps(uint32_t channel_order, uint32_t channel_type) {
  texelcall_format_caps caps;
  texelcall_format_caps_of(channel_order, channel_type, &caps);
  return caps;
}

}  // namespace texelcall
#endif  // __cplusplus

#endif
