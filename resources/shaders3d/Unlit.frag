// Unlit: _MainTex × _Color × vertex colour, no lights. Also the transparent unlit surface (the
// pass draws it with blending).
precision mediump float;

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;

in vec2 v_uv;
in vec4 v_color;

out vec4 fragColor;

void main() {
    vec4 c = texture(_MainTex, v_uv) * _Color * v_color;
    if (c.a < _Cutoff) {
        discard;
    }
    fragColor = c;
}
