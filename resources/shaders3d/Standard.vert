#include "Vertex.glsl"

uniform vec4 _MainTex_ST;

out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;

void main() {
    vec3 worldPos;
    vec3 worldNormal;
    ObjectToWorld(worldPos, worldNormal);
    v_worldPos = worldPos;
    v_normal = worldNormal;
    v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(worldPos, 1.0);
}
