// Vertex inputs and object-to-world transform shared by the mesh shaders. With SKINNED defined
// the position and normal are blended from up to four joints first; each joint is three rows
// of its 3×4 object-space skinning matrix, so 64 joints fit the 256 vectors GL ES 3 promises.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec3 a_normal;
#ifdef SKINNED
layout(location = 5) in uvec4 a_joints;
layout(location = 6) in vec4 a_weights;
uniform vec4 u_joints[MAX_JOINTS * 3];
#endif

uniform mat4 u_model;
uniform mat4 u_viewProj;
// Inverse transpose of u_model (upper 3×3 used), so scaled objects keep their normals upright.
uniform mat4 u_normalMatrix;

void ObjectToWorld(out vec3 worldPos, out vec3 worldNormal) {
    vec4 p = vec4(a_position, 1.0);
    vec3 n = a_normal;
#ifdef SKINNED
    vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        int j = int(a_joints[i]) * 3;
        float w = a_weights[i];
        r0 += w * u_joints[j];
        r1 += w * u_joints[j + 1];
        r2 += w * u_joints[j + 2];
    }
    p = vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
    n = vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n));
#endif
    worldPos = (u_model * p).xyz;
    worldNormal = normalize(mat3(u_normalMatrix) * n);
}
