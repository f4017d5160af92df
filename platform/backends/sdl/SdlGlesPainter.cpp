#include "platform/backends/sdl/SdlGlesPainter.h"

#if defined(__EMSCRIPTEN__)

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr GLuint POSITION = 0, COLOR = 1, TEXCOORD = 2;

// Pixels (origin top-left) to clip space: x * scale.x + offset.x, and y alike.
const char* const VERTEX_SHADER = R"(
uniform vec4 u_pixels;
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
  v_color = a_color;
  v_texCoord = a_texCoord;
  gl_Position = vec4(a_position * u_pixels.xy + u_pixels.zw, 0.0, 1.0);
}
)";

const char* const FRAGMENT_SHADER = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

std::unique_ptr<SdlGlesPainter> SdlGlesPainter::Make(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengles2") != 0)
    return nullptr;
  std::unique_ptr<SdlGlesPainter> p(new SdlGlesPainter());
  if (!p->Init()) return nullptr;
  return p;
}

bool SdlGlesPainter::Init() {
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A frame's vertices can pass what 16-bit indices reach: without 32-bit
  // ones, SDL draws every frame.
  if (!ext || !std::strstr(ext, "OES_element_index_uint")) return false;
  std::string error;
  GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER, error);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    Log::Error("render: cannot compile the shape shader (" + error + "); drawing through SDL");
    return false;
  }
  _program = glCreateProgram();
  glAttachShader(_program, vs);
  glAttachShader(_program, fs);
  glBindAttribLocation(_program, POSITION, "a_position");
  glBindAttribLocation(_program, COLOR, "a_color");
  glBindAttribLocation(_program, TEXCOORD, "a_texCoord");
  glLinkProgram(_program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(_program, GL_LINK_STATUS, &ok);
  if (!ok) {
    Log::Error("render: cannot link the shape shader; drawing through SDL");
    return false;
  }
  _projection = glGetUniformLocation(_program, "u_pixels");
  _sampler = glGetUniformLocation(_program, "u_texture");
  glGenBuffers(1, &_vertexBuffer);
  glGenBuffers(1, &_indexBuffer);
  glGenBuffers(1, &_cornerBuffer);
  // Shapes sample this: white times their colour is their colour.
  glGenTextures(1, &_white);
  glBindTexture(GL_TEXTURE_2D, _white);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return glGetError() == GL_NO_ERROR;
}

SdlGlesPainter::~SdlGlesPainter() {
  if (_program) glDeleteProgram(_program);
  if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
  if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
  if (_cornerBuffer) glDeleteBuffers(1, &_cornerBuffer);
  if (_white) glDeleteTextures(1, &_white);
}

namespace {

// Grows `buffer` (bound to `target`) to hold at least `bytes`, doubling.
void Reserve(GLenum target, size_t bytes, size_t& capacity) {
  if (bytes <= capacity) return;
  capacity = std::max<size_t>(bytes, capacity * 2);
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

}  // namespace

void SdlGlesPainter::Paint(const ShapeMesh& mesh, SdlTextCache& text, Rgba8 background, int width, int height,
                           int& drawCalls) {
  const auto& meshVertices = mesh.Vertices();
  const auto& meshIndices = mesh.Indices();
  // Each text becomes a quad after the shapes' vertices, from a multiple of
  // four on, where the texture coordinates' repeating corners line up.
  const uint32_t firstQuad = static_cast<uint32_t>((meshVertices.size() + 3) / 4 * 4);
  _draws.clear();
  _quads.clear();
  _quadIndices.clear();
  for (const ShapeMesh::Batch& batch : mesh.Batches()) {
    if (!batch.text) {
      _draws.push_back({batch.firstIndex, batch.indexCount, nullptr, nullptr, {}});
      continue;
    }
    Draw d{0, 6, batch.text, nullptr, {}};
    if (!mesh.PlaceText(*batch.text, d.at)) continue;
    d.entry = text.Get(mesh.TextOf(*batch.text), d.at.pixelHeight);
    if (!d.entry || !d.entry->texture) continue;
    const Rect q = d.at.Quad(d.entry->width, d.entry->height);
    const Rgba8 c = ToRgba8(batch.text->color);
    const uint32_t v = firstQuad + static_cast<uint32_t>(_quads.size());
    _quads.push_back({q.x, q.y, c});
    _quads.push_back({q.x + q.width, q.y, c});
    _quads.push_back({q.x + q.width, q.y + q.height, c});
    _quads.push_back({q.x, q.y + q.height, c});
    d.firstIndex = static_cast<uint32_t>(meshIndices.size() + _quadIndices.size());
    _quadIndices.insert(_quadIndices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
    _draws.push_back(d);
  }

  // The whole state the frame needs is set here: SDL's renderer keeps its
  // own, but draws nothing while this draws.
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  drawCalls = 0;
  if (_draws.empty()) return;

  glUseProgram(_program);
  glUniform4f(_projection, 2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height), -1.0f, 1.0f);
  glUniform1i(_sampler, 0);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);
  glActiveTexture(GL_TEXTURE0);

  // The mesh goes up as it is built; the texts' quads after it.
  using Vertex = ShapeMesh::Vertex;
  const size_t vertexCount = firstQuad + _quads.size();
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  Reserve(GL_ARRAY_BUFFER, vertexCount * sizeof(Vertex), _vertexCapacity);
  if (!meshVertices.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(meshVertices.size() * sizeof(Vertex)), meshVertices.data());
  if (!_quads.empty())
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstQuad * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(_quads.size() * sizeof(Vertex)), _quads.data());
  glEnableVertexAttribArray(POSITION);
  glEnableVertexAttribArray(COLOR);
  glVertexAttribPointer(POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));

  // Texture coordinates: the corners of a quad, over and over, made once
  // for as many vertices as a frame has had. Shapes sample the white
  // texture, so whatever corner they get is white.
  glBindBuffer(GL_ARRAY_BUFFER, _cornerBuffer);
  if (vertexCount > _corners) {
    _corners = std::max<size_t>(vertexCount, _corners * 2);
    std::vector<float> corners(_corners * 2);
    static constexpr float QUAD[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < corners.size(); ++i) corners[i] = QUAD[i % 8];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
  }
  glEnableVertexAttribArray(TEXCOORD);
  glVertexAttribPointer(TEXCOORD, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  const size_t indexCount = meshIndices.size() + _quadIndices.size();
  Reserve(GL_ELEMENT_ARRAY_BUFFER, indexCount * sizeof(uint32_t), _indexCapacity);
  if (!meshIndices.empty())
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(meshIndices.size() * sizeof(uint32_t)),
                    meshIndices.data());
  if (!_quadIndices.empty())
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(meshIndices.size() * sizeof(uint32_t)),
                    static_cast<GLsizeiptr>(_quadIndices.size() * sizeof(uint32_t)), _quadIndices.data());

  bool white = false;
  for (const Draw& d : _draws) {
    if (!d.text) {
      if (!white) glBindTexture(GL_TEXTURE_2D, _white);
      white = true;
    } else {
      SDL_GL_BindTexture(d.entry->texture, nullptr, nullptr);
      white = false;
      if (d.at.clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(d.at.clipX0, height - d.at.clipY1, d.at.clipX1 - d.at.clipX0, d.at.clipY1 - d.at.clipY0);
      }
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(d.firstIndex) * sizeof(uint32_t)));
    if (d.text && d.at.clipped) glDisable(GL_SCISSOR_TEST);
    ++drawCalls;
  }
}

}  // namespace platform

#endif
