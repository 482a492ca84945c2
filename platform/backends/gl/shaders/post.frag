// Edge smoothing after Lottes' FXAA: where the local contrast is high, blend along the edge's direction found
// from the four diagonal neighbours. Flat areas (most of the picture) leave after five reads. A SIMD rasteriser
// would still run the rest for them, so it is drawn twice: built with FLAT_PASS it writes the flat pixels, marks
// them in the stencil and drops the rest; the full filter then runs only where the stencil is unmarked, and a
// rasteriser skips whole blocks the stencil test rejects before shading.
precision highp float;
uniform sampler2D u_scene;
uniform vec2 u_texel;
uniform ivec2 u_last;  // the drawn part's last texel
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    // Plain texel reads for the test: a software rasteriser filters a texture far more slowly than it fetches one.
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = u_last;
    vec3 centre = texelFetch(u_scene, p, 0).rgb;
    float lNW = Luma(texelFetch(u_scene, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float lNE = Luma(texelFetch(u_scene, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lSW = Luma(texelFetch(u_scene, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float lSE = Luma(texelFetch(u_scene, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float lM = Luma(centre);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.0312, lMax * 0.125)) {
        o_color = vec4(centre, 1.0);
        return;
    }
#ifdef FLAT_PASS
    discard;
#else
    // Texture rows run bottom-up, so "north" is +y here.
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
    // Reads kept to the drawn part: the same as the texture's own clamp at full size, and no stale texels beyond
    // a scene drawn smaller.
    vec2 lo = 0.5 * u_texel, hi = (vec2(last) + 0.5) * u_texel;
    vec3 near = 0.5 * (texture(u_scene, clamp(v_uv + dir * (1.0 / 3.0 - 0.5), lo, hi)).rgb +
                       texture(u_scene, clamp(v_uv + dir * (2.0 / 3.0 - 0.5), lo, hi)).rgb);
    vec3 wide = near * 0.5 + 0.25 * (texture(u_scene, clamp(v_uv - dir * 0.5, lo, hi)).rgb +
                                     texture(u_scene, clamp(v_uv + dir * 0.5, lo, hi)).rgb);
    float lWide = Luma(wide);
    o_color = vec4((lWide < lMin || lWide > lMax) ? near : wide, 1.0);
#endif
}
