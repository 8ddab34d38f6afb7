// Sobel edge detection: the gradient magnitude of each colour channel, the
// image's edge pixels repeated.
__constant sampler_t smp = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_NONE | CLK_FILTER_NEAREST;

__kernel void sobel(__read_only image2d_t src, __write_only image2d_t dst)
{
    const int2 coord = (int2)(get_global_id(0), get_global_id(1));
    const int2 dim = get_image_dim(src);

    const float kx[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    const float ky[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};

    float4 gx = (float4)(0.0f);
    float4 gy = (float4)(0.0f);
    for (int j = -1; j <= 1; j++) {
        for (int i = -1; i <= 1; i++) {
            const int2 at = clamp(coord + (int2)(i, j), (int2)(0), dim - 1);
            const float4 p = read_imagef(src, smp, at);
            gx += kx[j + 1][i + 1] * p;
            gy += ky[j + 1][i + 1] * p;
        }
    }

    const float4 g = native_divide(sqrt(gx * gx + gy * gy), 2.0f);
    write_imagef(dst, coord, (float4)(g.xyz, 1.0f));
}
