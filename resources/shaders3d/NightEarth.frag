// The Earth with a night side: the day picture (_MainTex) where the revealing light shines,
// the night picture (_NightTex, city lights) where it does not, blended across a soft
// terminator. The light comes from _LightDir (its forward direction; w 0) or, when that is
// zero, from _LightPos (its world position). In the transparent mode ("_Mode" 2 or 3, a cloud
// shell) the pictures' alpha is the coverage.
precision highp float;

uniform sampler2D _MainTex;
uniform sampler2D _NightTex;
uniform vec4 _Color;
uniform vec4 _LightPos;
uniform vec4 _LightDir;

in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec3 n = normalize(v_normal);
    vec3 l = length(_LightDir.xyz) > 0.0 ? -normalize(_LightDir.xyz)
                                          : normalize(_LightPos.xyz - v_worldPos);
    float lit = smoothstep(-0.15, 0.25, dot(n, l));
    vec4 daySample = texture(_MainTex, v_uv);
    vec4 nightSample = texture(_NightTex, v_uv);
    vec3 day = daySample.rgb * (0.25 + 0.75 * max(dot(n, l), 0.0));
    // The alpha matters only in the transparent mode (a cloud shell over the globe).
    float alpha = mix(nightSample.a, daySample.a, lit);
    fragColor = vec4(mix(nightSample.rgb, day, lit), alpha) * _Color;
}
