// The sky: a cube around the eye drawn at the far plane (z just inside w, so no GPU clips it on
// the plane itself). u_skyViewProj holds only the camera's rotation, so the sky never moves with
// the camera.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;

uniform mat4 u_skyViewProj;

out vec3 v_direction;
out vec2 v_uv;

void main() {
    v_direction = a_position;
    v_uv = a_uv;
    vec4 clip = u_skyViewProj * vec4(a_position, 1.0);
    gl_Position = vec4(clip.xy, clip.w * 0.99999, clip.w);
}
