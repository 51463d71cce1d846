// Lights of the frame: directional ones (w = 0, xyz the direction towards the light) and point
// ones (w = 1, xyz the position; colour alpha the range). Colours carry the intensity. One light
// may project a cookie: a texture laid along the light, its coverage from alpha × brightness so
// both white-with-alpha and grey pictures work.
uniform vec3 u_ambient;
uniform int u_lightCount;
uniform vec4 u_lightPosition[MAX_LIGHTS];
uniform vec4 u_lightColor[MAX_LIGHTS];
uniform int u_cookieLight;
uniform mat4 u_cookieMatrix;
uniform sampler2D u_cookie;
uniform vec3 u_cameraPosition;

float Cookie(vec3 worldPos) {
    vec2 uv = (u_cookieMatrix * vec4(worldPos, 1.0)).xy;
    vec4 c = texture(u_cookie, uv);
    return c.a * dot(c.rgb, vec3(0.299, 0.587, 0.114));
}

// Lambert diffuse plus a Blinn-Phong highlight whose size follows smoothness; metals tint the
// highlight with their albedo and lose their diffuse part.
vec3 Shade(vec3 albedo, float metallic, float smoothness, float occlusion, vec3 worldPos,
           vec3 normal) {
    vec3 n = normalize(normal);
    vec3 v = normalize(u_cameraPosition - worldPos);
    vec3 diffuseColour = albedo * (1.0 - metallic);
    vec3 specularColour = mix(vec3(0.04), albedo, metallic);
    float shininess = exp2(10.0 * smoothness + 1.0);
    vec3 result = u_ambient * albedo * occlusion;
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= u_lightCount) {
            break;
        }
        vec4 position = u_lightPosition[i];
        vec3 colour = u_lightColor[i].rgb;
        vec3 l;
        float attenuation = 1.0;
        if (position.w == 0.0) {
            l = normalize(position.xyz);
        } else {
            vec3 toLight = position.xyz - worldPos;
            float range = max(u_lightColor[i].a, 0.0001);
            float x = length(toLight) / range;
            // The usual 1 / (1 + 25 x²) fall-off, taken smoothly to zero over the last part of
            // the range so the light ends where its range says.
            float fade = clamp((1.0 - x * x) * 4.0, 0.0, 1.0);
            attenuation = fade / (1.0 + 25.0 * x * x);
            l = normalize(toLight);
        }
        if (i == u_cookieLight) {
            attenuation *= Cookie(worldPos);
        }
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0
                               : 0.0;
        result += colour * attenuation * (diffuseColour * ndl + specularColour * spec * ndl);
    }
    return result;
}
