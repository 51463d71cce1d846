// The lit surface: albedo = _MainTex × _Color × vertex colour, shaded by every light of the
// frame. _Cutoff > 0 discards texels below it (cut-out leaves); the alpha is kept for the
// transparent queue, which draws this same program with blending.
// Maps as glTF defines them: _MetallicGlossMap has roughness in green and metalness in blue,
// _OcclusionMap dims the ambient light by its red, emission = _EmissionColor × _EmissionMap.
precision highp float;

#include "Lighting.glsl"

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Metallic;
uniform float _Glossiness;
uniform float _Cutoff;
uniform sampler2D _MetallicGlossMap;
uniform sampler2D _OcclusionMap;
uniform sampler2D _EmissionMap;
uniform vec4 _EmissionColor;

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
    vec4 metalRough = texture(_MetallicGlossMap, v_uv);
    float metallic = _Metallic * metalRough.b;
    float smoothness = 1.0 - (1.0 - _Glossiness) * metalRough.g;
    float occlusion = texture(_OcclusionMap, v_uv).r;
    vec3 lit = Shade(albedo.rgb, metallic, smoothness, occlusion, v_worldPos, normal);
    lit += _EmissionColor.rgb * texture(_EmissionMap, v_uv).rgb;
    fragColor = vec4(lit, albedo.a);
}
