// The lit surface: albedo = _MainTex × _Color × vertex colour, shaded by every light of the
// frame. _Cutoff > 0 discards texels below it (cut-out leaves); the alpha is kept for the
// transparent queue, which draws this same program with blending.
// Maps as glTF defines them: _MetallicGlossMap has roughness in green and metalness in blue,
// _OcclusionMap dims the ambient light by its red, emission = _EmissionColor × _EmissionMap,
// _BumpMap is a tangent-space normal map (+X along u, +Y along v) scaled by _BumpScale; the
// tangent frame comes from screen derivatives, so meshes need no tangents.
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
uniform sampler2D _BumpMap;
uniform float _BumpScale;

in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;

out vec4 fragColor;

// The surface frame along u and v at this pixel. The world is left-handed, so the cross
// products take the normal turned round to come out along +u and +v.
vec3 BumpedNormal(vec3 n) {
    vec3 m = texture(_BumpMap, v_uv).xyz * 2.0 - 1.0;
    m.xy *= _BumpScale;
    vec3 dp1 = dFdx(v_worldPos);
    vec3 dp2 = dFdy(v_worldPos);
    vec2 duv1 = dFdx(v_uv);
    vec2 duv2 = dFdy(v_uv);
    vec3 back = -n;
    vec3 dp2perp = cross(dp2, back);
    vec3 dp1perp = cross(back, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    return normalize(t * scale * m.x + b * scale * m.y + n * m.z);
}

void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
    if (albedo.a < _Cutoff) {
        discard;
    }
    vec3 normal = BumpedNormal(normalize(gl_FrontFacing ? v_normal : -v_normal));
    vec4 metalRough = texture(_MetallicGlossMap, v_uv);
    float metallic = _Metallic * metalRough.b;
    float smoothness = 1.0 - (1.0 - _Glossiness) * metalRough.g;
    float occlusion = texture(_OcclusionMap, v_uv).r;
    vec3 lit = Shade(albedo.rgb, metallic, smoothness, occlusion, v_worldPos, normal);
    lit += _EmissionColor.rgb * texture(_EmissionMap, v_uv).rgb;
    fragColor = vec4(lit, albedo.a);
}
