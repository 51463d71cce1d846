// One face of a six-sided sky box: the face's own picture.
precision mediump float;

uniform sampler2D _FaceTex;
uniform vec4 _Tint;
uniform float _Exposure;

in vec3 v_direction;
in vec2 v_uv;

out vec4 fragColor;

void main() {
    // Unity-style tint: 0.5 grey leaves the picture as it is.
    fragColor = vec4(texture(_FaceTex, v_uv).rgb * _Tint.rgb * 2.0 * _Exposure, 1.0);
}
