// Meshes, instanced; with SKINNED, moved by their bone matrices.
// Lit per vertex: a software rasteriser shades each pixel on its own, and with no highlights in the lighting the
// low-poly faces look the same either way. Built twice: with skinning for characters, and without for the rest,
// which then skip the bone reads a branch would not spare them on a SIMD rasteriser.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_tint;
layout(location = 8) in vec2 a_extra;     // emissive, first bone matrix (-1: rigid)
layout(location = 9) in vec4 a_joints;
layout(location = 10) in vec4 a_weights;
layout(location = 11) in vec4 a_material; // glows, takes the tint
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform vec3 u_cameraPos;
uniform float u_rim;
out vec4 v_color;
#ifdef SKINNED
uniform highp sampler2D u_bones;
// Four texels a matrix, 256 matrices a row.
mat4 Bone(float index) {
    int t = int(index) * 4;
    ivec2 p = ivec2(t % 1024, t / 1024);
    return mat4(texelFetch(u_bones, p, 0), texelFetch(u_bones, p + ivec2(1, 0), 0),
                texelFetch(u_bones, p + ivec2(2, 0), 0), texelFetch(u_bones, p + ivec2(3, 0), 0));
}
#endif
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 local = vec4(a_position, 1.0);
    vec3 normal = a_normal;
#ifdef SKINNED
    if (a_extra.y >= 0.0 && a_weights.x + a_weights.y + a_weights.z + a_weights.w > 0.0) {
        float b = a_extra.y;
        mat4 skin = a_weights.x * Bone(b + a_joints.x) + a_weights.y * Bone(b + a_joints.y)
                  + a_weights.z * Bone(b + a_joints.z) + a_weights.w * Bone(b + a_joints.w);
        local = skin * local;
        normal = mat3(skin) * normal;
    }
#endif
    vec4 world = model * local;
    // For rotation-and-scale matrices the inverse transpose is M / scale^2, column by column.
    mat3 m = mat3(model);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (normal / max(scale2, vec3(1e-8))));
    vec4 color = a_color * vec4(mix(vec3(1.0), a_tint.rgb, a_material.y), a_tint.a);
    // A little wrap keeps the side away from the light readable.
    float diffuse = clamp(dot(n, -u_lightDir) * 0.85 + 0.15, 0.0, 1.0);
    vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
    float facing = 1.0 - clamp(dot(n, normalize(u_cameraPos - world.xyz)), 0.0, 1.0);
    float rim = facing * facing * facing * u_rim;
    vec3 lit = color.rgb * (ambient + u_lightColor * diffuse) + u_skyAmbient * rim;
    v_color = vec4(mix(lit, color.rgb, max(a_extra.x, a_material.x)), color.a);
    gl_Position = u_viewProj * world;
}
