// The interface: panels, sprites and glyphs from one vertex stream, in window pixels.
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_color;
layout(location = 5) in vec2 a_mode;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_shape;
out vec4 v_color;
out vec2 v_mode;
void main() {
    v_uv = a_uv;
    v_local = a_local;
    v_shape = a_shape;
    v_color = a_color;
    v_mode = a_mode;
    vec2 ndc = a_position / u_viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
