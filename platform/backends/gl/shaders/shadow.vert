// Blob shadows: one quad a shape, flat on the floor.
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_shape;
layout(location = 2) in float a_alpha;
uniform mat4 u_viewProj;
uniform float u_height;
out vec2 v_corner;
out float v_alpha;
void main() {
    v_corner = a_corner;
    v_alpha = a_alpha;
    vec3 world = vec3(a_shape.x + a_corner.x * a_shape.z, u_height, a_shape.y + a_corner.y * a_shape.w);
    gl_Position = u_viewProj * vec4(world, 1.0);
}
