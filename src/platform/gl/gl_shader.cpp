// The shader program of the render device, one variant per texture-stage
// configuration, shading mode and specular switch. It reproduces the classic
// fixed-function pipeline: per-vertex lighting in view space,
//   colour = emissive + ambient state × material ambient
//          + Σ light colour × material diffuse × max(0, N·L)
//   specular = Σ light colour × material specular × (N·H)^power   (N·L > 0)
// with the material's diffuse alpha, then two texture stages, specular
// added when enabled, and the alpha test before blending.

#include <cstdio>
#include <string>

#include "platform/gl/render_core.h"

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
  vec4 diffuse = kShadeFlat ? fDiffuse : vDiffuse;
  vec4 specular = kShadeFlat ? fSpecular : vSpecular;
  vec4 current = diffuse;
  STAGES
  if (kSpecularEnable) current.rgb = min(current.rgb + specular.rgb, vec3(1.0));
  if (kAlphaFunc != 8 && !passes(kAlphaFunc, int(current.a * 255.0 + 0.5), u.alphaRef)) discard;
  outColor = current;
}
)";

// The texture stages written out as the expressions they stand for: the
// software rasterizer runs every instruction of the fragment shader for
// every pixel, and general stage arithmetic on weights costs a full-screen
// layer several times the plain expression. Each argument is one source
// (or white), complemented or alpha-replicated; each combine the sum of
// x·a, y·b and z·a·b over the terms that are not zero.
constexpr const char* kSources[4] = {"diffuse", "current", "tex", "specular"};

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(v));
  std::string s = text;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string sourceOf(const ShaderArgument& a) {
  for (int i = 0; i < 4; ++i)
    if (a.weights[i] != 0) return kSources[i];
  return a.modifiers[0] != 0 ? "vec4(1.0)" : "vec4(0.0)";
}

std::string colourArgument(const ShaderArgument& a) {
  std::string c = "(" + sourceOf(a) + (a.modifiers[2] != 0 ? ").aaa" : ").rgb");
  return a.modifiers[1] != 0 ? "(vec3(1.0) - " + c + ")" : c;
}

std::string alphaArgument(const ShaderArgument& a) {
  std::string c = "(" + sourceOf(a) + ").a";
  return a.modifiers[1] != 0 ? "(1.0 - " + c + ")" : c;
}

std::string combine(const float k[4], const std::string& a, const std::string& b, const char* zero) {
  std::string sum;
  const auto term = [&](float factor, const std::string& value) {
    if (factor == 0) return;
    if (!sum.empty()) sum += " + ";
    sum += factor == 1 ? value : number(factor) + " * " + value;
  };
  term(k[0], a);
  term(k[1], b);
  term(k[2], a + " * " + b);
  return sum.empty() ? zero : sum;
}

bool readsTexture(const ShaderStage& s) {
  for (const ShaderArgument* a : {&s.color1, &s.color2, &s.alpha1, &s.alpha2})
    if (a->weights[2] != 0) return true;
  return false;
}

std::string stageCode(const StageConfig& config) {
  std::string code;
  for (int i = 0; i < 2; ++i) {
    const ShaderStage& s = config.stages[i];
    const std::string n = std::to_string(i);
    code += "{\n";
    if (readsTexture(s)) code += "vec4 tex = texture(uTexture" + n + ", vTex" + n + ");\n";
    code += "vec3 c1 = " + colourArgument(s.color1) + ", c2 = " + colourArgument(s.color2) + ";\n";
    code += "float a1 = " + alphaArgument(s.alpha1) + ", a2 = " + alphaArgument(s.alpha2) + ";\n";
    code += "current = clamp(vec4(" + combine(s.colorCombine, "c1", "c2", "vec3(0.0)") + ", " +
            combine(s.alphaCombine, "a1", "a2", "0.0") + "), 0.0, 1.0);\n}\n";
  }
  return code;
}

std::string fragmentSource(const StageConfig& config) {
  std::string text = kFragment;
  text.replace(text.find("STAGES"), 6, stageCode(config));
  return text;
}

std::string fragmentConstants(const StageConfig& config) {
  return "const int kAlphaFunc = " + std::to_string(config.alphaFunc) +
         ";\nconst bool kShadeFlat = " + (config.shadeFlat ? "true" : "false") +
         ";\nconst bool kSpecularEnable = " + (config.specularEnable ? "true" : "false") + ";\n";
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
  const std::string fragment = fragmentSource(config);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment.c_str(), fragmentConstants(config));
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
