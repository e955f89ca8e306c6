/*
 * Draws a frame list with OpenGL: shadow depth, sky, meshes, billboards and debug lines go into an
 * off-screen buffer in linear colour, which is then composited into the back buffer, with screen
 * quads laid over it. GlDevice::Create needs a current GL context and builds the programs, stream
 * buffers and shadow map into one GlState that the later calls share. BeginFrame comes first in a
 * frame because it sizes the scene targets; DrawScreenQuads follows DrawScene because the
 * composite covers the whole back buffer. Meshes and textures are uploaded when first drawn and
 * cached in the asset's own GpuSlot, keyed by version and context id.
 */
#include "engine/render/gl/GlDevice.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/MipChain.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlShaders.h"

namespace salto::gl {
namespace {

/// Which context GPU objects belong to; objects of a context that is gone are not freed
/// (the context took them with it).
std::uint64_t& LiveContext() {
  static std::uint64_t live = 0;
  return live;
}
std::uint64_t NextContextId() {
  static std::uint64_t next = 0;
  // Ids start at 1, which leaves 0 to mean that no context is live; GlDevice's destructor stores
  // that 0.
  return ++next;
}

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Alpha is a coverage value, not a light level, so it passes through without conversion.
Vec4 Linear(const Color& c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a}; }
Vec3 Linear3(const Color& c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)}; }

// The GPU copy of one mesh, owned by the mesh's GpuSlot. It can outlive the device because the
// asset holds it, so the destructor compares context ids before it touches GL: after a context
// change the same numbers could name someone else's objects.
struct GlMesh final : GpuResource {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  std::uint64_t context = 0;
  ~GlMesh() override {
    if (context != LiveContext()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
  }
};

struct GlTexture final : GpuResource {
  GLuint id = 0;
  std::uint64_t context = 0;
  ~GlTexture() override {
    if (context == LiveContext()) glDeleteTextures(1, &id);
  }
};

// A linked shader program with a cache of its uniform locations. The destructor deletes the GL
// program, so copying is disabled to avoid deleting it twice. Call Build once, and Use before any
// Set, because glUniform calls act on the program that is current.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (_id != 0 && _context == LiveContext()) glDeleteProgram(_id);
  }

  Status Build(const char* name, const char* vertex, const char* fragment) {
    GLuint vs = 0, fs = 0;
    if (Status s = Compile(name, GL_VERTEX_SHADER, vertex, vs); !s) return s;
    if (Status s = Compile(name, GL_FRAGMENT_SHADER, fragment, fs); !s) {
      glDeleteShader(vs);
      return s;
    }
    _id = glCreateProgram();
    // Stamped from LiveContext, so the device must have registered its context id before it builds
    // programs.
    _context = LiveContext();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // Deleting an attached shader merely marks it; GL frees it together with the program. Doing it
    // before the link check covers both outcomes, and after a failed link _id stays set so that
    // the destructor deletes the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (ok == 0) {
      char log[2048] = {};
      glGetProgramInfoLog(_id, sizeof(log), nullptr, log);
      return Error{std::string("shader ") + name, "", std::string("does not link: ") + log};
    }
    return {};
  }

  void Use() const { glUseProgram(_id); }
  // A name the linker dropped yields -1, which is cached like any other location, and GL silently
  // ignores uniform writes to -1. If the same text has two addresses, the cost is a second lookup
  // and a second entry with the same location.
  GLint Loc(const char* name) {
    auto it = _locations.find(name);
    if (it != _locations.end()) return it->second;
    const GLint loc = glGetUniformLocation(_id, name);
    _locations.emplace(name, loc);
    return loc;
  }
  void Set(const char* name, int v) { glUniform1i(Loc(name), v); }
  void Set(const char* name, float v) { glUniform1f(Loc(name), v); }
  void Set(const char* name, const Vec2& v) { glUniform2fv(Loc(name), 1, glm::value_ptr(v)); }
  void Set(const char* name, const Vec3& v) { glUniform3fv(Loc(name), 1, glm::value_ptr(v)); }
  void Set(const char* name, const Vec4& v) { glUniform4fv(Loc(name), 1, glm::value_ptr(v)); }
  void Set(const char* name, const Mat4& m) { glUniformMatrix4fv(Loc(name), 1, GL_FALSE, glm::value_ptr(m)); }

 private:
  static Status Compile(const char* name, GLenum kind, const char* body, GLuint& out) {
    out = glCreateShader(kind);
    // GL joins the two strings in order, so kGlslVersion heads every stage. The null length array
    // passed below means that both must be null-terminated.
    const char* sources[] = {kGlslVersion, body};
    glShaderSource(out, 2, sources, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
      char log[2048] = {};
      glGetShaderInfoLog(out, sizeof(log), nullptr, log);
      // The failed shader is deleted here, so Build has to clean up just the stage that compiled
      // before it.
      glDeleteShader(out);
      return Error{std::string("shader ") + name, kind == GL_VERTEX_SHADER ? "vertex stage" : "fragment stage",
                   std::string("does not compile: ") + log};
    }
    return {};
  }

  GLuint _id = 0;
  std::uint64_t _context = 0;
  // Keyed by the literal's address: every name passed in is a string literal of this file.
  std::unordered_map<const char*, GLint> _locations;
};

/// A buffer of vertices streamed every frame.
struct StreamBuffer {
  GLuint vao = 0, vbo = 0;
  GLsizeiptr capacity = 0;
  // Leaves the vertex array bound, so a caller can draw straight afterwards. Storage grows to the
  // larger of the request and twice the old size: from 1000 bytes, a request for 1200 gives 2000
  // and one for 5000 gives 5000. Each upload overwrites the buffer from the start; draws issued
  // earlier still see their own data because GL keeps command order.
  void Upload(const void* data, GLsizeiptr bytes) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
      capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
  }
};

// The field offsets and sizes of this struct and the next two are repeated in the attribute lists
// in GlDevice::Create; change both together.
struct BillboardGpuVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};
struct LineGpuVertex {
  Vec3 position;
  Vec4 color;
};
struct ScreenGpuVertex {
  Vec2 position;
  Vec2 uv;
  Vec4 color;
};

constexpr int kShadowSize = 2048;

}  // namespace

// Every GL object the device owns, apart from the copies kept by assets. A name of 0 means not
// created, and some code branches on that: sceneFbo in BeginFrame, sceneSamples in DrawScene.
struct GlState {
  std::uint64_t context = 0;
  Program mesh, shadow, sky, billboard, line, composite, compositeSamples, screen;
  StreamBuffer billboards, lines, screenQuads;
  GLuint quadIndices = 0;
  std::size_t quadIndexCapacity = 0;  // quads
  // Bound for full-screen triangles that read no vertex attributes; the core profile refuses to
  // draw with no vertex array bound.
  GLuint emptyVao = 0;
  // Scene buffer (multisampled), its resolve target, and the shadow map.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
  // OpenGL 3.3 with samples: the scene's colour is a multisampled texture that the
  // composite reads (and resolves) itself; a software renderer (a virtual display's)
  // would compile a shader for the resolving blit on the first frame.
  GLuint sceneSamples = 0;
  GLuint shadowFbo = 0, shadowDepth = 0;
  int samples = 0;
  int wantedSamples = 4;
  // The scene's colour format: half floats, or 8 bits where the context cannot render to
  // floats (WebGL 2 without EXT_color_buffer_float).
  GLenum colorFormat = GL_RGBA16F;
  int maxSamples = 0;
  int width = 0, height = 0;
  DeviceStats stats;
  std::shared_ptr<Texture> white = Texture::White();

  ~GlState() {
    // GL ignores zero names in delete calls, so this also works for a state abandoned halfway
    // through Create. The Program members free themselves after this body has run, with the same
    // context test.
    if (context != LiveContext()) return;
    const GLuint buffers[] = {billboards.vbo, lines.vbo, screenQuads.vbo, quadIndices};
    glDeleteBuffers(4, buffers);
    const GLuint arrays[] = {billboards.vao, lines.vao, screenQuads.vao, emptyVao};
    glDeleteVertexArrays(4, arrays);
    DeleteTargets();
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowDepth);
  }

  // Safe to call with any subset of the targets made, since zero names are skipped. The names must
  // go back to 0, or a later call would delete them twice and DrawScene could pick the composite
  // path of an earlier configuration.
  void DeleteTargets() {
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteFramebuffers(1, &resolveFbo);
    glDeleteRenderbuffers(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
    glDeleteTextures(1, &resolveColor);
    glDeleteTextures(1, &sceneSamples);
    sceneFbo = resolveFbo = sceneColor = sceneDepth = resolveColor = sceneSamples = 0;
  }

  // Replaces the scene targets and returns whether the framebuffers are complete. With samples on
  // desktop GL it makes a multisampled colour texture and no resolve target; otherwise it makes a
  // colour renderbuffer plus a plain texture to resolve into. The size is stored on failure too,
  // so BeginFrame does not try again until the size changes.
  bool MakeTargets(int w, int h, int wantSamples, GLenum format) {
    DeleteTargets();
    colorFormat = format;
    samples = std::min(wantSamples, maxSamples);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
#if !SALTO_GLES
    if (samples > 0) {
      glGenTextures(1, &sceneSamples);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sceneSamples);
      // The final GL_TRUE asks for fixed sample locations. GL demands that when a framebuffer
      // mixes a multisampled texture with a renderbuffer, as here with sceneDepth, and otherwise
      // reports it incomplete. The sample counts of the two must match as well.
      glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, format, w, h, GL_TRUE);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, sceneSamples, 0);
      const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      width = w;
      height = h;
      return complete;
    }
#endif
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    const bool sceneOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    // The resolve texture takes the same format as the scene renderbuffer, because a multisample
    // blit requires matching formats in OpenGL ES.
    if (format == GL_RGBA16F) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    const bool resolveOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width = w;
    height = h;
    return sceneOk && resolveOk;
  }

  // Returns the mesh's GPU copy, building it when the slot is empty, belongs to another context or
  // holds an older version. A rebuild ends with no vertex array bound, so callers bind the
  // result's vao after this call, not before.
  GlMesh& Upload(const Mesh& m) {
    GpuSlot& slot = m.Gpu();
    auto* existing = dynamic_cast<GlMesh*>(slot.resource.get());
    if (existing != nullptr && existing->context == context && slot.version == m.Version()) return *existing;
    auto gpu = std::make_unique<GlMesh>();
    gpu->context = context;
    const std::size_t n = m.VertexCount();
    std::vector<float> data;
    // Twenty floats per vertex: position 3, normal 3, uv 2, colour 4, bone indices 4, bone weights
    // 4. The insertions below, the stride and the sizes array must all agree with this layout.
    data.reserve(n * 20);
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3& p = m.positions[i];
      // Shorter attribute arrays are filled per vertex: normal straight up, uv zero, colour white,
      // and bone 0 at full weight. Positions are read without a check and must cover VertexCount.
      const Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
      const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.0f);
      const Vec4 c = i < m.colors.size() ? Linear(m.colors[i]) : Vec4(1.0f);
      data.insert(data.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
      if (i < m.bones.size()) {
        const BoneWeights& b = m.bones[i];
        data.insert(data.end(), {float(b.index[0]), float(b.index[1]), float(b.index[2]), float(b.index[3]),
                                 b.weight[0], b.weight[1], b.weight[2], b.weight[3]});
      } else {
        data.insert(data.end(), {0, 0, 0, 0, 1, 0, 0, 0});
      }
    }
    glGenVertexArrays(1, &gpu->vao);
    glBindVertexArray(gpu->vao);
    glGenBuffers(1, &gpu->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    const GLsizei stride = 20 * sizeof(float);
    const int sizes[] = {3, 3, 2, 4, 4, 4};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 6; ++a) {
      glEnableVertexAttribArray(a);
      // The offset counts floats and is turned into bytes here: the six attributes start at floats
      // 0, 3, 6, 8, 12 and 16, so the colour at location 3 begins at byte 32.
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
      offset += static_cast<std::size_t>(sizes[a]);
    }
    glGenBuffers(1, &gpu->ebo);
    // The element buffer binding is recorded in the vertex array, so this has to happen while
    // gpu->vao is still bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    gpu->indexCount = static_cast<GLsizei>(m.indices.size());
    glBindVertexArray(0);
    // Assigning the slot destroys the previous copy, whose destructor frees its GL objects if its
    // context is still live.
    slot.resource = std::move(gpu);
    slot.version = m.Version();
    return static_cast<GlMesh&>(*slot.resource);
  }

  // Same caching rule as for meshes. A new upload binds the texture on whichever unit is active,
  // so BindTexture selects its unit first.
  GLuint Upload(const Texture& t) {
    GpuSlot& slot = t.Gpu();
    auto* existing = dynamic_cast<GlTexture*>(slot.resource.get());
    if (existing != nullptr && existing->context == context && slot.version == t.Version()) return existing->id;
    auto gpu = std::make_unique<GlTexture>();
    gpu->context = context;
    glGenTextures(1, &gpu->id);
    glBindTexture(GL_TEXTURE_2D, gpu->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With the sRGB format the GPU decodes colours to linear when it samples, matching the
    // conversion that Linear does for colours set on the CPU.
    glTexImage2D(GL_TEXTURE_2D, 0, t.IsSrgb() ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, t.Pixels().data());
    const bool linear = t.Filter() == TextureFilter::Linear;
    if (linear) {
      // The smaller levels from the CPU (MipChain.h): a software renderer's own mipmap
      // pass compiles shaders on the first frame.
      const GLenum format = t.IsSrgb() ? GL_SRGB8_ALPHA8 : GL_RGBA8;
      int w = t.Width(), h = t.Height();
      std::vector<std::uint8_t> above;  // the level made last
      // Runs until both sides are 1, because a mipmapped filter needs the complete chain. GL
      // expects each side halved, rounded down and at least 1, so HalveRgba8 has to return such
      // sizes: 8x2 is followed by 4x1, 2x1 and 1x1. A 1x1 texture skips the loop.
      for (GLint level = 1; w > 1 || h > 1; ++level) {
        MipLevel mip = HalveRgba8(level == 1 ? std::span<const std::uint8_t>(t.Pixels()) : above, w, h, t.IsSrgb());
        glTexImage2D(GL_TEXTURE_2D, level, format, mip.width, mip.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     mip.pixels.data());
        w = mip.width;
        h = mip.height;
        // Moved in only after the new level is made, since HalveRgba8 reads from the old contents
        // of this vector.
        above = std::move(mip.pixels);
      }
    }
    // Nearest textures have level 0 alone, so their minifying filter must not ask for mipmaps;
    // GL's default filter does, and would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t.Wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const GLuint id = gpu->id;
    slot.resource = std::move(gpu);
    slot.version = t.Version();
    return id;
  }

  // Binds the texture on the given unit, uploading it first if needed. A null pointer selects the
  // shared white texture, so the shaders always have something to sample.
  void BindTexture(int unit, const Texture* t) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, Upload(t != nullptr ? *t : *white));
  }

  /// An index buffer of quads (0 1 2, 0 2 3 per quad) for at least `quads` quads.
  void EnsureQuadIndices(std::size_t quads) {
    // Call this with the vertex array that will draw already bound: the bind below attaches the
    // index buffer to whichever array is current. The buffer keeps its name when it grows, so the
    // other array that refers to it sees the new contents too.
    if (quads <= quadIndexCapacity) return;
    quadIndexCapacity = std::max<std::size_t>(quads, quadIndexCapacity * 2);
    std::vector<std::uint32_t> idx;
    idx.reserve(quadIndexCapacity * 6);
    for (std::uint32_t q = 0; q < quadIndexCapacity; ++q) {
      // Quad 2 starts at vertex 8 and gets the indices 8 9 10, 8 10 11.
      const std::uint32_t b = q * 4;
      idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
  }

  // Builds the directional light's orthographic matrix around a point ahead of the camera. For a
  // shadowDistance of 50 the centre lies 22.5 units ahead and the box reaches 30 to each side, so
  // one of the 2048 texels covers about 0.029 units.
  Mat4 LightViewProjection(const FrameList& f) const {
    const float radius = f.light.shadowDistance * 0.6f;
    Vec3 center = f.camera.position + f.camera.forward * (f.light.shadowDistance * 0.45f);
    const Vec3 dir = f.light.direction;
    // lookAt breaks down when the view direction is parallel to the up vector. With a unit
    // direction, 0.95 switches to the Z axis once the light is within about 18 degrees of
    // vertical.
    const Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(center - dir * 100.0f, center, up);
    // Snap the centre to whole shadow texels so the edges do not crawl as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(kShadowSize);
    Vec4 c = view * Vec4(center, 1.0f);
    const Vec4 snapped(std::floor(c.x / texel) * texel, std::floor(c.y / texel) * texel, c.z, 1.0f);
    view = glm::translate(Mat4(1.0f), Vec3(snapped - c)) * view;
    // The eye sits 100 units back from the centre, so the planes at 1 and 200 take in casters from
    // 99 units on the light's side of the centre to 100 units beyond it.
    return glm::ortho(-radius, radius, -radius, radius, 1.0f, 200.0f) * view;
  }
};

// -----------------------------------------------------------------------------------------

Result<std::unique_ptr<GlDevice>> GlDevice::Create(int msaaSamples) {
  auto state = std::make_unique<GlState>();
  state->context = NextContextId();
  // Must precede the Build calls, which stamp programs with the live id, and any early return,
  // whose clean-up compares against it. One id is live at a time, so creating another device makes
  // the objects of an earlier one count as gone.
  LiveContext() = state->context;
  struct Entry {
    Program* program;
    const char* name;
    const char* vs;
    const char* fs;
  };
  const Entry programs[] = {
      {&state->mesh, "mesh", kMeshVertex, kMeshFragment},
      {&state->shadow, "shadow", kShadowVertex, kShadowFragment},
      {&state->sky, "sky", kSkyVertex, kSkyFragment},
      {&state->billboard, "billboard", kBillboardVertex, kBillboardFragment},
      {&state->line, "line", kLineVertex, kLineFragment},
      {&state->composite, "composite", kSkyVertex, kCompositeFragment},
      {&state->screen, "screen", kScreenVertex, kScreenFragment},
  };
  for (const Entry& e : programs) {
    if (Status s = e.program->Build(e.name, e.vs, e.fs); !s) return s.GetError();
  }
  // OpenGL ES 3.0 has no multisampled textures, so this program exists on desktop alone. Being a
  // plain if, the branch is still compiled on both, and the shader source must be declared in both
  // builds.
  if (!kEs) {
    Status s = state->compositeSamples.Build("composite of samples", kSkyVertex, kCompositeSamplesFragment);
    if (!s) return s.GetError();
  }
  glGetIntegerv(GL_MAX_SAMPLES, &state->maxSamples);

  // Records the vertex layout before the buffer has any storage. That works because the vertex
  // array remembers the buffer's name, which stays the same when StreamBuffer::Upload reallocates.
  // Attribute locations follow the order of the list, starting at 0.
  auto makeStream = [](StreamBuffer& b, std::initializer_list<std::pair<int, std::size_t>> attributes, GLsizei stride) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    GLuint index = 0;
    for (const auto& [size, offset] : attributes) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
      ++index;
    }
  };
  glGenBuffers(1, &state->quadIndices);
  makeStream(state->billboards,
             {{3, offsetof(BillboardGpuVertex, position)},
              {2, offsetof(BillboardGpuVertex, uv)},
              {4, offsetof(BillboardGpuVertex, color)}},
             sizeof(BillboardGpuVertex));
  // Relies on makeStream leaving its vertex array bound: this attaches the shared quad indices to
  // the billboards' array, and the same line below does so for the screen quads. Lines are drawn
  // without indices and get none.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->quadIndices);
  makeStream(state->screenQuads,
             {{2, offsetof(ScreenGpuVertex, position)},
              {2, offsetof(ScreenGpuVertex, uv)},
              {4, offsetof(ScreenGpuVertex, color)}},
             sizeof(ScreenGpuVertex));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->quadIndices);
  makeStream(state->lines, {{3, offsetof(LineGpuVertex, position)}, {4, offsetof(LineGpuVertex, color)}},
             sizeof(LineGpuVertex));
  glBindVertexArray(0);
  glGenVertexArrays(1, &state->emptyVao);

  glGenTextures(1, &state->shadowDepth);
  glBindTexture(GL_TEXTURE_2D, state->shadowDepth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // No compare mode is set, so shaders read raw depths, and OpenGL ES requires nearest filtering
  // for a depth texture read that way.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &state->shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, state->shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, state->shadowDepth, 0);
  // By default a framebuffer draws to and reads from colour attachment 0, which this one lacks;
  // OpenGL 3.3 would report it incomplete. The setting belongs to the bound framebuffer and leaves
  // the others alone.
  const GLenum noColor = GL_NONE;
  glDrawBuffers(1, &noColor);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return Error{"OpenGL", "shadow map", "the depth framebuffer is not complete"};
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // A negative request counts as no multisampling. The upper limit is applied in MakeTargets.
  state->wantedSamples = std::max(msaaSamples, 0);
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    return Error{"OpenGL", "device set-up", fmt::format("GL error 0x{:x}", error)};
  }
  return std::unique_ptr<GlDevice>(new GlDevice(std::move(state)));
}

GlDevice::GlDevice(std::unique_ptr<GlState> state) : _state(std::move(state)) {}

GlDevice::~GlDevice() {
  // The state must go while its context id is still live, or its destructors would skip freeing
  // the GL objects.
  _state.reset();
  // Anything still holding GPU copies after this (cached assets) must not free them.
  LiveContext() = 0;
}

// The count in use, not the one asked for: a request for 8 on a context limited to 4 gives 4, a
// fallback without samples gives 0, and so does a call before the first BeginFrame.
int GlDevice::MsaaSamples() const { return _state->samples; }

std::string GlDevice::RendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name != nullptr ? name : "unknown";
}

DeviceStats GlDevice::Stats() const { return _state->stats; }

void GlDevice::BeginFrame(int width, int height) {
  GlState& s = *_state;
  // Counters restart here, so Stats describes the work done since the latest BeginFrame.
  s.stats = {};
  if (width != s.width || height != s.height || s.sceneFbo == 0) {
    // Half floats with samples, then without; then 8 bits, with samples and without.
    bool made = false;
    for (const GLenum format : {GLenum(GL_RGBA16F), GLenum(GL_RGBA8)}) {
      if (made) break;
      // The second attempt runs only if the first fails, and each MakeTargets call discards what
      // the previous one made, so the targets of the first success are the ones kept.
      made = s.MakeTargets(width, height, s.wantedSamples, format) || s.MakeTargets(width, height, 0, format);
      if (made && format != GL_RGBA16F) LogWarning("OpenGL: no floating-point scene buffer; drawing in 8 bits");
    }
    if (!made) LogError("OpenGL: the scene buffer of {}x{} cannot be made", width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear honours the scissor rectangle, so a test left on by other code would leave part of the
  // back buffer uncleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlDevice::DrawScene(const FrameList& frame) {
  GlState& s = *_state;
  const CameraData& cam = frame.camera;
  const Mat4 viewProjection = cam.projection * cam.view;
  const bool shadows = frame.light.present && frame.light.shadows;
  const Mat4 lightViewProjection = shadows ? s.LightViewProjection(frame) : Mat4(1.0f);
  glFrontFace(GL_CW);  // see Mesh.h: fronts wind clockwise on screen

  // Uniforms keep their values between draws, so uSkinned is written for every item, even when it
  // is 0. A negative skinOffset marks an unskinned item; otherwise the offset is where its run of
  // matrices begins in the frame's shared palette. The count is capped at the size of the shader's
  // array. The program passed in must be the current one.
  auto setSkin = [&](Program& p, const DrawItem& item) {
    p.Set("uSkinned", item.skinOffset >= 0 ? 1 : 0);
    if (item.skinOffset >= 0) {
      const int count = std::min(item.skinCount, kShaderMaxBones);
      glUniformMatrix4fv(p.Loc("uBones[0]"), count, GL_FALSE,
                         glm::value_ptr(frame.skinPalette[static_cast<std::size_t>(item.skinOffset)]));
    }
  };

  // 1. Shadow map.
  if (shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on steep surfaces, so that lit
    // faces do not shadow themselves through rounding.
    glPolygonOffset(1.5f, 2.0f);
    s.shadow.Use();
    s.shadow.Set("uLightViewProjection", lightViewProjection);
    for (const DrawItem& item : frame.opaque) {
      // Casters are tested against the light's volume instead of item.inView, because an object
      // outside the camera's view can still throw a shadow into it. Transparent items are not
      // visited and cast none.
      if (!item.castShadows || !MayBeVisible(item.worldBounds, lightViewProjection)) continue;
      GlMesh& m = s.Upload(*item.mesh);
      s.shadow.Set("uModel", item.model);
      setSkin(s.shadow, item);
      glBindVertexArray(m.vao);
      glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
      // Shadow draws count as draw calls, but their triangles are left out of the statistics.
      ++s.stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // 2. Scene buffer: sky, then opaque meshes.
  glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
  glViewport(0, 0, s.width, s.height);
#if !SALTO_GLES
  // OpenGL ES always draws with the buffer's samples; desktop OpenGL needs it switched on.
  if (s.samples > 0) glEnable(GL_MULTISAMPLE);
#endif
  const Vec4 clear = frame.clearWithSky ? Vec4(Linear3(frame.environment.skyHorizon), 1.0f) : Linear(frame.clearColor);
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  // glClear leaves the depth buffer untouched while depth writes are masked, so the mask is opened
  // first.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Vec3 toSun = -frame.light.direction;
  const Vec3 lightColor = frame.light.present ? Linear3(frame.light.color) * frame.light.intensity : Vec3(0.0f);
  if (frame.clearWithSky) {
    // With the depth test off nothing is written to depth either, so the sky leaves the cleared
    // depth in place and everything drawn later covers it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    s.sky.Use();
    s.sky.Set("uInverseViewProjection", glm::inverse(viewProjection));
    s.sky.Set("uSkyTop", Linear3(frame.environment.skyTop));
    s.sky.Set("uSkyHorizon", Linear3(frame.environment.skyHorizon));
    s.sky.Set("uSkyBottom", Linear3(frame.environment.skyBottom));
    s.sky.Set("uSunDirection", toSun);
    s.sky.Set("uSunColor", lightColor);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  const EnvironmentData& env = frame.environment;
  // Fog has no switch of its own in the uniforms; turning it off is expressed as a range of 0 to
  // 0.
  const Vec2 fogRange = env.fog ? Vec2(env.fogStart, env.fogEnd) : Vec2(0.0f);
  s.mesh.Use();
  s.mesh.Set("uViewProjection", viewProjection);
  s.mesh.Set("uLightViewProjection", lightViewProjection);
  s.mesh.Set("uLightDirection", frame.light.direction);
  s.mesh.Set("uLightColor", lightColor);
  s.mesh.Set("uShadowStrength", frame.light.shadowStrength);
  s.mesh.Set("uShadowTexel", Vec2(1.0f / kShadowSize));
  s.mesh.Set("uAmbientSky", Linear3(env.ambientSky) * env.ambientIntensity);
  s.mesh.Set("uAmbientGround", Linear3(env.ambientGround) * env.ambientIntensity);
  s.mesh.Set("uCameraPosition", cam.position);
  s.mesh.Set("uFogColor", Linear3(env.fogColor));
  s.mesh.Set("uFogRange", fogRange);
  s.mesh.Set("uMainTex", 0);
  s.mesh.Set("uShadowMap", 1);
  // The shadow map stays on unit 1 for the whole mesh pass, since material textures go to unit 0.
  // In frames without shadows it is still bound, but uShadows is 0 for each item.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.shadowDepth);

  // Shared by the opaque and transparent loops. It expects s.mesh to be current and sets culling
  // for each item, while blending and depth state are left to the caller.
  auto drawMesh = [&](const DrawItem& item) {
    const Material& mat = *item.material;
    GlMesh& m = s.Upload(*item.mesh);
    s.mesh.Set("uModel", item.model);
    setSkin(s.mesh, item);
    s.mesh.Set("uColor", Linear(mat.GetMainColor()));
    s.mesh.Set("uEmission", Linear3(mat.GetColor("_EmissionColor")));
    s.mesh.Set("uGloss", mat.GetFloat("_Glossiness"));
    s.mesh.Set("uUnlit", mat.Shading() == ShadingModel::Unlit ? 1 : 0);
    s.mesh.Set("uShadows", shadows && item.receiveShadows ? 1 : 0);
    s.BindTexture(0, mat.GetMainTexture().get());
    if (mat.IsDoubleSided()) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    }
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    ++s.stats.drawCalls;
    s.stats.triangles += m.indexCount / 3;
  };

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  for (const DrawItem& item : frame.opaque) {
    if (item.inView) drawMesh(item);
  }

  // 3. Transparent meshes, then billboards, far to near, without writing depth.
  glEnable(GL_BLEND);
  // Transparent surfaces are still tested against the opaque depth, but leave no depth of their
  // own, so one does not cut away another drawn after it.
  glDepthMask(GL_FALSE);
  auto setBlend = [](BlendMode blend) {
    if (blend == BlendMode::Additive) {
      glBlendFunc(GL_ONE, GL_ONE);
    } else {
      // Alpha has its own factors so that an opaque target stays opaque: source 0.25 over 1 gives
      // 0.25 + 0.75 = 1, where the colour factors would give 0.0625 + 0.75 = 0.8125.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
  };
  // Nothing is sorted here; the order of the lists is the order of blending, so the frame must
  // arrive already sorted.
  for (const DrawItem& item : frame.transparent) {
    if (!item.inView) continue;
    s.mesh.Use();
    setBlend(item.material->Blend());
    drawMesh(item);
  }
  if (!frame.billboards.empty()) {
    glDisable(GL_CULL_FACE);
    s.billboard.Use();
    s.billboard.Set("uViewProjection", viewProjection);
    s.billboard.Set("uCameraPosition", cam.position);
    s.billboard.Set("uFogColor", Linear3(env.fogColor));
    s.billboard.Set("uFogRange", fogRange);
    s.billboard.Set("uMainTex", 0);
    std::vector<BillboardGpuVertex> vertices;
    for (const BillboardBatch& batch : frame.billboards) {
      if (batch.vertices.empty()) continue;
      vertices.clear();
      for (const BillboardVertex& v : batch.vertices) vertices.push_back({v.position, v.uv, Linear(v.color)});
      // Four vertices make a quad, and a remainder is not drawn: 10 vertices give 2 quads and 12
      // indices.
      const std::size_t quads = vertices.size() / 4;
      glBindVertexArray(s.billboards.vao);
      s.EnsureQuadIndices(quads);
      s.billboards.Upload(vertices.data(), static_cast<GLsizeiptr>(vertices.size() * sizeof(BillboardGpuVertex)));
      const Material& mat = *batch.material;
      setBlend(mat.Blend() == BlendMode::Opaque ? BlendMode::Alpha : mat.Blend());
      s.billboard.Set("uAdditive", mat.Blend() == BlendMode::Additive ? 1 : 0);
      s.billboard.Set("uColor", Linear(mat.GetMainColor()));
      // The batch's own texture wins over the material's; if both are null, BindTexture falls back
      // to white.
      s.BindTexture(0, batch.texture != nullptr ? batch.texture : mat.GetMainTexture().get());
      if (batch.depthTest) {
        glEnable(GL_DEPTH_TEST);
      } else {
        glDisable(GL_DEPTH_TEST);
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
      ++s.stats.drawCalls;
      s.stats.triangles += static_cast<int>(quads * 2);
    }
  }

  // 4. Debug lines on top of everything.
  if (!frame.lines.empty()) {
    std::vector<LineGpuVertex> vertices;
    vertices.reserve(frame.lines.size() * 2);
    for (const DebugLine& l : frame.lines) {
      vertices.push_back({l.a, Linear(l.color)});
      vertices.push_back({l.b, Linear(l.color)});
    }
    glDisable(GL_DEPTH_TEST);
    // Blending is still enabled from the transparent pass, but its last batch may have been
    // additive, so the factors are set again. The Upload below also binds the vertex array that
    // the draw uses.
    setBlend(BlendMode::Alpha);
    s.line.Use();
    s.line.Set("uViewProjection", viewProjection);
    s.lines.Upload(vertices.data(), static_cast<GLsizeiptr>(vertices.size() * sizeof(LineGpuVertex)));
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size()));
    ++s.stats.drawCalls;
  }
  // Needed by the next frame as well: BeginFrame and the shadow pass clear depth before anything
  // reopens the mask.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // 5. Resolve the samples and write the picture as sRGB into the back buffer.
#if !SALTO_GLES
  if (s.sceneSamples != 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, s.width, s.height);
    s.compositeSamples.Use();
    s.compositeSamples.Set("uScene", 0);
    s.compositeSamples.Set("uSamples", s.samples);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, s.sceneSamples);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    return;
  }
#endif
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
  // Averages the samples into the resolve texture; with 0 samples it is a plain copy. A
  // multisampled source requires equal rectangles, so this step cannot scale.
  glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, s.width, s.height);
  s.composite.Use();
  s.composite.Set("uScene", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.resolveColor);
  glBindVertexArray(s.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void GlDevice::DrawScreenQuads(std::span<const ScreenQuad> quads, int screenWidth, int screenHeight) {
  GlState& s = *_state;
  if (quads.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, s.width, s.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Quads are blended straight over the composited picture, in the order given. Their colours are
  // passed without Linear because the back buffer already holds sRGB values.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  s.screen.Use();
  s.screen.Set("uScreenSize", Vec2(static_cast<float>(screenWidth), static_cast<float>(screenHeight)));
  s.screen.Set("uTexture", 0);
  glBindVertexArray(s.screenQuads.vao);
  s.EnsureQuadIndices(quads.size());
  std::vector<ScreenGpuVertex> vertices;
  vertices.reserve(quads.size() * 4);
  for (const ScreenQuad& q : quads) {
    const Vec4 c(q.color.r, q.color.g, q.color.b, q.color.a);
    // The corners go round from min through (max.x, min.y) to max and (min.x, max.y), so the
    // indices 0 1 2, 0 2 3 split the quad along the diagonal from min to max.
    vertices.push_back({q.min, q.uvMin, c});
    vertices.push_back({{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, c});
    vertices.push_back({q.max, q.uvMax, c});
    vertices.push_back({{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, c});
  }
  s.screenQuads.Upload(vertices.data(), static_cast<GLsizeiptr>(vertices.size() * sizeof(ScreenGpuVertex)));
  // One draw per run of quads that share a texture.
  std::size_t start = 0;
  while (start < quads.size()) {
    // Only neighbours are merged, which preserves the drawing order where quads overlap: textures
    // A A B A take three draws, not two.
    std::size_t end = start + 1;
    while (end < quads.size() && quads[end].texture == quads[start].texture) ++end;
    const Texture* t = quads[start].texture;
    // GL decodes an sRGB texture to linear while sampling it, whereas this pass works in the back
    // buffer's sRGB values, so the shader has to know which kind it reads.
    s.screen.Set("uTextureIsSrgb", t != nullptr && t->IsSrgb() ? 1 : 0);
    s.BindTexture(0, t);
    glBindVertexArray(s.screenQuads.vao);
    // The offset is in bytes into the index buffer: a run starting at quad 2 skips 12 indices, or
    // 48 bytes.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(start * 6 * sizeof(std::uint32_t)));
    ++s.stats.drawCalls;
    start = end;
  }
  s.stats.screenQuads += static_cast<int>(quads.size());
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// Call this after drawing and before the buffers are swapped, because the contents of the back
// buffer are undefined after a swap.
Result<Image> GlDevice::ReadPixels() {
  GlState& s = *_state;
  if (s.width <= 0 || s.height <= 0) return Error{"OpenGL", "", "no frame has been drawn"};
  Image image;
  image.width = s.width;
  image.height = s.height;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    return Error{"OpenGL", "reading the frame", fmt::format("GL error 0x{:x}", error)};
  }
  // GL rows run from the bottom; image rows from the top.
  image.pixels.resize(raw.size());
  const std::size_t row = static_cast<std::size_t>(s.width) * 4;
  for (int y = 0; y < s.height; ++y) {
    // With a height of 3, image row 0 is copied from GL row 2, row 1 from row 1 and row 2 from row
    // 0.
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(s.height - 1 - y) * row), row,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  }
  // Alpha left in the back buffer by blending says nothing about the picture, so every fourth byte
  // is set to fully opaque.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

}  // namespace salto::gl
