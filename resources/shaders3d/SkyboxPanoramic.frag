// A panoramic (equirectangular) sky: longitude across, latitude up the picture.
precision highp float;

uniform sampler2D _MainTex;
uniform vec4 _Tint;
uniform float _Exposure;

in vec3 v_direction;
in vec2 v_uv;

out vec4 fragColor;

const float PI = 3.14159265;

void main() {
    vec3 d = normalize(v_direction);
    vec2 uv = vec2(0.5 + atan(d.x, -d.z) / (2.0 * PI), 0.5 + asin(clamp(d.y, -1.0, 1.0)) / PI);
    fragColor = vec4(texture(_MainTex, uv).rgb * _Tint.rgb * 2.0 * _Exposure, 1.0);
}
