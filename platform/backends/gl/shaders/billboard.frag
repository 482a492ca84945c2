// Particles: round, soft at the edge.
precision highp float;
in vec2 v_corner;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    float edge = 1.0 - smoothstep(0.6, 1.0, length(v_corner));
    if (edge <= 0.0) discard;
    o_color = vec4(v_color.rgb, v_color.a * edge);
}
