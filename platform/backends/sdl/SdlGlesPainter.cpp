/*
 * Draws a frame's shapes and texts in the browser with direct OpenGL ES 2 calls, cutting the frame
 * into several draws only around clipped texts. Make builds the program, buffers and atlas
 * texture; Paint then places the texts, gets their pictures into the atlas, sizes the buffers,
 * builds one index list in drawing order and draws it. Shapes and texts share a vertex buffer,
 * shapes from vertex 0 and text quads from _textBase, and a texture coordinate of -1 marks a
 * shape. A cache entry counts as being in the atlas only while its atlasGeneration equals
 * _generation, so emptying the atlas invalidates every entry at once.
 */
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

// Init binds these slots to the shader's attribute names, and Paint points the vertex arrays at
// the same numbers.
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

// The three corners of a triangle are all shape vertices (-1) or all text vertices (above 0), so
// the interpolated coordinate never crosses 0 inside a triangle.
const char* const FRAGMENT_SHADER = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
// Shapes come with texture coordinates below 0: their colour alone, no
// texture read for the many pixels they fill.
void main() {
  if (v_texCoord.x < 0.0) gl_FragColor = v_color;
  else gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Returns 0 on failure, with the compiler's log (cut to 511 characters) in `error` and the shader
// object already deleted.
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
  // The painter makes no GL context of its own: its calls rely on the one SDL's renderer uses,
  // hence the check that this renderer is the ES 2 one.
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengles2") != 0)
    return nullptr;
  std::unique_ptr<SdlGlesPainter> p(new SdlGlesPainter());
  // When Init fails halfway, destroying `p` deletes whatever was made so far; names still 0 are
  // skipped.
  if (!p->Init()) return nullptr;
  return p;
}

bool SdlGlesPainter::Init() {
  // A frame's vertices can pass what 16-bit indices reach: without 32-bit
  // ones, SDL draws every frame.
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!ext || !std::strstr(ext, "OES_element_index_uint")) return false;
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  // A device limit of 1024 gives a 1024 atlas instead of 2048; below 512 the painter gives up.
  _atlasSize = std::min(ATLAS, static_cast<int>(most));
  if (_atlasSize < 512) return false;
  std::string error;
  GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER, error);
  // Compiled only if the vertex shader was, so `error` holds the message of the first failure.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    Log::Error("render: cannot compile the shape shader (" + error + "); drawing through SDL");
    return false;
  }
  _program = glCreateProgram();
  glAttachShader(_program, vs);
  glAttachShader(_program, fs);
  // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
  glBindAttribLocation(_program, POSITION, "a_position");
  glBindAttribLocation(_program, COLOR, "a_color");
  glBindAttribLocation(_program, TEXCOORD, "a_texCoord");
  glLinkProgram(_program);
  // The program keeps attached shaders alive; deleting them here lets them go together with it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(_program, GL_LINK_STATUS, &ok);
  if (!ok) {
    Log::Error("render: cannot link the shape shader; drawing through SDL");
    return false;
  }
  _pixels = glGetUniformLocation(_program, "u_pixels");
  _sampler = glGetUniformLocation(_program, "u_texture");
  glGenBuffers(1, &_vertexBuffer);
  glGenBuffers(1, &_texCoordBuffer);
  glGenBuffers(1, &_indexBuffer);
  glGenTextures(1, &_atlas);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _atlas);
  // Nearest, as SDL samples its textures by default.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ResetAtlas();
  return glGetError() == GL_NO_ERROR;
}

SdlGlesPainter::~SdlGlesPainter() {
  if (_program) glDeleteProgram(_program);
  if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
  if (_texCoordBuffer) glDeleteBuffers(1, &_texCoordBuffer);
  if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
  if (_atlas) glDeleteTextures(1, &_atlas);
}

void SdlGlesPainter::ResetAtlas() {
  // The first reset makes generation 1 and a wrap-around skips 0, so an entry stamped 0 never
  // passes for uploaded.
  if (++_generation == 0) _generation = 1;
  _shelves.clear();
  _shelvesEnd = 0;
  glBindTexture(GL_TEXTURE_2D, _atlas);
  // WebGL fills a texture specified without pixels with zeros: clear.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _atlasSize, _atlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Shelves: rows as tall as their first picture, filled left to right; a
// picture goes on the first shelf with room that it fills at least 3/4 of.
bool SdlGlesPainter::Allocate(int w, int h, int& x, int& y) {
  // One clear texel on each side keeps neighbouring pictures apart. A 100 x 20 picture takes 102 x
  // 22; a shelf 22 high then accepts padded heights from 17 (68 >= 66) to 22, while 16 (64 < 66)
  // needs another shelf.
  const int W = w + 2, H = h + 2;
  if (W > _atlasSize || H > _atlasSize) return false;
  for (Shelf& s : _shelves) {
    if (H <= s.height && H * 4 >= s.height * 3 && s.x + W <= _atlasSize) {
      x = s.x;
      y = s.y;
      s.x += W;
      return true;
    }
  }
  // Space is never given back piece by piece; only ResetAtlas frees it.
  if (_shelvesEnd + H > _atlasSize) return false;
  _shelves.push_back({_shelvesEnd, H, W});
  x = 0;
  y = _shelvesEnd;
  _shelvesEnd += H;
  return true;
}

// The position and generation are stamped on the cache entry itself, so a text that stays cached
// is uploaded once per generation.
bool SdlGlesPainter::Upload(const SdlTextCache::Entry& e) {
  if (e.atlasGeneration == _generation) return true;
  int x = 0, y = 0;
  if (!Allocate(e.width, e.height, x, y)) return false;
  // The picture is white with its coverage in alpha, so its channel order
  // (ARGB in the surface, read as RGBA) does not matter.
  const SDL_Surface* s = e.surface;
  const size_t row = static_cast<size_t>(e.width) * 4;
  const uint8_t* pixels = static_cast<const uint8_t*>(s->pixels);
  // ES 2 cannot be told a row length for uploads, so rows with padding are first packed tightly
  // into _rows.
  if (static_cast<size_t>(s->pitch) != row) {
    _rows.resize(row * static_cast<size_t>(e.height));
    for (int r = 0; r < e.height; ++r)
      std::memcpy(_rows.data() + row * static_cast<size_t>(r), pixels + static_cast<size_t>(s->pitch) * static_cast<size_t>(r), row);
    pixels = _rows.data();
  }
  // The picture goes inside its border, one texel in from the allocated corner; atlasX and atlasY
  // record that inner corner.
  glTexSubImage2D(GL_TEXTURE_2D, 0, x + 1, y + 1, e.width, e.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  e.atlasGeneration = _generation;
  e.atlasX = x + 1;
  e.atlasY = y + 1;
  return true;
}

// Capacities only grow, with slack so that a slowly growing mesh does not reallocate each frame.
// 5001 mesh vertices give a _textBase of 7504 (7501 rounded up to a multiple of 4), and 100 quads
// give room for 200. Reallocating discards the buffers' contents, so this must run before Paint
// uploads anything.
void SdlGlesPainter::Reserve(size_t meshVertices, size_t quads) {
  if (meshVertices <= _textBase && quads <= _quadCapacity) return;
  if (meshVertices > _textBase) _textBase = std::max<size_t>(4096, (meshVertices * 3 / 2 + 3) / 4 * 4);
  if (quads > _quadCapacity) _quadCapacity = std::max<size_t>(64, quads * 2);
  const size_t total = _textBase + 4 * _quadCapacity;
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(ShapeMesh::Vertex)), nullptr, GL_STREAM_DRAW);
  std::vector<float> texCoords(total * 2, 0.0f);
  // Shape vertices get their -1 here and Paint never rewrites them; it writes only the quads'
  // coordinates, from _textBase on.
  std::fill(texCoords.begin(), texCoords.begin() + static_cast<std::ptrdiff_t>(_textBase * 2), -1.0f);
  glBindBuffer(GL_ARRAY_BUFFER, _texCoordBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(texCoords.size() * sizeof(float)), texCoords.data(), GL_DYNAMIC_DRAW);
}

void SdlGlesPainter::Paint(const ShapeMesh& mesh, SdlTextCache& text, Rgba8 background, int width, int height,
                           int& drawCalls) {
  const auto& meshVertices = mesh.Vertices();
  const auto& meshIndices = mesh.Indices();

  // The texts' pictures, in the atlas. Taller or wider than the atlas, a
  // text is rendered smaller and scaled up. When the atlas is full it is
  // emptied and this frame's texts go in again.
  _texts.clear();
  for (const ShapeMesh::Batch& batch : mesh.Batches()) {
    if (!batch.text) continue;
    Text t{batch.text, nullptr, {}};
    if (!mesh.PlaceText(*batch.text, t.at)) continue;
    t.entry = text.Get(mesh.TextOf(*batch.text), t.at.pixelHeight);
    if (t.entry && t.entry->surface && std::max(t.entry->width, t.entry->height) + 2 > _atlasSize) {
      // For a text 4000 texels wide at pixel height 80 in a 2048 atlas, fits is 80 * 2046 / 4000 =
      // 40, and the scale doubles so the text keeps roughly its size on screen.
      const int fits = t.at.pixelHeight * (_atlasSize - 2) / std::max(t.entry->width, t.entry->height);
      if (fits < 1) continue;
      t.at.scale *= static_cast<float>(t.at.pixelHeight) / static_cast<float>(fits);
      t.at.pixelHeight = fits;
      t.entry = text.Get(mesh.TextOf(*batch.text), fits);
    }
    if (!t.entry || !t.entry->surface) continue;
    _texts.push_back(t);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _atlas);
  bool full = false;
  // Upload stands left of the ||, so it is tried for each text even after one has failed.
  for (const Text& t : _texts) full = !Upload(*t.entry) || full;
  if (full) {
    ResetAtlas();
    // A text that still finds no room keeps an old generation stamp, by which the loop below skips
    // it.
    for (const Text& t : _texts) Upload(*t.entry);
  }

  // The indices in drawing order: each run of shapes as built, each text a
  // quad from _textBase on.
  Reserve(meshVertices.size(), _texts.size());
  _order.clear();
  _quads.clear();
  _quadTexCoords.clear();
  _clipped.clear();
  _clippedTexts.clear();
  size_t next = 0;
  const float atlas = static_cast<float>(_atlasSize);
  for (const ShapeMesh::Batch& batch : mesh.Batches()) {
    if (!batch.text) {
      _order.insert(_order.end(), meshIndices.begin() + batch.firstIndex,
                    meshIndices.begin() + batch.firstIndex + batch.indexCount);
      continue;
    }
    // _texts has no entry for texts dropped above, so comparing the commands keeps `next` in step
    // with the batches.
    if (next >= _texts.size() || _texts[next].cmd != batch.text) continue;
    const Text& t = _texts[next++];
    const SdlTextCache::Entry& e = *t.entry;
    if (e.atlasGeneration != _generation) continue;  // no room even in an empty atlas
    const Rect q = t.at.Quad(e.width, e.height);
    const Rgba8 c = ToRgba8(t.cmd->color);
    const float u0 = static_cast<float>(e.atlasX) / atlas, u1 = static_cast<float>(e.atlasX + e.width) / atlas;
    const float v0 = static_cast<float>(e.atlasY) / atlas, v1 = static_cast<float>(e.atlasY + e.height) / atlas;
    // Each quad has four vertices: with _textBase at 4096, the third quad starts at 4104.
    const uint32_t v = static_cast<uint32_t>(_textBase + _quads.size());
    _quads.insert(_quads.end(), {{q.x, q.y, c}, {q.x + q.width, q.y, c}, {q.x + q.width, q.y + q.height, c}, {q.x, q.y + q.height, c}});
    _quadTexCoords.insert(_quadTexCoords.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
    // The position is taken before the quad's six indices are appended, so it names the first of
    // them. The pointer stays valid because _texts does not change again during this frame.
    if (t.at.clipped) {
      _clipped.push_back(_order.size());
      _clippedTexts.push_back(&t);
    }
    _order.insert(_order.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
  }

  // The whole state the frame needs is set here: SDL's renderer keeps its
  // own, but draws nothing while this draws.
  glViewport(0, 0, width, height);
  // glClear obeys the scissor rectangle, so the test must be off for the whole target to be
  // cleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  drawCalls = 0;
  if (_order.empty()) return;

  glUseProgram(_program);
  // Maps x from 0..width to -1..1 and y from 0..height to 1..-1, which turns the top-left origin
  // into GL's upward axis.
  glUniform4f(_pixels, 2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height), -1.0f, 1.0f);
  glUniform1i(_sampler, 0);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target stays opaque: over the cleared alpha of 1, a
  // source alpha a gives a + (1 - a) = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);

  using Vertex = ShapeMesh::Vertex;
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  if (!meshVertices.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(meshVertices.size() * sizeof(Vertex)), meshVertices.data());
  if (!_quads.empty())
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(_textBase * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(_quads.size() * sizeof(Vertex)), _quads.data());
  glEnableVertexAttribArray(POSITION);
  glEnableVertexAttribArray(COLOR);
  glVertexAttribPointer(POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ARRAY_BUFFER, _texCoordBuffer);
  if (!_quadTexCoords.empty())
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(_textBase * 2 * sizeof(float)),
                    static_cast<GLsizeiptr>(_quadTexCoords.size() * sizeof(float)), _quadTexCoords.data());
  glEnableVertexAttribArray(TEXCOORD);
  glVertexAttribPointer(TEXCOORD, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  const size_t bytes = _order.size() * sizeof(uint32_t);
  // Grows to at least double: with room for 60000 bytes, a need of 70000 allocates 120000.
  if (bytes > _indexCapacity) {
    _indexCapacity = std::max(bytes, _indexCapacity * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indexCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _order.data());

  // Empty runs, as before a clipped text that comes first or between two adjacent ones, issue no
  // call and are not counted.
  auto draw = [&](size_t first, size_t count) {
    if (count == 0) return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(uint32_t)));
    ++drawCalls;
  };
  // One draw, cut where a clipped text is scissored.
  size_t start = 0;
  // With 30 indices and a clipped text at 12, this draws 0-12, then 12-18 under the scissor, and
  // the last call draws 18-30: three draws, still in drawing order.
  for (size_t k = 0; k < _clipped.size(); ++k) {
    const TextPlacement& at = _clippedTexts[k]->at;
    draw(start, _clipped[k] - start);
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom: on a target 600 high, clip rows 100 to 150 become y
    // = 450 with height 50.
    glScissor(at.clipX0, height - at.clipY1, at.clipX1 - at.clipX0, at.clipY1 - at.clipY0);
    draw(_clipped[k], 6);
    glDisable(GL_SCISSOR_TEST);
    start = _clipped[k] + 6;
  }
  draw(start, _order.size() - start);
}

}  // namespace platform

#endif
