// The post pass: one triangle over the screen, reading the finished scene. A scene drawn smaller than its picture
// fills the lower left of it: u_uvScale maps the screen onto that part.
uniform vec2 u_uvScale;
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p * u_uvScale;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
