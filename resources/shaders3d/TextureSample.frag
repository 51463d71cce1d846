precision highp float;

uniform sampler2D _MainTex;
uniform vec4 _Color;

in vec4 v_pictureClip;
in vec4 v_color;

out vec4 fragColor;

void main() {
    // Divided here, not in the vertex stage, so the picture stays straight across a triangle.
    vec2 uv = v_pictureClip.xy / max(abs(v_pictureClip.w), 0.00001) * 0.5 + 0.5;
    fragColor = vec4(texture(_MainTex, uv).rgb, 1.0) * _Color * v_color;
}
