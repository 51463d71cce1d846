#version 300 es
// Stencil mask shapes: transparent texels of the mask picture must not mark the stencil, so
// they are discarded (the mask's colour itself is never written).
precision mediump float;

uniform sampler2D u_mainTex;

in vec2 v_uv;
in vec4 v_color;

layout(location = 0) out vec4 o_color;

void main() {
    vec4 c = texture(u_mainTex, v_uv) * v_color;
    if (c.a < 0.004) {
        discard;
    }
    o_color = c;
}
