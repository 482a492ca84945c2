// The sky as a frame shows it once the turn-dependent part is kept: two reads and the twinkle.
precision highp float;
uniform sampler2D u_space;
uniform sampler2D u_stars;
uniform float u_time;
layout(location = 0) out vec4 o_color;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 space = texelFetch(u_space, p, 0);
    vec4 stars = texelFetch(u_stars, p, 0);
    float twinkle = 0.75 + 0.25 * sin(u_time * (0.8 + 2.5 * space.a) + stars.a * 6.2831853);
    o_color = vec4(space.rgb + stars.rgb * (2.0 * twinkle), 1.0);
}
