// The lit surface: albedo = _MainTex × _Color × vertex colour, shaded by every light of the
// frame. _Cutoff > 0 discards texels below it (cut-out leaves); the alpha is kept for the
// transparent queue, which draws this same program with blending.
precision highp float;

#include "Lighting.glsl"

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Metallic;
uniform float _Glossiness;
uniform float _Cutoff;

in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;

out vec4 fragColor;

void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
    if (albedo.a < _Cutoff) {
        discard;
    }
    vec3 normal = gl_FrontFacing ? v_normal : -v_normal;
    fragColor = vec4(Shade(albedo.rgb, _Metallic, _Glossiness, v_worldPos, normal), albedo.a);
}
