// Particles: quads turned to the camera.
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centre;  // xyz position, w diameter
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
    v_corner = a_corner;
    v_color = a_color;
    vec3 world = a_centre.xyz + (u_right * a_corner.x + u_up * a_corner.y) * (0.5 * a_centre.w);
    gl_Position = u_viewProj * vec4(world, 1.0);
}
