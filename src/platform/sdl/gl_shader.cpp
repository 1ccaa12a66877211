// The shader program of the render device, one variant per texture-stage
// configuration. It reproduces the classic fixed-function pipeline: per-vertex lighting in view space,
//   colour = emissive + ambient state × material ambient
//          + Σ light colour × material diffuse × max(0, N·L)
//   specular = Σ light colour × material specular × (N·H)^power   (N·L > 0)
// with the material's diffuse alpha, then two texture stages, specular
// added when enabled, and the alpha test before blending.

#include <cstdio>
#include <string>

#include "platform/sdl/render_core.h"

namespace wavenel::gl_pipeline {
namespace {

const char* const kBlock = R"(
layout(std140) uniform Fixed {
  mat4 worldView;
  mat4 projection;
  mat3 normalMatrix;
  vec4 matDiffuse, matAmbient, matSpecular, matEmissive;
  vec4 ambient;
  vec4 lightDirection[4];
  vec4 lightColor[4];
  ivec4 texCoordIndex;
  int lightCount, vertexFlags, shadeFlat, specularEnable;
  int alphaFunc, alphaRef, pad0, pad1;
  float power;
} u;
)";

const char* const kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;
out vec4 vDiffuse;
out vec4 vSpecular;
flat out vec4 fDiffuse;
flat out vec4 fSpecular;
out vec2 vTex0;
out vec2 vTex1;

void main() {
  vec4 p = u.worldView * vec4(aPosition, 1.0);
  gl_Position = u.projection * p;
  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;  // depth 0..w to -w..w
  vec4 diffuse = (u.vertexFlags & 2) != 0 ? aDiffuse : vec4(1.0);
  vec4 specular = (u.vertexFlags & 4) != 0 ? aSpecular : vec4(0.0);
  if ((u.vertexFlags & 8) != 0) {
    vec3 n = u.normalMatrix * aNormal;  // not renormalised, as the classic pipeline
    vec3 toEye = normalize(-p.xyz);
    vec3 sum = u.matEmissive.rgb + u.ambient.rgb * u.matAmbient.rgb;
    vec3 specularSum = vec3(0.0);
    for (int i = 0; i < u.lightCount; ++i) {
      vec3 l = u.lightDirection[i].xyz;
      float nl = dot(n, l);
      if (nl <= 0.0) continue;
      sum += u.lightColor[i].rgb * u.matDiffuse.rgb * nl;
      float nh = max(dot(n, normalize(l + toEye)), 0.0);
      float term = u.power > 0.0 ? pow(nh, u.power) : 1.0;
      specularSum += u.lightColor[i].rgb * u.matSpecular.rgb * term;
    }
    diffuse = vec4(clamp(sum, 0.0, 1.0), clamp(u.matDiffuse.a, 0.0, 1.0));
    specular = vec4(clamp(specularSum, 0.0, 1.0), 0.0);
  }
  vDiffuse = diffuse;
  fDiffuse = diffuse;
  vSpecular = specular;
  fSpecular = specular;
  vTex0 = u.texCoordIndex.x == 1 ? aTex1 : aTex0;
  vTex1 = u.texCoordIndex.y == 1 ? aTex1 : aTex0;
}
)";

const char* const kFragment = R"(
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
in vec4 vDiffuse;
in vec4 vSpecular;
flat in vec4 fDiffuse;
flat in vec4 fSpecular;
in vec2 vTex0;
in vec2 vTex1;
out vec4 outColor;

// Texture stages as arithmetic on weights prepared from the stage states,
// so that every pixel runs the same instructions. Colour arguments:
vec3 colourArgument(vec4 w, vec4 m, mat4 sources) {
  vec4 v = sources * w + m.x;
  vec3 c = mix(v.rgb, vec3(v.a), m.z);
  return mix(c, vec3(1.0) - c, m.y);
}
// Alpha arguments, from the alphas of the same sources:
float alphaArgument(vec4 w, vec4 m, vec4 alphas) {
  float a = dot(alphas, w) + m.x;
  return mix(a, 1.0 - a, m.y);
}

#define STAGE(i, tex, current)                                                                     \
  {                                                                                                \
    mat4 sources = mat4(diffuse, current, tex, specular);                                          \
    vec4 alphas = vec4(diffuse.a, current.a, tex.a, specular.a);                                   \
    vec3 c1 = colourArgument(kStages[i * 10 + 0], kStages[i * 10 + 1], sources);                  \
    vec3 c2 = colourArgument(kStages[i * 10 + 2], kStages[i * 10 + 3], sources);                  \
    float a1 = alphaArgument(kStages[i * 10 + 4], kStages[i * 10 + 5], alphas);                   \
    float a2 = alphaArgument(kStages[i * 10 + 6], kStages[i * 10 + 7], alphas);                   \
    vec3 k = kStages[i * 10 + 8].xyz, q = kStages[i * 10 + 9].xyz;                                 \
    current = clamp(vec4(k.x * c1 + k.y * c2 + k.z * c1 * c2, q.x * a1 + q.y * a2 + q.z * a1 * a2), \
                    0.0, 1.0);                                                                     \
  }

bool passes(int func, int value, int ref) {
  if (func == 1) return false;
  if (func == 2) return value < ref;
  if (func == 3) return value == ref;
  if (func == 4) return value <= ref;
  if (func == 5) return value > ref;
  if (func == 6) return value != ref;
  if (func == 7) return value >= ref;
  return true;
}

void main() {
  vec4 diffuse = u.shadeFlat != 0 ? fDiffuse : vDiffuse;
  vec4 specular = u.shadeFlat != 0 ? fSpecular : vSpecular;
  vec4 current = diffuse;
  vec4 tex0 = texture(uTexture0, vTex0);
  STAGE(0, tex0, current)
  vec4 tex1 = texture(uTexture1, vTex1);
  STAGE(1, tex1, current)
  if (u.specularEnable != 0) current.rgb = min(current.rgb + specular.rgb, vec3(1.0));
  if (kAlphaFunc != 8 && !passes(kAlphaFunc, int(current.a * 255.0 + 0.5), u.alphaRef)) discard;
  outColor = current;
}
)";

// The stage configuration as constants: per stage the weights and switches
// of colour arguments 1 and 2, alpha arguments 1 and 2, and the two combines.
std::string stageConstants(const StageConfig& config) {
  const float* v = &config.stages[0].color1.weights[0];
  std::string text = "const vec4 kStages[20] = vec4[20](";
  char number[32];
  for (int i = 0; i < 80; ++i) {
    std::snprintf(number, sizeof number, "%s%.9g%s", i % 4 == 0 ? "vec4(" : "", double(v[i]),
                  i % 4 == 3 ? (i == 79 ? ")" : "), ") : ", ");
    text += number;
  }
  text += ");\nconst int kAlphaFunc = " + std::to_string(config.alphaFunc) + ";\n";
  return text;
}

GLuint compile(GLenum kind, const char* body, const std::string& constants) {
  const std::string source = std::string("#version 330 core\n") + kBlock + constants + body;
  const char* text = source.c_str();
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "render device: shader: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint buildProgram(const StageConfig& config) {
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertex, "");
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragment, stageConstants(config));
  if (!vs || !fs) {
    glDeleteShader(vs);
    glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    return 0;
  }
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uTexture0"), 0);
  glUniform1i(glGetUniformLocation(program, "uTexture1"), 1);
  glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Fixed"), 0);
  return program;
}

}  // namespace wavenel::gl_pipeline
