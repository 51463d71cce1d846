#version 300 es
// UI quads of up to eight textures in one draw: like "UI", plus each vertex's texture slot
// (which of the draw's samplers its graphic uses).
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 7) in uint a_slot;

uniform mat4 u_viewProjection;

out vec2 v_uv;
out vec4 v_color;
flat out uint v_slot;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_slot = a_slot;
    gl_Position = u_viewProjection * vec4(a_position, 0.0, 1.0);
}
