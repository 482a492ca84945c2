// The sky: space, a nebula and two layers of stars; with SKY_CACHE, the parts that do not twinkle, kept apart.
precision highp float;
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_spaceTop;
uniform vec3 u_spaceBottom;
uniform vec3 u_nebula;
uniform float u_time;
uniform float u_starDensity;
uniform float u_pixelAngle;
layout(location = 0) out vec4 o_color;
#ifdef SKY_CACHE
layout(location = 1) out vec4 o_stars;
#endif

float Hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// At most one star per grid cell, sized in screen pixels so it stays crisp at any resolution. Its twinkle is left
// to the caller: `speed` (0..1) and `phase` (turns) of the star nearest.
vec3 Stars(vec2 uv, float cells, float seed, float chance, out float speed, out float phase) {
    vec2 g = uv * cells;
    vec2 cell = floor(g);
    speed = Hash(cell + 5.1);
    float h = Hash(cell + seed + 3.7);
    phase = fract(h * 60.0 / 6.2831853);
    if (Hash(cell + seed) >= chance) return vec3(0.0);
    vec2 centre = vec2(0.3) + 0.4 * vec2(Hash(cell + seed + 17.0), Hash(cell - seed + 41.0));
    float d = length(g - cell - centre) / (u_pixelAngle * cells);
    float size = 0.5 + 1.2 * h;
    float core = clamp(size - d + 0.5, 0.0, 1.0);
    float glow = exp(-d * d / (size * size * 3.0)) * 0.3;
    vec3 tint = mix(vec3(0.72, 0.82, 1.0), vec3(1.0, 0.87, 0.72), Hash(cell + seed + 9.3));
    return tint * (core + glow) * (0.45 + 0.55 * h);
}

float Twinkle(float speed, float phase) { return 0.75 + 0.25 * sin(u_time * (0.8 + 2.5 * speed) + phase * 6.2831853); }

void main() {
    vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w);
    vec3 color = mix(u_spaceBottom, u_spaceTop, clamp(dir.y * 0.5 + 0.5, 0.0, 1.0));
    float cloud = sin(dir.x * 3.1 + 1.3) * sin(dir.y * 2.2 + 0.4) * sin(dir.z * 2.7 + 2.0)
                + 0.5 * sin(dir.x * 7.3 - dir.z * 5.1 + 0.7) * sin(dir.y * 6.1 + 1.9);
    color += u_nebula * smoothstep(0.2, 1.1, cloud);
    // Cube-face coordinates pin the stars to the sky as the camera turns.
    vec3 a = abs(dir);
    vec2 uv;
    float face;
    if (a.x >= a.y && a.x >= a.z) { uv = dir.yz / a.x; face = dir.x > 0.0 ? 1.0 : 2.0; }
    else if (a.y >= a.z) { uv = dir.xz / a.y; face = dir.y > 0.0 ? 3.0 : 4.0; }
    else { uv = dir.xy / a.z; face = dir.z > 0.0 ? 5.0 : 6.0; }
    float speed1, phase1, speed2, phase2;
    vec3 near = Stars(uv, 45.0, face * 19.0, 0.12 * u_starDensity, speed1, phase1);
    vec3 small = 0.55 * Stars(uv, 130.0, face * 23.0 + 7.0, 0.07 * u_starDensity, speed2, phase2);
#ifdef SKY_CACHE
    // Kept apart so a frame only adds the twinkle: space, then the stars at half strength (their glow can pass 1)
    // with the twinkle of the brighter of the two layers.
    bool first = dot(near, near) >= dot(small, small);
    o_color = vec4(color, first ? speed1 : speed2);
    o_stars = vec4((near + small) * 0.5, first ? phase1 : phase2);
#else
    o_color = vec4(color + near * Twinkle(speed1, phase1) + small * Twinkle(speed2, phase2), 1.0);
#endif
}
