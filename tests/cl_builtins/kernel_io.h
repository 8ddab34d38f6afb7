// Loads and stores of the test kernels: LOAD(T, n, p, i) reads the n
// elements of type T at p + i as a T<n> (a scalar for n = 1), STORE(T, n, p, i,
// v) writes them; p + i has the vector's alignment except for n = 3.
#ifndef TEXELCALL_TEST_KERNEL_IO_H
#define TEXELCALL_TEST_KERNEL_IO_H

#define LOAD(T, n, p, i) LOAD_##n(T, p, i)
#define LOAD_1(T, p, i) (p)[i]
#define LOAD_3(T, p, i) (T##3)((p)[i], (p)[(i) + 1], (p)[(i) + 2])
#define LOAD_2(T, p, i) *(const __global T##2 *)((p) + (i))
#define LOAD_4(T, p, i) *(const __global T##4 *)((p) + (i))
#define LOAD_8(T, p, i) *(const __global T##8 *)((p) + (i))
#define LOAD_16(T, p, i) *(const __global T##16 *)((p) + (i))
#define STORE(T, n, p, i, v) STORE_##n(T, p, i, v)
#define STORE_1(T, p, i, v) ((__global T *)(p))[i] = (v)
#define STORE_3(T, p, i, v) { T##3 s_ = (v); ((__global T *)(p))[i] = s_.x; ((__global T *)(p))[(i) + 1] = s_.y; ((__global T *)(p))[(i) + 2] = s_.z; }
#define STORE_2(T, p, i, v) *(__global T##2 *)((__global T *)(p) + (i)) = (v)
#define STORE_4(T, p, i, v) *(__global T##4 *)((__global T *)(p) + (i)) = (v)
#define STORE_8(T, p, i, v) *(__global T##8 *)((__global T *)(p) + (i)) = (v)
#define STORE_16(T, p, i, v) *(__global T##16 *)((__global T *)(p) + (i)) = (v)

#endif
