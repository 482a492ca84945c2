// The sky pass: one triangle over the screen, on the far plane.
out vec2 v_ndc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_ndc = p * 2.0 - 1.0;
    // On the far plane: drawn after the opaque meshes, it shades only the pixels they left empty.
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
