// The interface: rounded panels, sprites and glyphs, told apart by their mode.
precision highp float;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_shape;
in vec4 v_color;
in vec2 v_mode;
uniform sampler2D u_sprites;
uniform sampler2D u_font;
layout(location = 0) out vec4 o_color;
void main() {
    // Both atlases are sampled every time: texture lookups stay out of divergent branches.
    vec4 sprite = texture(u_sprites, v_uv);
    float glyph = texture(u_font, v_uv).r;
    vec4 color = v_color;
    if (v_mode.x > 1.5) {
        color.a *= glyph;
    } else {
        if (v_mode.x > 0.5) color *= sprite;
        vec2 size = v_shape.xy;
        vec2 p = (v_local - 0.5) * size;
        float r = min(v_shape.z, 0.5 * min(size.x, size.y));
        vec2 q = abs(p) - 0.5 * size + r;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        color.a *= clamp(0.5 - d, 0.0, 1.0);
        if (v_mode.y > 1.5) {
            // Clockwise from twelve o'clock; screen y grows downward.
            float angle = atan(p.x, -p.y);
            if (angle < 0.0) angle += 6.2831853;
            color.a *= clamp((v_shape.w * 6.2831853 - angle) * length(p) + 0.5, 0.0, 1.0);
        } else if (v_mode.y > 0.5) {
            color.a *= clamp(v_shape.w * size.x - v_local.x * size.x + 0.5, 0.0, 1.0);
        }
    }
    if (color.a <= 0.0) discard;
    o_color = color;
}
