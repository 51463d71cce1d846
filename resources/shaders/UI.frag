#version 300 es
// Images sample RGBA; the glyph atlas is a one-channel texture the backend swizzles to
// (1, 1, 1, coverage), so text and images share this shader and batch by texture only.
precision mediump float;

uniform sampler2D u_mainTex;

in vec2 v_uv;
in vec4 v_color;

layout(location = 0) out vec4 o_color;

void main() {
    o_color = texture(u_mainTex, v_uv) * v_color;
}
