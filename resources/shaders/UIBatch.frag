#version 300 es
// GLSL ES 3.00 indexes sampler arrays with constants only, hence the chain. A triangle's slot
// is flat, but a 2x2 pixel block may straddle two graphics, so the gradients are taken before
// branching and passed to textureGrad.
precision mediump float;

uniform sampler2D u_mainTex;
uniform sampler2D u_tex1;
uniform sampler2D u_tex2;
uniform sampler2D u_tex3;
uniform sampler2D u_tex4;
uniform sampler2D u_tex5;
uniform sampler2D u_tex6;
uniform sampler2D u_tex7;

in vec2 v_uv;
in vec4 v_color;
flat in uint v_slot;

layout(location = 0) out vec4 o_color;

void main() {
    vec2 dx = dFdx(v_uv);
    vec2 dy = dFdy(v_uv);
    vec4 texel;
    if (v_slot < 4u) {
        if (v_slot == 0u) {
            texel = textureGrad(u_mainTex, v_uv, dx, dy);
        } else if (v_slot == 1u) {
            texel = textureGrad(u_tex1, v_uv, dx, dy);
        } else if (v_slot == 2u) {
            texel = textureGrad(u_tex2, v_uv, dx, dy);
        } else {
            texel = textureGrad(u_tex3, v_uv, dx, dy);
        }
    } else {
        if (v_slot == 4u) {
            texel = textureGrad(u_tex4, v_uv, dx, dy);
        } else if (v_slot == 5u) {
            texel = textureGrad(u_tex5, v_uv, dx, dy);
        } else if (v_slot == 6u) {
            texel = textureGrad(u_tex6, v_uv, dx, dy);
        } else {
            texel = textureGrad(u_tex7, v_uv, dx, dy);
        }
    }
    o_color = texel * v_color;
}
