// Conversion kernels for the value test: conv_<dst>_<src><suffix>(in, out,
// count, width) converts count elements (a multiple of 48) through the
// built-in of the given vector width.

#define CONV_BODY(D, S, n, sfx)                                               \
  for (int i = 0; i < count; i += n)                                          \
    *(__global D##n *)(out + i) = convert_##D##n##sfx(*(const __global S##n *)(in + i));

#define CONV_KERNEL(D, sfx, S)                                                \
  void conv_##D##_##S##sfx(const __global S *in, __global D *out, int count, int width) { \
    switch (width) {                                                          \
    case 1:                                                                   \
      for (int i = 0; i < count; ++i) out[i] = convert_##D##sfx(in[i]);       \
      break;                                                                  \
    case 2: CONV_BODY(D, S, 2, sfx) break;                                    \
    case 3:                                                                   \
      for (int i = 0; i < count; i += 3) {                                    \
        D##3 r = convert_##D##3##sfx((S##3)(in[i], in[i + 1], in[i + 2]));    \
        out[i] = r.x; out[i + 1] = r.y; out[i + 2] = r.z;                     \
      }                                                                       \
      break;                                                                  \
    case 4: CONV_BODY(D, S, 4, sfx) break;                                    \
    case 8: CONV_BODY(D, S, 8, sfx) break;                                    \
    case 16: CONV_BODY(D, S, 16, sfx) break;                                  \
    }                                                                         \
  }

#define FOR_SRC(F, ...) F(__VA_ARGS__, char) F(__VA_ARGS__, uchar) F(__VA_ARGS__, short) \
  F(__VA_ARGS__, ushort) F(__VA_ARGS__, int) F(__VA_ARGS__, uint) F(__VA_ARGS__, long) \
  F(__VA_ARGS__, ulong) F(__VA_ARGS__, float) F(__VA_ARGS__, double)
#define ROUNDINGS(D, pre) FOR_SRC(CONV_KERNEL, D, pre) FOR_SRC(CONV_KERNEL, D, pre##_rte) \
  FOR_SRC(CONV_KERNEL, D, pre##_rtz) FOR_SRC(CONV_KERNEL, D, pre##_rtp) FOR_SRC(CONV_KERNEL, D, pre##_rtn)
#define TO_FLOAT(D) ROUNDINGS(D, )
#define TO_INT(D) ROUNDINGS(D, ) ROUNDINGS(D, _sat)

TO_INT(char) TO_INT(uchar) TO_INT(short) TO_INT(ushort) TO_INT(int) TO_INT(uint) TO_INT(long)
TO_INT(ulong) TO_FLOAT(float) TO_FLOAT(double)
