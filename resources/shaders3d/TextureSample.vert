// The painting surface: the model's texture coordinates index the page lying in the picture.
// The page is the quadrilateral of the four world corners _Uvpoint1..4 (1 left far, 2 left
// near, 3 right far, 4 right near); u runs from left to right, v from near to far. The point
// of the page is projected with the view-projection the picture was taken with.
#include "Vertex.glsl"

uniform vec4 _Uvpoint1;
uniform vec4 _Uvpoint2;
uniform vec4 _Uvpoint3;
uniform vec4 _Uvpoint4;
uniform mat4 u_captureViewProj;

out vec4 v_pictureClip;
out vec4 v_color;

void main() {
    vec3 worldPos;
    vec3 worldNormal;
    ObjectToWorld(worldPos, worldNormal);
    vec3 near = mix(_Uvpoint2.xyz, _Uvpoint4.xyz, a_uv.x);
    vec3 far = mix(_Uvpoint1.xyz, _Uvpoint3.xyz, a_uv.x);
    vec3 onPage = mix(near, far, a_uv.y);
    v_pictureClip = u_captureViewProj * vec4(onPage, 1.0);
    v_color = a_color;
    gl_Position = u_viewProj * vec4(worldPos, 1.0);
}
