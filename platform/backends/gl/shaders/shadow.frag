// Blob shadows: a disc that fades to its rim.
precision highp float;
in vec2 v_corner;
in float v_alpha;
layout(location = 0) out vec4 o_color;
void main() {
    float r = length(v_corner);
    o_color = vec4(0.0, 0.0, 0.03, v_alpha * (1.0 - smoothstep(0.45, 1.0, r)));
}
