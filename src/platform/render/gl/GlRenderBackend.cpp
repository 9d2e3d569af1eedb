/*
 * Draws each frame with OpenGL into an offscreen framebuffer, then copies it to the window or
 * leaves it to be read back. BeginFrame frees dead GL objects and sizes the frame, DrawCamera runs
 * the passes of one camera, DrawUi adds the interface and EndFrame resolves and presents. GPU
 * copies hang off meshes, textures and targets through their Gpu pointer and are made or refreshed
 * when a draw needs them; their destructors only queue names in a shared bin. The passes share GL
 * state, so many of them rely on what the one before left set.
 */
#include "platform/render/gl/GlRenderBackend.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/scene/GameObject.h"

namespace tv {

namespace {

// Names of GL objects whose CPU owners died; freed at the next frame, on the render thread.
struct Garbage {
  // The backend holds the bin by shared_ptr and the resources hold it weakly, so the bin also
  // serves as an identity: a resource belongs to this backend only when its Bin locks to the same
  // object.
  std::vector<GLuint> Textures, Buffers, Vaos, Fbos, Rbos;
};

// The destructor makes no GL call, because the owning mesh can die at a moment when no context is
// current. It hands the names to the bin, or drops them when the backend is already gone.
struct GlMesh : GpuResource {
  std::weak_ptr<Garbage> Bin;
  GLuint Vao = 0, Vbo = 0, Ibo = 0;
  uint32_t IndexCount = 0;  // as uploaded; draws never read past it
  ~GlMesh() override {
    if (auto g = Bin.lock()) {
      g->Vaos.push_back(Vao);
      g->Buffers.push_back(Vbo);
      g->Buffers.push_back(Ibo);
    }
  }
};

struct GlTexture : GpuResource {
  std::weak_ptr<Garbage> Bin;
  GLuint Tex = 0;
  bool Broken = false;  // the pixels did not match the size: drawn white until fixed
  int Filtering = -1;   // the quality's filtering last set on it
  ~GlTexture() override {
    if (auto g = Bin.lock()) g->Textures.push_back(Tex);
  }
};

// Width and Height are those at creation; TargetFor compares them with the render texture to
// notice a Resize.
struct GlTarget : GpuResource {
  std::weak_ptr<Garbage> Bin;
  GLuint Fbo = 0, Color = 0, Depth = 0;
  int Width = 0, Height = 0;
  ~GlTarget() override {
    if (auto g = Bin.lock()) {
      g->Fbos.push_back(Fbo);
      g->Textures.push_back(Color);
      g->Rbos.push_back(Depth);
    }
  }
};

// One framebuffer and one depth buffer serve all the faces; CubeFor attaches the face wanted
// before it is drawn or read.
struct GlCube : GpuResource {
  std::weak_ptr<Garbage> Bin;
  GLuint Fbo = 0, Tex = 0, Depth = 0;
  int Size = 0;
  ~GlCube() override {
    if (auto g = Bin.lock()) {
      g->Fbos.push_back(Fbo);
      g->Textures.push_back(Tex);
      g->Rbos.push_back(Depth);
    }
  }
};

// 40 bytes with no padding: position at 0, normal at 12, uv at 24, colour at 32, node at 36.
// CreateGlMesh has these offsets as literals, so both must change together.
struct MeshVertex {
  float P[3];
  float N[3];
  float Uv[2];
  uint8_t C[4];
  uint8_t Node[4];  // [0]: the vertex's node (PartsRenderer)
};

// One copy of an instanced mesh: its placement's columns and its tint.
struct InstanceVertex {
  // The sixteen floats take 64 bytes, which puts the tint at offset 64, as the attribute set-up in
  // CreateGlMesh expects.
  float Placement[16];
  uint8_t Tint[4];
};

// 24 bytes: position at 0, uv at 12, packed colour at 20. Four in a row make a quad, in the corner
// order that EnsureQuadIndices assumes.
struct SpriteVertex {
  float P[3];
  float Uv[2];
  uint32_t Rgba;
};

// Returns 0 on failure after logging the driver's message; GL never uses 0 as the name of a
// shader, so callers can test for it.
GLuint Compile(GLenum type, const char* src, const char* name) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("GL shader ") + name + " failed: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A shader's source with variant defines right after its #version line.
std::string WithDefines(const char* source, const char* defines) {
  // GLSL wants #version before anything but comments and blank space, so the defines cannot simply
  // be put in front. "#version 330\nvoid..." becomes "#version 330\n#define NODES\nvoid...".
  std::string s = source;
  const size_t line = s.find('\n');
  s.insert(line == std::string::npos ? s.size() : line + 1, defines);
  return s;
}

GLuint Link(const char* vs, const char* fs, const char* name) {
  // Both stages are compiled before either is checked, so one run logs the errors of both.
  GLuint v = Compile(GL_VERTEX_SHADER, vs, name), f = Compile(GL_FRAGMENT_SHADER, fs, name);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // This only marks the shaders: GL keeps them while they are attached and frees them together
  // with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("GL program ") + name + " failed to link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Column-major copy for glUniformMatrix4fv.
void ToGl(const Matrix4x4& m, float out[16]) {
  // The matrix is indexed [row][column], while GL wants whole columns one after another: m[0][3]
  // lands in out[12], and m[1][0] in out[1].
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c * 4 + r] = m.m[r][c];
}
void ToGl3(const float m[3][3], float out[9]) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = m[r][c];
}

// Inverse transpose of the upper 3x3 (normals under non-uniform scale).
void NormalMatrix(const Matrix4x4& m, float out[3][3]) {
  // For a model scaled by (2, 1, 1) the determinant is 2, so the result is the diagonal (0.5, 1,
  // 1): normals shrink along the stretched axis and stay perpendicular to the surface.
  float a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = m.m[r][c];
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  // A model flattened along an axis has determinant 0; the tiny substitute keeps the division
  // finite.
  if (std::fabs(det) < 1e-12f) det = 1e-12f;
  float inv = 1.0f / det;
  // Cofactor matrix / det = inverse transpose.
  out[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
  out[0][1] = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]) * inv;
  out[0][2] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
  out[1][0] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]) * inv;
  out[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  out[1][2] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]) * inv;
  out[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  out[2][1] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]) * inv;
  out[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
}

// Image rows run top-down; GL textures bottom-up. Every upload flips, so mesh uvs have v up and
// the UI shader turns its top-down v around.
void UploadImage(GLuint tex, const Image& img, bool mipmaps, bool repeat, bool point) {
  // The caller must have checked that Pixels holds Width * Height * 4 bytes, since the copy below
  // trusts it. In an image 4 rows high, row 0 goes to row 3 and row 3 to row 0.
  std::vector<uint8_t> flipped(img.Pixels.size());
  size_t row = static_cast<size_t>(img.Width) * 4;
  for (int y = 0; y < img.Height; ++y)
    std::memcpy(&flipped[static_cast<size_t>(img.Height - 1 - y) * row], &img.Pixels[static_cast<size_t>(y) * row],
                row);
  // The texture stays bound to whichever unit is active, so callers bind what they draw with
  // afterwards.
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.Width, img.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  // GL's default minifying filter needs mipmaps, and a texture without them would count as
  // incomplete. The filter is therefore always set, and it uses mip levels only when they were
  // generated.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  point ? GL_NEAREST : (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
}

}  // namespace

// Everything that touches GL objects lives here, which keeps GL types out of the public class.
// Members named by 0 are not created yet, and GL's delete calls ignore 0, so clean-up also works
// after a failed start.
struct GlRenderBackend::Impl {
  GlRenderBackend* Owner = nullptr;  // its upload budget and frame statistics
  std::shared_ptr<GlContext> Ctx;
  std::shared_ptr<Garbage> Bin = std::make_shared<Garbage>();

  GLuint SkyProg = 0, SpriteProg = 0, UiProg = 0, PostProg = 0, ShadowProg = 0;
  // The mesh program in variants, so a plain mesh pays for no feature it does not use: plain,
  // receiving the sun's shadow, a caster's (nodes, gloss, glass), instanced copies.
  enum MeshVariant { Plain = 0, Shadowed, Shiny, Copies, MeshVariantCount };
  GLuint MeshProgs[MeshVariantCount] = {};
  // The variant last bound through UseMesh, or -1 for unknown. After binding any other program it
  // must go back to -1 before meshes draw, or UseMesh returns early and the uniforms go to the
  // wrong program.
  int MeshCurrent = -1;
  // The sun's shadow map, remade when the quality asks for another size.
  GLuint ShadowFbo = 0, ShadowTex = 0;
  // The size in use; -1 after a failed set-up, which matches no requested size and so keeps
  // Shadowing off.
  int ShadowTexSize = 0;
  bool Shadowing = false;  // this camera's meshes receive the shadow map
  GLuint White = 0;
  GLuint SpriteVao = 0, SpriteVbo = 0, SpriteIbo = 0;
  GLuint UiVao = 0, UiVbo = 0, UiIbo = 0;
  // Has no attributes; the image-effect draw uses it because a core context refuses to draw with
  // no vertex array bound.
  GLuint EmptyVao = 0;
  GLuint InstanceVbo = 0;  // every mesh's VAO reads its copies here
  std::vector<InstanceVertex> InstanceVerts;
  size_t QuadIndexCapacity = 0;  // quads the sprite index buffer covers

  // The frame: drawn into DrawFbo (multisampled when Samples > 0), resolved into ResolveFbo.
  int FrameW = 0, FrameH = 0, Samples = -1;
  GLuint MsFbo = 0, MsColor = 0, MsDepth = 0;
  GLuint ResolveFbo = 0, ResolveColor = 0, ResolveDepth = 0;
  // An alias of ResolveFbo or MsFbo, never a framebuffer of its own, so DestroyFrame resets it
  // without deleting it.
  GLuint DrawFbo = 0;
  int MaxSamples = 0;
  float MaxAnisotropy = -1;  // asked for once; 0 when the driver has none
  // Cleared whenever the frame is remade and set by EndFrame, so ReadFrame never returns a buffer
  // that no frame has filled.
  bool HasFrame = false;

  // Image-effect scratch copy of one camera's viewport.
  GLuint FxFbo = 0, FxColor = 0;
  int FxW = 0, FxH = 0;

  struct UiTex {
    GLuint Tex = 0;
    uint64_t Version = 0;
    int W = 0, H = 0;
    int64_t LastUsed = 0;
  };
  // Keyed by the image's address; UiTexture uploads again when version, width or height differ,
  // and Collect drops entries that go unused.
  std::unordered_map<const Image*, UiTex> UiTextures;
  // Goes up by one in each BeginFrame and serves as the clock for dropping UI textures.
  int64_t FrameNo = 0;

  // Scratch storage shared by particles, trails and flares. Each clears it first, so its contents
  // last only until the next of these draws.
  std::vector<SpriteVertex> SpriteVerts;
  std::vector<uint32_t> RibbonIdx;

  // Uniform locations; M is the current mesh variant's.
  // -1 is GL's "no such uniform": setting it is a no-op.
  struct MeshUniforms {
    GLint Model = -1, ViewProj = -1, NormalMat = -1, Mode = -1, MainTex = -1, MainST = -1, Color = -1, Lighting = -1,
          ReflTex = -1, ReflST = -1, ReflAmount = -1, OverlayTex = -1, OverlayST = -1, HasOverlay = -1, SunDir = -1,
          SunColor = -1, Ambient = -1, CamPos = -1, FogMode = -1, FogColor = -1, FogParams = -1, TwoSided = -1,
          NodeCount = -1, Nodes = -1, Gloss = -1, Glass = -1, ShadowMat = -1, ShadowTex = -1;
  };
  MeshUniforms MeshU[MeshVariantCount]{};
  MeshUniforms M{};
  // Binds a variant and copies its locations into M, so that later glUniform calls through M reach
  // the right program. Uniform values are kept by each program, so switching back and forth does
  // not lose the per-camera values.
  void UseMesh(int variant) {
    if (variant == MeshCurrent) return;
    MeshCurrent = variant;
    glUseProgram(MeshProgs[variant]);
    M = MeshU[variant];
  }
  struct ShadowUniforms {
    GLint Model = -1, ViewProj = -1, NodeCount = -1, Nodes = -1;
  } D{};
  struct SkyUniforms {
    GLint ModelRot = -1, ViewRot = -1, Proj = -1, MainTex = -1, NextTex = -1, MainST = -1, NextST = -1, Blending = -1,
          Lighting = -1, Color = -1;
  } S{};
  struct SpriteUniforms {
    GLint ViewProj = -1, Shape = -1, Tex = -1;
  } P{};
  struct UiUniforms {
    GLint Screen = -1, Tex = -1;
  } U{};
  struct PostUniforms {
    GLint Tex = -1, Grayscale = -1, Noise = -1, Intensity = -1, Time = -1, Size = -1;
  } F{};

  bool Init();
  bool LinkPrograms();
  void FindUniforms();
  void CreateWhiteTexture();
  void CreateVertexArrays();
  void Collect();
  void EnsureFrame(int w, int h);
  void DestroyFrame();
  GLuint TextureFor(const Texture* t);
  void ApplyFiltering(GlTexture& gt);
  GlTarget* TargetFor(const RenderTexture& rt);
  // Binds the cube's framebuffer with one face attached.
  GlCube* CubeFor(const Cubemap& cube, int face);
  GLuint UiTexture(const Image& img);
  void EnsureQuadIndices(size_t quads);
  void DrawSprites(const std::vector<SpriteVertex>& verts, size_t quads, int shape, GLuint tex, FrameStats& st);

  // One camera's passes (DrawCamera).
  GLuint BeginCamera(const CameraView& v);
  void SetMeshUniforms(const CameraView& v, const float viewProj[16]);
  GlMesh* MeshReady(const Mesh& m);
  GlMesh* CreateGlMesh(const Mesh& m);
  void UploadMesh(GlMesh& gm, const Mesh& m);
  void DrawSubMesh(const GlMesh& gm, const DrawItem& d);
  void DrawMesh(const DrawItem& d);
  void SetNodes(const std::vector<Matrix4x4>* nodes, GLint count, GLint matrices);
  void DrawInstanced(const CameraView& v, const InstancedDraw& d);
  bool EnsureShadowMap(int size);
  void DrawShadowMap(const CameraView& v);
  void DrawSky(const CameraView& v, const float proj[16]);
  void DrawSkyDome(const DrawItem& d);
  void DrawTransparent(const CameraView& v);
  void DrawParticles(const CameraView& v, const ParticleSystem& ps);
  void DrawTrail(const CameraView& v, const TrailRenderer& trail);
  void DrawFlares(const CameraView& v);
  void ApplyImageEffects(const CameraView& v, GLuint fbo);
  FrameStats& Stats() { return Owner->stats_; }
};

// The order matters: uniform locations exist only once the programs are linked. A false return
// makes Create give up the backend.
bool GlRenderBackend::Impl::Init() {
  if (!LinkPrograms()) return false;
  FindUniforms();
  CreateWhiteTexture();
  CreateVertexArrays();
  glGetIntegerv(GL_MAX_SAMPLES, &MaxSamples);
  // The game's triangles wind clockwise seen from the front; the view matrix's z flip keeps
  // that on screen, so clockwise is front.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  // GL keeps an error flag until it is read, so this one check catches a failure in any of the
  // set-up calls above.
  const GLenum error = glGetError();
  TV_ERR_FAIL_COND_V_MSG(error != GL_NO_ERROR, false, "GL renderer: set-up left GL error " + std::to_string(error));
  return true;
}

// Link already logged which shader failed and why.
bool GlRenderBackend::Impl::LinkPrograms() {
  // Entries follow the order of MeshVariant, since the loop indexes both with the same number.
  static const char* const defines[MeshVariantCount] = {"", "#define SHADOWED\n", "#define NODES\n#define SHINY\n",
                                                        "#define INSTANCED\n"};
  for (int v = 0; v < MeshVariantCount; ++v)
    MeshProgs[v] = Link(WithDefines(glsl::MeshVertex, defines[v]).c_str(),
                        WithDefines(glsl::MeshFragment, defines[v]).c_str(), "mesh");
  SkyProg = Link(glsl::SkyVertex, glsl::SkyFragment, "sky");
  SpriteProg = Link(glsl::SpriteVertex, glsl::SpriteFragment, "sprite");
  UiProg = Link(glsl::UiVertex, glsl::UiFragment, "ui");
  PostProg = Link(glsl::PostVertex, glsl::PostFragment, "post");
  ShadowProg = Link(WithDefines(glsl::MeshVertex, "#define NODES\n").c_str(), glsl::ShadowFragment, "shadow");
  for (GLuint p : MeshProgs)
    if (!p) return false;
  return SkyProg && SpriteProg && UiProg && PostProg && ShadowProg;
}

namespace {

GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

}  // namespace

// Samplers are bound to fixed texture units once; the draws only bind textures to them.
void GlRenderBackend::Impl::FindUniforms() {
  for (int v = 0; v < MeshVariantCount; ++v) {
    const GLuint p = MeshProgs[v];
    MeshU[v] = {.Model = Uniform(p, "uModel"),
                .ViewProj = Uniform(p, "uViewProj"),
                .NormalMat = Uniform(p, "uNormalMat"),
                .Mode = Uniform(p, "uMode"),
                .MainTex = Uniform(p, "uMainTex"),
                .MainST = Uniform(p, "uMainST"),
                .Color = Uniform(p, "uColor"),
                .Lighting = Uniform(p, "uLighting"),
                .ReflTex = Uniform(p, "uReflTex"),
                .ReflST = Uniform(p, "uReflST"),
                .ReflAmount = Uniform(p, "uReflAmount"),
                .OverlayTex = Uniform(p, "uOverlayTex"),
                .OverlayST = Uniform(p, "uOverlayST"),
                .HasOverlay = Uniform(p, "uHasOverlay"),
                .SunDir = Uniform(p, "uSunDir"),
                .SunColor = Uniform(p, "uSunColor"),
                .Ambient = Uniform(p, "uAmbient"),
                .CamPos = Uniform(p, "uCamPos"),
                .FogMode = Uniform(p, "uFogMode"),
                .FogColor = Uniform(p, "uFogColor"),
                .FogParams = Uniform(p, "uFogParams"),
                .TwoSided = Uniform(p, "uTwoSided"),
                .NodeCount = Uniform(p, "uNodeCount"),
                .Nodes = Uniform(p, "uNodes"),
                .Gloss = Uniform(p, "uGloss"),
                .Glass = Uniform(p, "uGlass"),
                .ShadowMat = Uniform(p, "uShadowMat"),
                .ShadowTex = Uniform(p, "uShadowTex")};
    // glUniform1i acts on the program in use, so the variant is bound first. MeshCurrent starts at
    // -1, which makes even variant 0 bind here.
    UseMesh(v);
    glUniform1i(M.MainTex, 0);
    glUniform1i(M.ReflTex, 1);
    glUniform1i(M.OverlayTex, 2);
    glUniform1i(M.ShadowTex, 3);
  }
  // The shadow program reuses the mesh vertex shader with NODES, so casters bend with their nodes
  // just as the visible mesh does.
  D = {.Model = Uniform(ShadowProg, "uModel"),
       .ViewProj = Uniform(ShadowProg, "uViewProj"),
       .NodeCount = Uniform(ShadowProg, "uNodeCount"),
       .Nodes = Uniform(ShadowProg, "uNodes")};
  S = {.ModelRot = Uniform(SkyProg, "uModelRot"),
       .ViewRot = Uniform(SkyProg, "uViewRot"),
       .Proj = Uniform(SkyProg, "uProj"),
       .MainTex = Uniform(SkyProg, "uMainTex"),
       .NextTex = Uniform(SkyProg, "uNextTex"),
       .MainST = Uniform(SkyProg, "uMainST"),
       .NextST = Uniform(SkyProg, "uNextST"),
       .Blending = Uniform(SkyProg, "uBlending"),
       .Lighting = Uniform(SkyProg, "uLighting"),
       .Color = Uniform(SkyProg, "uColor")};
  P = {.ViewProj = Uniform(SpriteProg, "uViewProj"),
       .Shape = Uniform(SpriteProg, "uShape"),
       .Tex = Uniform(SpriteProg, "uTex")};
  U = {.Screen = Uniform(UiProg, "uScreen"), .Tex = Uniform(UiProg, "uTex")};
  F = {.Tex = Uniform(PostProg, "uTex"),
       .Grayscale = Uniform(PostProg, "uGrayscale"),
       .Noise = Uniform(PostProg, "uNoise"),
       .Intensity = Uniform(PostProg, "uIntensity"),
       .Time = Uniform(PostProg, "uTime"),
       .Size = Uniform(PostProg, "uSize")};
  // These programs are bound without UseMesh, so MeshCurrent is out of date from here on;
  // SetMeshUniforms resets it before any mesh is drawn.
  glUseProgram(SkyProg);
  glUniform1i(S.MainTex, 0);
  glUniform1i(S.NextTex, 1);
  glUseProgram(SpriteProg);
  glUniform1i(P.Tex, 0);
  glUseProgram(UiProg);
  glUniform1i(U.Tex, 0);
  glUseProgram(PostProg);
  glUniform1i(F.Tex, 0);
}

// Untextured draws sample this, so every shader can read a texture unconditionally.
void GlRenderBackend::Impl::CreateWhiteTexture() {
  glGenTextures(1, &White);
  Image w(1, 1);
  w.Pixels = {255, 255, 255, 255};
  UploadImage(White, w, false, true, true);
}

namespace {

// One entry of a vertex layout; its place in the list passed to VertexArray becomes its attribute
// index.
struct VertexAttribute {
  GLint Components = 0;
  GLenum Type = GL_FLOAT;
  GLboolean Normalised = GL_FALSE;
  size_t Offset = 0;
};

// Attributes are numbered from 0 in list order. The vertex array remembers the index buffer bound
// here and, for each attribute, the vertex buffer, which is why later code binds only the array
// before uploading indices.
GLuint VertexArray(GLuint vbo, GLuint ibo, GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  GLuint index = 0;
  for (const VertexAttribute& a : attributes) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index++, a.Components, a.Type, a.Normalised, stride, reinterpret_cast<void*>(a.Offset));
  }
  return vao;
}

}  // namespace

void GlRenderBackend::Impl::CreateVertexArrays() {
  glGenBuffers(1, &SpriteVbo);
  glGenBuffers(1, &SpriteIbo);
  SpriteVao = VertexArray(SpriteVbo, SpriteIbo, sizeof(SpriteVertex),
                          {{.Components = 3, .Offset = 0},
                           {.Components = 2, .Offset = 12},
                           {.Components = 4, .Type = GL_UNSIGNED_BYTE, .Normalised = GL_TRUE, .Offset = 20}});
  // Four floats and a packed colour make 20 bytes; a field added to UiVertex would otherwise
  // silently shift the offsets below.
  static_assert(sizeof(UiVertex) == 20, "UI vertex layout");
  glGenBuffers(1, &UiVbo);
  glGenBuffers(1, &UiIbo);
  UiVao = VertexArray(UiVbo, UiIbo, sizeof(UiVertex),
                      {{.Components = 2, .Offset = 0},
                       {.Components = 2, .Offset = 8},
                       {.Components = 4, .Type = GL_UNSIGNED_BYTE, .Normalised = GL_TRUE, .Offset = 16}});
  glGenVertexArrays(1, &EmptyVao);
  // One copy's worth from the start: plain draws read (and ignore) the first.
  glGenBuffers(1, &InstanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
  const InstanceVertex none{};
  glBufferData(GL_ARRAY_BUFFER, sizeof none, &none, GL_STREAM_DRAW);
  glBindVertexArray(0);
}

// Needs a current context, so only BeginFrame and the destructor call it, both after MakeCurrent.
void GlRenderBackend::Impl::Collect() {
  Garbage& g = *Bin;
  if (!g.Textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.Textures.size()), g.Textures.data());
  if (!g.Buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.Buffers.size()), g.Buffers.data());
  if (!g.Vaos.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.Vaos.size()), g.Vaos.data());
  if (!g.Fbos.empty()) glDeleteFramebuffers(static_cast<GLsizei>(g.Fbos.size()), g.Fbos.data());
  if (!g.Rbos.empty()) glDeleteRenderbuffers(static_cast<GLsizei>(g.Rbos.size()), g.Rbos.data());
  // The names are free for reuse from here on. Emptying the bin stops the next call from deleting
  // new objects that were given the same numbers.
  g = Garbage{};
  // UI images not drawn for a while (closed screens, replaced atlases) give their textures back.
  for (auto it = UiTextures.begin(); it != UiTextures.end();) {
    // A texture last drawn in frame 100 stays through frame 400 and is deleted in frame 401.
    if (FrameNo - it->second.LastUsed > 300) {
      glDeleteTextures(1, &it->second.Tex);
      it = UiTextures.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderBackend::Impl::DestroyFrame() {
  GLuint fbos[] = {MsFbo, ResolveFbo};
  GLuint rbos[] = {MsColor, MsDepth, ResolveDepth};
  glDeleteFramebuffers(2, fbos);
  glDeleteRenderbuffers(3, rbos);
  glDeleteTextures(1, &ResolveColor);
  // Zeroing makes a second call harmless and tells EnsureFrame that there is nothing to reuse.
  MsFbo = MsColor = MsDepth = ResolveFbo = ResolveColor = ResolveDepth = DrawFbo = 0;
}

// Makes the frame's buffers, or returns at once when size and sample count still match. Rebuilding
// discards the last picture, so HasFrame is cleared as well.
void GlRenderBackend::Impl::EnsureFrame(int w, int h) {
  int samples = std::min(QualitySettings::Current().AntiAliasing, MaxSamples);
  // A setting of 8 on a driver limited to 4 gives 4 samples; settings of 0 or 1 both mean no
  // multisampling.
  if (samples < 2) samples = 0;
  if (w == FrameW && h == FrameH && samples == Samples && ResolveFbo) return;
  DestroyFrame();
  FrameW = w;
  FrameH = h;
  Samples = samples;
  HasFrame = false;
  glGenFramebuffers(1, &ResolveFbo);
  glGenTextures(1, &ResolveColor);
  glGenRenderbuffers(1, &ResolveDepth);
  glBindTexture(GL_TEXTURE_2D, ResolveColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, ResolveDepth);
  // The resolve framebuffer has its own depth buffer because the scene is drawn straight into it
  // when multisampling is off.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, ResolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ResolveColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ResolveDepth);
  DrawFbo = ResolveFbo;
  if (samples > 0) {
    glGenFramebuffers(1, &MsFbo);
    glGenRenderbuffers(1, &MsColor);
    glGenRenderbuffers(1, &MsDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, MsColor);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, MsDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, MsFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, MsColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, MsDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      DrawFbo = MsFbo;
    } else {
      Log::Warning("Multisampled frame unavailable; drawing without anti-aliasing");
      Samples = 0;
    }
  }
}

// The quality's mipmap filtering and anisotropy, set again only when the level changes.
void GlRenderBackend::Impl::ApplyFiltering(GlTexture& gt) {
  const QualitySettings::Preset& q = QualitySettings::Current();
  // Packs both settings into one number to compare: trilinear in bit 0, anisotropy above it.
  // Trilinear with 8x gives 1 | 16 = 17, and without trilinear it is 16. It is never -1, the value
  // that marks a texture as not set yet.
  const int key = (q.Trilinear ? 1 : 0) | (q.Anisotropy << 1);
  if (gt.Filtering == key) return;
  if (MaxAnisotropy < 0) {
    MaxAnisotropy = 0;
    glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY */, &MaxAnisotropy);
    // A driver without the extension answers with an error. Reading it here also clears it, so it
    // does not show up as an error of the frame in EndFrame.
    if (glGetError() != GL_NO_ERROR) MaxAnisotropy = 0;
    // A software rasterizer pays for every extra sample on the CPU (8x made frames 8 times
    // slower on llvmpipe); a GPU hardly notices them.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "";
    if (MaxAnisotropy > 0 && (name.find("llvmpipe") != std::string::npos ||
                              name.find("softpipe") != std::string::npos || name.find("swrast") != std::string::npos)) {
      Log::Info("Anisotropic filtering stays off on the software rasterizer " + name);
      MaxAnisotropy = 0;
    }
  }
  glBindTexture(GL_TEXTURE_2D, gt.Tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  q.Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  // A maximum of 0 means the parameter is not supported and must be left alone. The test also
  // keeps the clamp valid, since std::clamp needs its lower bound to be no greater than its upper
  // one.
  if (MaxAnisotropy >= 1)
    glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */,
                    std::clamp(static_cast<float>(q.Anisotropy), 1.0f, MaxAnisotropy));
  gt.Filtering = key;
}

// Finds or makes the GL texture for whatever a material or the UI samples. It always returns
// something that can be bound: null, an unknown kind, a target not drawn yet or a broken image all
// give White. An upload binds on the active unit, so callers pick the unit first and pass the
// result to glBindTexture.
GLuint GlRenderBackend::Impl::TextureFor(const Texture* t) {
  if (!t) return White;
  if (auto* rt = dynamic_cast<const RenderTexture*>(t)) {
    // Only looks the target up. Targets are made by TargetFor when a camera renders into them;
    // until then, samples read white.
    auto* target = dynamic_cast<GlTarget*>(rt->Gpu.get());
    return target && target->Bin.lock() == Bin ? target->Color : White;
  }
  auto* t2 = dynamic_cast<const Texture2D*>(t);
  if (!t2) return White;
  auto* gt = dynamic_cast<GlTexture*>(t2->Gpu.get());
  // A resource made by another backend carries names from that backend's context, so it is
  // replaced instead of used.
  if (!gt || gt->Bin.lock() != Bin) {
    auto fresh = std::make_unique<GlTexture>();
    fresh->Bin = Bin;
    glGenTextures(1, &fresh->Tex);
    gt = fresh.get();
    // Assigning destroys any earlier resource, whose destructor queues its names in its own bin if
    // that still exists.
    t2->Gpu = std::move(fresh);
    gt->UploadedVersion = t2->GetImage().Version + 1;  // force the upload below
  }
  if (gt->UploadedVersion != t2->GetImage().Version) {
    const Image& img = t2->GetImage();
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != static_cast<size_t>(img.Width) * img.Height * 4) {
      Log::Error("Texture \"" + t2->Name + "\" has a pixel buffer that does not match its size; drawn white");
      // Recording the bad version logs the error once rather than on every draw; Broken keeps the
      // texture white until the image's version changes.
      gt->UploadedVersion = img.Version;
      gt->Broken = true;
      return White;
    }
    gt->Broken = false;
    // The wrap mode is read only here, so changing it on a texture already uploaded shows after
    // the next Apply.
    UploadImage(gt->Tex, t2->GetImage(), true, t2->Wrap == Texture::WrapMode::Repeat,
                t2->Filter == Texture::FilterMode::Point);
    gt->UploadedVersion = t2->GetImage().Version;
    // UploadImage has just set the filters itself, so the quality's choice must be applied again
    // below.
    gt->Filtering = -1;
  }
  // Point textures are left out because ApplyFiltering would replace their nearest-pixel
  // minification with a smooth one.
  if (t2->Filter != Texture::FilterMode::Point && !gt->Broken) ApplyFiltering(*gt);
  return gt->Broken ? White : gt->Tex;
}

// Returns the render texture's framebuffer, making a new one when there is none, it belongs to
// another backend, or the size has changed. This is where a Resize takes effect, and the old
// picture is lost with it.
GlTarget* GlRenderBackend::Impl::TargetFor(const RenderTexture& rt) {
  auto* t = dynamic_cast<GlTarget*>(rt.Gpu.get());
  if (t && t->Bin.lock() == Bin && t->Width == rt.Width() && t->Height == rt.Height()) return t;
  auto fresh = std::make_unique<GlTarget>();
  fresh->Bin = Bin;
  fresh->Width = rt.Width();
  fresh->Height = rt.Height();
  glGenFramebuffers(1, &fresh->Fbo);
  glGenTextures(1, &fresh->Color);
  glGenRenderbuffers(1, &fresh->Depth);
  glBindTexture(GL_TEXTURE_2D, fresh->Color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fresh->Width, fresh->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, fresh->Depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, fresh->Width, fresh->Height);
  glBindFramebuffer(GL_FRAMEBUFFER, fresh->Fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fresh->Color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fresh->Depth);
  t = fresh.get();
  // The old target is destroyed here and its names wait in the bin until the next BeginFrame, so
  // draws already issued with them are not disturbed.
  rt.Gpu = std::move(fresh);
  return t;
}

GlCube* GlRenderBackend::Impl::CubeFor(const Cubemap& cube, int face) {
  auto* c = dynamic_cast<GlCube*>(cube.Gpu.get());
  if (!c || c->Bin.lock() != Bin || c->Size != cube.Size()) {
    auto fresh = std::make_unique<GlCube>();
    fresh->Bin = Bin;
    fresh->Size = cube.Size();
    glGenFramebuffers(1, &fresh->Fbo);
    glGenTextures(1, &fresh->Tex);
    glGenRenderbuffers(1, &fresh->Depth);
    glBindTexture(GL_TEXTURE_CUBE_MAP, fresh->Tex);
    // GL numbers the six face targets consecutively from POSITIVE_X, so face f is a plain offset,
    // here and in the attachment below.
    for (int f = 0; f < Cubemap::FaceCount; ++f)
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, fresh->Size, fresh->Size, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, fresh->Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, fresh->Size, fresh->Size);
    glBindFramebuffer(GL_FRAMEBUFFER, fresh->Fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fresh->Depth);
    c = fresh.get();
    cube.Gpu = std::move(fresh);
  }
  // This runs even when nothing was remade, because the framebuffer may still have the face of the
  // previous call attached.
  glBindFramebuffer(GL_FRAMEBUFFER, c->Fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(face, 0, 5),
                         c->Tex, 0);
  return c;
}

GLuint GlRenderBackend::Impl::UiTexture(const Image& img) {
  // The lookup inserts an empty entry for a new image; Tex is 0 until the block below creates the
  // name.
  UiTex& t = UiTextures[&img];
  t.LastUsed = FrameNo;
  if (!t.Tex) {
    glGenTextures(1, &t.Tex);
    // Any version other than the image's own forces the first upload.
    t.Version = img.Version + 1;
  }
  if (t.Version != img.Version || t.W != img.Width || t.H != img.Height) {
    // Nothing is recorded for a mismatched image, so it is checked again on its next draw.
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != static_cast<size_t>(img.Width) * img.Height * 4)
      return White;
    // No mipmaps, edges clamped, smooth filtering: without repeat, pixels from the opposite edge
    // do not bleed into the border.
    UploadImage(t.Tex, img, false, false, false);
    t.Version = img.Version;
    t.W = img.Width;
    t.H = img.Height;
  }
  return t.Tex;
}

// Quad indices follow a fixed pattern, so one static buffer serves every sprite draw and only ever
// grows. The capacity starts at 1024 and doubles: a first request for 3000 quads makes room for
// 4096.
void GlRenderBackend::Impl::EnsureQuadIndices(size_t quads) {
  if (quads <= QuadIndexCapacity) return;
  size_t cap = std::max<size_t>(1024, QuadIndexCapacity * 2);
  while (cap < quads) cap *= 2;
  std::vector<uint32_t> idx(cap * 6);
  for (size_t q = 0; q < cap; ++q) {
    // Quad 1 starts at vertex 4 and gets the triangles 4, 6, 5 and 5, 6, 7.
    uint32_t b = static_cast<uint32_t>(q * 4);
    // Corners 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right: clockwise on screen.
    uint32_t tri[6] = {b, b + 2, b + 1, b + 1, b + 2, b + 3};
    std::memcpy(&idx[q * 6], tri, sizeof tri);
  }
  // Binding the vertex array also selects its index buffer, SpriteIbo, as the target of the
  // upload.
  glBindVertexArray(SpriteVao);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  QuadIndexCapacity = cap;
}

// Draws quads of four vertices each. The caller has already bound the sprite program, set its
// view-projection matrix and chosen the blending.
void GlRenderBackend::Impl::DrawSprites(const std::vector<SpriteVertex>& verts, size_t quads, int shape, GLuint tex,
                                        FrameStats& st) {
  if (quads == 0) return;
  EnsureQuadIndices(quads);
  glBindVertexArray(SpriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, SpriteVbo);
  // Giving the buffer fresh storage on each call lets the driver keep the old data for draws still
  // under way instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(SpriteVertex)), verts.data(),
               GL_STREAM_DRAW);
  glUniform1i(P.Shape, shape);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
  ++st.DrawCalls;
  st.Triangles += static_cast<int>(quads * 2);
}

// ---------------------------------------------------------------------------------------------

GlRenderBackend::GlRenderBackend(std::shared_ptr<GlContext> context) : impl_(std::make_unique<Impl>()) {
  impl_->Owner = this;
  impl_->Ctx = std::move(context);
}

// Returns null when the context or the set-up fails. A half-built backend is then destroyed in the
// usual way, with its context still current.
std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::shared_ptr<GlContext> context) {
  if (!context || !context->MakeCurrent()) {
    Log::Error("GL renderer: the context cannot be made current");
    return nullptr;
  }
  std::unique_ptr<GlRenderBackend> b(new GlRenderBackend(std::move(context)));
  if (!b->impl_->Init()) {
    Log::Error("GL renderer: initialisation failed");
    return nullptr;
  }
  return b;
}

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(GlContext& context) {
  // The empty deleter makes this pointer non-owning: the caller must keep the context alive longer
  // than the backend, whose destructor uses it once more.
  return Create(std::shared_ptr<GlContext>(&context, [](GlContext*) {}));
}

GlRenderBackend::~GlRenderBackend() {
  // Without a current context the delete calls would have nothing to act on, so nothing is freed
  // here.
  if (!impl_ || !impl_->Ctx || !impl_->Ctx->MakeCurrent()) return;
  Impl& I = *impl_;
  // The bin is emptied first because it goes away with Impl; names still queued in it would then
  // be lost.
  I.Collect();
  for (auto& [img, t] : I.UiTextures) glDeleteTextures(1, &t.Tex);
  I.DestroyFrame();
  GLuint fx[] = {I.FxFbo};
  glDeleteFramebuffers(1, fx);
  glDeleteTextures(1, &I.FxColor);
  GLuint vaos[] = {I.SpriteVao, I.UiVao, I.EmptyVao};
  glDeleteVertexArrays(3, vaos);
  GLuint bufs[] = {I.SpriteVbo, I.SpriteIbo, I.UiVbo, I.UiIbo};
  glDeleteBuffers(4, bufs);
  glDeleteTextures(1, &I.White);
  glDeleteFramebuffers(1, &I.ShadowFbo);
  glDeleteBuffers(1, &I.InstanceVbo);
  glDeleteTextures(1, &I.ShadowTex);
  for (GLuint p : I.MeshProgs) glDeleteProgram(p);
  for (GLuint p : {I.SkyProg, I.SpriteProg, I.UiProg, I.PostProg, I.ShadowProg}) glDeleteProgram(p);
  // Meshes and textures that outlive the backend find their bin gone and free nothing; the
  // context's destruction takes their names with it.
}

// The context must be current before Collect and EnsureFrame, which both call GL. FrameNo goes up
// first, so that Collect measures ages against the new frame.
void GlRenderBackend::BeginFrame(int width, int height) {
  RenderBackend::BeginFrame(width, height);
  Impl& I = *impl_;
  I.Ctx->MakeCurrent();
  ++I.FrameNo;
  I.Collect();
  // A minimised window can report a size of 0, so at least one pixel is kept.
  I.EnsureFrame(std::max(width, 1), std::max(height, 1));
  glBindFramebuffer(GL_FRAMEBUFFER, I.DrawFbo);
  glViewport(0, 0, I.FrameW, I.FrameH);
  // glClear obeys both the scissor and the depth mask. Either one left over from an earlier draw
  // would leave part of the frame uncleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

namespace {
// Picks the shader's branch: 1 for unlit and particle shaders, 2 for road, 3 for terrain, 0 for
// everything else. rfind with position 0 is a starts-with test, so "Particles/" counts only at the
// front of the name.
int ModeFor(const std::string& shader) {
  if (shader == Shaders::Unlit || shader == Shaders::UnlitFakeLighting || shader.rfind("Particles/", 0) == 0) return 1;
  if (shader == Shaders::Road) return 2;
  if (shader == Shaders::Terrain) return 3;
  return 0;
}
// Packs scale into xy and offset into zw, the order every ST uniform here uses.
void SetST(GLint loc, const Material& m, const char* name) {
  Vector2 s = m.GetTextureScale(name), o = m.GetTextureOffset(name);
  glUniform4f(loc, s.x, s.y, o.x, o.y);
}
uint32_t Pack(const Color& c) { return c.ToRGBA8(); }
}  // namespace

// Runs one camera's passes in a fixed order: shadow map, opaque, instanced, sky, transparent,
// sprites, image effects. Blended things come after everything that writes depth, so nearer solid
// surfaces hide them and farther ones show through.
void GlRenderBackend::DrawCamera(const CameraView& v) {
  Impl& I = *impl_;
  ++stats_.Cameras;
  const bool shadow = v.ShadowSize > 0 && !v.ShadowCasters.empty();
  // The shadow pass binds its own framebuffer and viewport, so it has to come before BeginCamera
  // sets the camera's.
  if (shadow) I.DrawShadowMap(v);
  const GLuint fbo = I.BeginCamera(v);
  float viewProj[16], proj[16];
  // The view matrix applies first and the projection second, so the product takes world positions
  // straight to clip space.
  ToGl(v.Projection * v.View, viewProj);
  ToGl(v.Projection, proj);
  // False when the map could not be made, as the stored size is then -1. It must be set before
  // SetMeshUniforms, which picks the texture for unit 3 by it.
  I.Shadowing = shadow && I.ShadowTexSize == v.ShadowSize;
  I.SetMeshUniforms(v, viewProj);

  // Instanced draws and flares are not part of this count.
  stats_.VisibleRenderers +=
      static_cast<int>(v.Opaque.size() + v.Sky.size() + v.Transparent.size() + v.Particles.size() + v.Trails.size());
  for (const DrawItem& d : v.Opaque) I.DrawMesh(d);
  for (const InstancedDraw& d : v.Instanced) I.DrawInstanced(v, d);
  // Sky after the opaque pass: it sits on the far plane, so covered pixels are rejected early.
  if (!v.Sky.empty()) I.DrawSky(v, proj);
  I.DrawTransparent(v);

  // Particles, trails and flares: CPU-built quads in world space.
  glUseProgram(I.SpriteProg);
  // Set once for all the sprite passes, since their vertices are already in world space.
  glUniformMatrix4fv(I.P.ViewProj, 1, GL_FALSE, viewProj);
  // Ribbons and stretched streaks can turn either side to the camera, and culling would make them
  // vanish at some angles.
  glDisable(GL_CULL_FACE);
  for (const ParticleSystem* ps : v.Particles) I.DrawParticles(v, *ps);
  for (const TrailRenderer* trail : v.Trails) I.DrawTrail(v, *trail);
  if (!v.Flares.empty()) I.DrawFlares(v);
  // Undoes what DrawTransparent left on. The depth mask matters most: with it off, the next camera
  // could not clear its depth.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);

  if (v.Grayscale || v.Noise) I.ApplyImageEffects(v, fbo);
  glBindVertexArray(0);
}

// Binds the camera's target and clears it as the camera asks; returns the framebuffer.
GLuint GlRenderBackend::Impl::BeginCamera(const CameraView& v) {
  // A cube face takes precedence over a render texture, and with neither the camera draws into the
  // frame itself.
  GLuint fbo = DrawFbo;
  if (v.CubeTarget)
    fbo = CubeFor(*v.CubeTarget, v.CubeFace)->Fbo;
  else if (v.Target)
    fbo = TargetFor(*v.Target)->Fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(v.ViewportX, v.ViewportY, v.ViewportWidth, v.ViewportHeight);
  glScissor(v.ViewportX, v.ViewportY, v.ViewportWidth, v.ViewportHeight);
  // glClear ignores the viewport but obeys the scissor, so this keeps a small inset camera from
  // wiping the picture around it.
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  switch (v.Clear) {
    // Skybox clears the colour too, so the background shows wherever no dome is drawn.
    case Camera::ClearMode::Skybox:
    case Camera::ClearMode::SolidColor:
      glClearColor(v.Background.r, v.Background.g, v.Background.b, v.Background.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case Camera::ClearMode::Nothing: break;
  }
  glDisable(GL_SCISSOR_TEST);
  return fbo;
}

// The mesh program for one camera: its view, the sun, ambient light and fog.
void GlRenderBackend::Impl::SetMeshUniforms(const CameraView& v, const float viewProj[16]) {
  // Needs Shadowing to be set already. It also puts depth testing, culling and blending into the
  // state that the opaque pass expects.
  const LightingState& L = v.Lighting;
  Vector3 sunDir = L.SunDirection.Normalized();
  Color sun = L.SunColor * L.SunIntensity;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // 0 is no fog, 1 linear, 2 exponential, and 3 whatever other mode the settings hold. Density,
  // start and end are all sent in FogParams, whichever mode is on.
  int fogMode = !L.Fog                                              ? 0
                : L.FogMode == RenderSettings::FogMode::Linear      ? 1
                : L.FogMode == RenderSettings::FogMode::Exponential ? 2
                                                                    : 3;
  float shadowMat[16];
  ToGl(v.ShadowViewProj, shadowMat);
  MeshCurrent = -1;  // another program may be bound since
  // Each program stores its own uniform values, so every variant gets them here, and DrawMesh can
  // then switch variants freely within the camera.
  for (int variant = 0; variant < MeshVariantCount; ++variant) {
    UseMesh(variant);
    glUniformMatrix4fv(M.ViewProj, 1, GL_FALSE, viewProj);
    glUniform3f(M.SunDir, sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(M.SunColor, sun.r, sun.g, sun.b);
    glUniform3f(M.Ambient, L.Ambient.r, L.Ambient.g, L.Ambient.b);
    glUniform3f(M.CamPos, v.Position.x, v.Position.y, v.Position.z);
    glUniform1i(M.FogMode, fogMode);
    glUniform3f(M.FogColor, L.FogColor.r, L.FogColor.g, L.FogColor.b);
    glUniform3f(M.FogParams, L.FogDensity, L.FogStart, L.FogEnd);
    glUniform1i(M.TwoSided, 0);
    glUniformMatrix4fv(M.ShadowMat, 1, GL_FALSE, shadowMat);
  }
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, Shadowing ? ShadowTex : White);
}

// Uploads the mesh when the budget allows; null when it has no usable GPU copy yet.
GlMesh* GlRenderBackend::Impl::MeshReady(const Mesh& m) {
  // A copy from another backend counts as none. A current copy returns before the budget is asked,
  // so only real uploads use it up. Callers must handle null, which means the mesh is skipped this
  // time.
  auto* gm = dynamic_cast<GlMesh*>(m.Gpu.get());
  if (gm && gm->Bin.lock() != Bin) gm = nullptr;
  bool stale = !gm || gm->UploadedVersion != m.Version();
  if (!stale) return gm;
  if (!Owner->TryConsumeUpload()) return gm;  // an older copy still draws; none draws nothing
  if (!gm) gm = CreateGlMesh(m);
  UploadMesh(*gm, m);
  return gm;
}

// Makes the names and the attribute layout only. IndexCount stays 0 until UploadMesh fills the
// buffers, and the layout stays valid through later uploads because the buffer names do not
// change.
GlMesh* GlRenderBackend::Impl::CreateGlMesh(const Mesh& m) {
  auto fresh = std::make_unique<GlMesh>();
  fresh->Bin = Bin;
  glGenVertexArrays(1, &fresh->Vao);
  glGenBuffers(1, &fresh->Vbo);
  glGenBuffers(1, &fresh->Ibo);
  glBindVertexArray(fresh->Vao);
  glBindBuffer(GL_ARRAY_BUFFER, fresh->Vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->Ibo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
  glEnableVertexAttribArray(3);
  // Normalised, so a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(32));
  glEnableVertexAttribArray(4);
  // Not normalised, so node 5 arrives as 5.0 and not as 5/255.
  glVertexAttribPointer(4, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(36));
  // The copies' attributes point at the instance buffer but stay off until an instanced draw.
  glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
  // A matrix attribute takes four locations, here 5 to 8, one per column and 16 bytes apart. The
  // divisor of 1 advances them once per copy instead of once per vertex.
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(5 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceVertex), reinterpret_cast<void*>(c * 16));
    glVertexAttribDivisor(5 + c, 1);
  }
  glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(InstanceVertex), reinterpret_cast<void*>(64));
  glVertexAttribDivisor(9, 1);
  glBindBuffer(GL_ARRAY_BUFFER, fresh->Vbo);
  GlMesh* gm = fresh.get();
  m.Gpu = std::move(fresh);
  return gm;
}

// Rewrites the whole mesh in the interleaved layout. Shorter optional arrays are allowed: vertices
// past their end get an up normal, zero uv, opaque white and node 0.
void GlRenderBackend::Impl::UploadMesh(GlMesh& gm, const Mesh& m) {
  std::vector<MeshVertex> verts(m.Vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    MeshVertex& o = verts[i];
    const Vector3& p = m.Vertices[i];
    Vector3 n = i < m.Normals.size() ? m.Normals[i] : Vector3::Up();
    Vector2 uv = i < m.Uv.size() ? m.Uv[i] : Vector2();
    uint32_t c = i < m.Colors.size() ? m.Colors[i].ToRGBA8() : 0xFFFFFFFFu;
    o = {{p.x, p.y, p.z},
         {n.x, n.y, n.z},
         {uv.x, uv.y},
         {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), uint8_t(c >> 24)},
         {i < m.Nodes.size() ? m.Nodes[i] : uint8_t(0), 0, 0, 0}};
  }
  // Indices past the vertex array would read out of bounds on the GPU: drop those triangles.
  std::vector<uint32_t> idx;
  idx.reserve(m.Indices.size());
  bool bad = false;
  // Stops at the last whole triangle: with 8 indices, two triangles are kept and the last two
  // indices are dropped.
  for (size_t i = 0; i + 2 < m.Indices.size(); i += 3) {
    if (m.Indices[i] >= verts.size() || m.Indices[i + 1] >= verts.size() || m.Indices[i + 2] >= verts.size()) {
      bad = true;
      // Three equal indices make a triangle without area, which draws nothing. If the triangle at
      // 3 to 5 is bad, a sub-mesh starting at index 6 still starts there.
      idx.insert(idx.end(), {0, 0, 0});  // keeps sub-mesh ranges in place
      continue;
    }
    idx.insert(idx.end(), {m.Indices[i], m.Indices[i + 1], m.Indices[i + 2]});
  }
  if (bad) Log::Warning("Mesh has indices past its vertices; those triangles are skipped");
  if (verts.empty()) idx.clear();
  // The index upload below goes to the buffer this vertex array remembers, so the mesh's own array
  // must be bound.
  glBindVertexArray(gm.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, gm.Vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  // Recorded even when triangles were dropped, so the warning appears once per version of the
  // mesh.
  gm.UploadedVersion = m.Version();
  gm.IndexCount = static_cast<uint32_t>(idx.size());
}

namespace {
// The part of a sub-mesh that lies inside what was uploaded.
Mesh::SubMesh ClampRange(const GlMesh& gm, Mesh::SubMesh sm) {
  // Returning early also keeps the unsigned subtraction below from wrapping round. With 12 indices
  // uploaded, a range from 4 with a count of 20 is cut to 8 and then to 6, which is two whole
  // triangles.
  if (sm.FirstIndex >= gm.IndexCount) return Mesh::SubMesh{0, 0};
  sm.IndexCount = std::min(sm.IndexCount, gm.IndexCount - sm.FirstIndex);
  sm.IndexCount -= sm.IndexCount % 3;
  return sm;
}
}  // namespace

// Shared by the mesh, shadow and sky passes: it draws with whatever program and uniforms the
// caller has set. The range is clamped because the uploaded copy can be older than the mesh that
// names the sub-mesh.
void GlRenderBackend::Impl::DrawSubMesh(const GlMesh& gm, const DrawItem& d) {
  Mesh::SubMesh sm = ClampRange(gm, d.MeshData->GetSubMesh(d.SubMesh));
  if (sm.IndexCount == 0) return;
  glBindVertexArray(gm.Vao);
  // The last argument is a byte offset into the index buffer: first index 6 becomes 24.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.IndexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(sm.FirstIndex) * 4));
  ++Stats().DrawCalls;
  Stats().Triangles += static_cast<int>(sm.IndexCount / 3);
}

// Draws one item of the opaque or transparent list. It sets every per-item uniform on each call,
// since the program still holds the values of the item before; the camera's values must already be
// there from SetMeshUniforms.
void GlRenderBackend::Impl::DrawMesh(const DrawItem& d) {
  GlMesh* gm = MeshReady(*d.MeshData);
  if (!gm) return;
  const Material& mat = *d.MaterialData;
  int mode = ModeFor(mat.ShaderName());
  // Painted metal and glass opt in by their material, as do meshes whose vertices follow nodes;
  // everything else keeps its plain look (and receives the sun's shadow when there is one).
  const bool shiny = d.Nodes || (mode == 0 && (mat.GetFloat("_Glossiness") > 0 || mat.GetFloat("_Glass") > 0));
  // Shiny wins over Shadowed, so a glossy, glass or node-driven mesh is drawn with the Shiny
  // program even while there is a shadow map.
  UseMesh(shiny ? Shiny : Shadowing && d.ReceivesShadow ? Shadowed : Plain);
  float model[16], nm[9], nmat[3][3];
  ToGl(d.Model, model);
  NormalMatrix(d.Model, nmat);
  ToGl3(nmat, nm);
  glUniformMatrix4fv(M.Model, 1, GL_FALSE, model);
  glUniformMatrix3fv(M.NormalMat, 1, GL_FALSE, nm);
  // Called for items without nodes too: glossy meshes share the Shiny program with node-driven
  // ones, and the count must go back to 0 for them.
  SetNodes(d.Nodes, M.NodeCount, M.Nodes);
  glUniform1i(M.Mode, mode);
  glUniform1f(M.Gloss, mode == 0 ? mat.GetFloat("_Glossiness") : 0.0f);
  glUniform1i(M.Glass, mode == 0 && mat.GetFloat("_Glass") > 0 ? 1 : 0);
  Color c = mat.GetColor("_Color");
  glUniform4f(M.Color, c.r, c.g, c.b, c.a);
  // The _Lighting property counts only for the fake-lighting shader; every other material is drawn
  // at 1.
  float lighting =
      mat.ShaderName() == Shaders::UnlitFakeLighting && mat.HasProperty("_Lighting") ? mat.GetFloat("_Lighting") : 1.0f;
  glUniform1f(M.Lighting, lighting);
  SetST(M.MainST, mat, "_MainTex");
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureFor(mat.GetTexture("_MainTex").get()));
  // Units 1 and 2 match the sampler numbers given in FindUniforms, so each extra texture must stay
  // on its own unit.
  if (mode == 2) {
    SetST(M.ReflST, mat, "_BakedReflectionProbe");
    glUniform1f(M.ReflAmount, mat.GetFloat("_ReflectionAmount"));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, TextureFor(mat.GetTexture("_BakedReflectionProbe").get()));
  }
  if (mode == 3) {
    auto overlay = mat.GetTexture("_OverlayTex");
    // An empty overlay slot still gets White bound; this flag tells the shader whether there is an
    // overlay at all.
    glUniform1i(M.HasOverlay, overlay ? 1 : 0);
    SetST(M.OverlayST, mat, "_OverlayTex");
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, TextureFor(overlay.get()));
  }
  DrawSubMesh(*gm, d);
}

// The node matrices of a PartsRenderer's mesh, or none.
void GlRenderBackend::Impl::SetNodes(const std::vector<Matrix4x4>* nodes, GLint count, GLint matrices) {
  constexpr size_t kMax = 32;  // uNodes in the mesh program
  // Nodes past the 32nd are not sent: a list of 40 uploads 32 matrices.
  const size_t n = nodes ? std::min(nodes->size(), kMax) : 0;
  glUniform1i(count, static_cast<GLint>(n));
  if (n == 0) return;
  float all[kMax * 16];
  for (size_t i = 0; i < n; ++i) ToGl((*nodes)[i], all + i * 16);
  glUniformMatrix4fv(matrices, static_cast<GLsizei>(n), GL_FALSE, all);
}

// One call for every copy the camera sees.
void GlRenderBackend::Impl::DrawInstanced(const CameraView& v, const InstancedDraw& d) {
  GlMesh* gm = MeshReady(*d.MeshData);
  if (!gm || d.Count == 0) return;
  // Only the first sub-mesh is drawn for instanced copies.
  const Mesh::SubMesh sm = ClampRange(*gm, d.MeshData->GetSubMesh(0));
  if (sm.IndexCount == 0) return;
  InstanceVerts.resize(d.Count);
  for (uint32_t i = 0; i < d.Count; ++i) {
    // All instanced draws of a view share one Instances list, and First and Count pick this draw's
    // stretch of it.
    const InstancedRenderer::Instance& in = v.Instances[d.First + i];
    ToGl(in.Placement, InstanceVerts[i].Placement);
    const uint32_t c = in.Tint.ToRGBA8();
    InstanceVerts[i].Tint[0] = uint8_t(c & 0xFF);
    InstanceVerts[i].Tint[1] = uint8_t((c >> 8) & 0xFF);
    InstanceVerts[i].Tint[2] = uint8_t((c >> 16) & 0xFF);
    InstanceVerts[i].Tint[3] = uint8_t(c >> 24);
  }
  // Every mesh's vertex array points at this one buffer. Refilling it under the same name keeps
  // those pointers valid, but each instanced draw overwrites the copies of the one before.
  glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(InstanceVerts.size() * sizeof(InstanceVertex)),
               InstanceVerts.data(), GL_STREAM_DRAW);
  const Material& mat = *d.MaterialData;
  UseMesh(Copies);
  glUniform1i(M.Mode, ModeFor(mat.ShaderName()));
  const Color c = mat.GetColor("_Color");
  glUniform4f(M.Color, c.r, c.g, c.b, c.a);
  glUniform1f(M.Lighting, 1.0f);
  SetST(M.MainST, mat, "_MainTex");
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureFor(mat.GetTexture("_MainTex").get()));
  glBindVertexArray(gm->Vao);
  // These switches are stored in the mesh's own vertex array, which plain draws of the same mesh
  // also use, so they are turned off again right after the draw.
  for (GLuint a = 5; a <= 9; ++a) glEnableVertexAttribArray(a);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.IndexCount), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(sm.FirstIndex) * 4),
                          static_cast<GLsizei>(d.Count));
  for (GLuint a = 5; a <= 9; ++a) glDisableVertexAttribArray(a);
  ++Stats().DrawCalls;
  // A mesh of 12 indices drawn 50 times counts as 4 * 50 = 200 triangles, but as one draw call.
  Stats().Triangles += static_cast<int>(sm.IndexCount / 3 * d.Count);
}

// Returns at once when the map already has the right size. For another size it keeps the names and
// gives the texture new storage, so nothing has to be deleted.
bool GlRenderBackend::Impl::EnsureShadowMap(int size) {
  if (ShadowTex && ShadowTexSize == size) return true;
  if (!ShadowTex) {
    glGenTextures(1, &ShadowTex);
    glGenFramebuffers(1, &ShadowFbo);
  }
  glBindTexture(GL_TEXTURE_2D, ShadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling now returns the result of a depth comparison instead of the depth itself, and with
  // linear filtering GL may blend neighbouring results into a softer edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowTex, 0);
  // The framebuffer has no colour attachment, so GL must be told not to draw to or read from one,
  // or it may count as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  ShadowTexSize = size;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("The shadow map's framebuffer is incomplete; shadows are off");
    ShadowTexSize = -1;
    return false;
  }
  return true;
}

// The casters' depth as the sun sees them.
void GlRenderBackend::Impl::DrawShadowMap(const CameraView& v) {
  if (!EnsureShadowMap(v.ShadowSize)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
  glViewport(0, 0, v.ShadowSize, v.ShadowSize);
  // A scissor left on would limit the clear below and leave old depths in the map.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin wings cast from either face
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the sun, so that a surface does not shadow itself
  // through rounding.
  glPolygonOffset(2, 4);
  glUseProgram(ShadowProg);
  float vp[16];
  ToGl(v.ShadowViewProj, vp);
  glUniformMatrix4fv(D.ViewProj, 1, GL_FALSE, vp);
  for (const DrawItem& d : v.ShadowCasters) {
    GlMesh* gm = MeshReady(*d.MeshData);
    // Casters use the same upload budget as visible meshes. One that is not uploaded yet casts no
    // shadow this time.
    if (!gm) continue;
    float model[16];
    ToGl(d.Model, model);
    glUniformMatrix4fv(D.Model, 1, GL_FALSE, model);
    SetNodes(d.Nodes, D.NodeCount, D.Nodes);
    DrawSubMesh(*gm, d);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

void GlRenderBackend::Impl::DrawSky(const CameraView& v, const float proj[16]) {
  glUseProgram(SkyProg);
  // The sky lies exactly at the cleared depth, which GL_LESS would reject; GL_LEQUAL lets it fill
  // just the pixels nothing else has covered.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  float viewRot[3][3], vr[9];
  // Taking only the upper 3x3 drops the camera's position, so the sky turns with the view but
  // never comes closer.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) viewRot[r][c] = v.View.m[r][c];
  ToGl3(viewRot, vr);
  glUniformMatrix3fv(S.ViewRot, 1, GL_FALSE, vr);
  glUniformMatrix4fv(S.Proj, 1, GL_FALSE, proj);
  for (const DrawItem& d : v.Sky) DrawSkyDome(d);
  // The transparent pass and the sprites still need the ordinary depth test.
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

void GlRenderBackend::Impl::DrawSkyDome(const DrawItem& d) {
  GlMesh* gm = MeshReady(*d.MeshData);
  if (!gm) return;
  const Material& mat = *d.MaterialData;
  // Rotation only: the dome is always centred on the eye.
  float rot[3][3], mr[9];
  for (int c = 0; c < 3; ++c) {
    // Normalising each column removes the dome's scale: a column (0, 0, 500) becomes (0, 0, 1).
    Vector3 col = d.Model.GetColumn3(c).Normalized();
    rot[0][c] = col.x;
    rot[1][c] = col.y;
    rot[2][c] = col.z;
  }
  ToGl3(rot, mr);
  glUniformMatrix3fv(S.ModelRot, 1, GL_FALSE, mr);
  auto mainTex = mat.GetTexture("_MainTex");
  auto nextTex = mat.GetTexture("_NextTex");
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureFor(mainTex.get()));
  glActiveTexture(GL_TEXTURE1);
  // An empty second slot shows the first texture alone.
  glBindTexture(GL_TEXTURE_2D, TextureFor(nextTex ? nextTex.get() : mainTex.get()));
  SetST(S.MainST, mat, "_MainTex");
  // The fallback uses the first texture's scale and offset too, so both samples agree and any
  // blending value gives the same picture.
  SetST(S.NextST, mat, nextTex ? "_NextTex" : "_MainTex");
  glUniform1f(S.Blending, mat.GetFloat("_Blending"));
  glUniform1f(S.Lighting, mat.HasProperty("_Lighting") ? mat.GetFloat("_Lighting") : 1.0f);
  Color c = mat.GetColor("_Color");
  glUniform4f(S.Color, c.r, c.g, c.b, c.a);
  DrawSubMesh(*gm, d);
}

// Transparent meshes, back to front, straight alpha; leaves blending on and depth writes off.
void GlRenderBackend::Impl::DrawTransparent(const CameraView& v) {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Returns only after the state is set, because the particles, trails and flares that follow
  // depend on blending being on and depth writes being off.
  if (v.Transparent.empty()) return;
  MeshCurrent = -1;  // the sky's program came between
  for (const DrawItem& d : v.Transparent) {
    // Additive items keep what is behind them at full strength and add their colour to it; the
    // others cover it according to their alpha.
    bool additive = d.MaterialData->ShaderName() == Shaders::ParticlesAdditive;
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    DrawMesh(d);
  }
}

// Turns each particle into one quad built on the CPU. Particles simulated in local space go
// through the object's transform first, while the others are already in world space.
void GlRenderBackend::Impl::DrawParticles(const CameraView& v, const ParticleSystem& ps) {
  const bool ortho = v.Cam && v.Cam->Orthographic;
  const Material* mat = ps.SharedMaterial().get();
  bool additive = mat->ShaderName() == Shaders::ParticlesAdditive;
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  Color tint = mat->GetColor("_Color");
  auto tex = mat->GetTexture("_MainTex");
  const Transform& tr = ps.GetTransform();
  bool local = ps.Space == ParticleSystem::SimulationSpace::Local;
  auto& out = SpriteVerts;
  out.clear();
  for (const ParticleSystem::Particle& p : ps.Particles()) {
    Vector3 c = local ? tr.TransformPoint(p.Position) : p.Position;
    Vector3 vel = local ? tr.TransformDirection(p.Velocity) : p.Velocity;
    // A particle without a lifetime counts as finished, and the fade below then gives it alpha 0.
    float life = p.Lifetime > 0 ? p.Age / p.Lifetime : 1.0f;
    Color col = p.Tint * tint;
    // Fades in over the first twentieth of the life and out over the last quarter: alpha is scaled
    // by 0.05 at birth, by 1 at half-life and by 0.4 at 0.9, where (1 - 0.9) * 4 = 0.4.
    col.a *= std::min(1.0f, (1.0f - life) * 4.0f) * std::min(1.0f, life * 20.0f + 0.05f);
    uint32_t rgba = Pack(col);
    float h = p.Size * 0.5f;
    // The camera's right and up axes make the quad face the view squarely.
    Vector3 ax = v.Right * h, ay = v.Up * h;
    // A particle that hardly moves has no usable direction to normalise, so it stays a plain
    // square.
    if (ps.StretchWithVelocity > 0 && vel.SqrMagnitude() > 1e-6f) {
      // Streaks (rain): long along the motion, thin across it.
      Vector3 dir = vel.Normalized();
      // In an orthographic view all sight lines are parallel, so the direction to the eye is the
      // same for every particle.
      Vector3 toEye = ortho ? -v.Forward : (v.Position - c).Normalized();
      Vector3 side = Vector3::Cross(dir, toEye).Normalized();
      ax = side * (h * 0.25f);
      // Size 0.2, speed 10 and stretch 0.1 give h = 0.1 and a half length of 0.1 + 10 * 0.1 * 0.5
      // = 0.6: a streak 1.2 long and 0.05 wide.
      ay = dir * (h + vel.Magnitude() * ps.StretchWithVelocity * 0.5f);
    }
    Vector3 q[4] = {c - ax - ay, c + ax - ay, c - ax + ay, c + ax + ay};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) out.push_back({{q[k].x, q[k].y, q[k].z}, {uv[k][0], uv[k][1]}, rgba});
  }
  Stats().Particles += ps.ParticleCount();
  // Shape 0 goes with a texture and 1 with none; flares pass 2.
  DrawSprites(out, out.size() / 4, tex ? 0 : 1, TextureFor(tex.get()), Stats());
}

// Builds a left and a right vertex for each point, then expands the pairs into one quad per
// segment. Point ages are measured against the trail's own last update.
void GlRenderBackend::Impl::DrawTrail(const CameraView& v, const TrailRenderer& trail) {
  const bool ortho = v.Cam && v.Cam->Orthographic;
  const Material* mat = trail.SharedMaterial().get();
  bool additive = mat->ShaderName() == Shaders::ParticlesAdditive;
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  Color tint = mat->GetColor("_Color");
  auto tex = mat->GetTexture("_MainTex");
  const auto& pts = trail.Points();
  auto& out = SpriteVerts;
  out.clear();
  double now = trail.Now();
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vector3& p = pts[i].Position;
    // The direction runs from the previous point to the next one, and at the ends from the point
    // to its only neighbour. For points at x = 0, 1 and 3, the middle tangent is 3 along x.
    Vector3 tangent = (i + 1 < pts.size() ? pts[i + 1].Position : p) - (i > 0 ? pts[i - 1].Position : p);
    Vector3 toEye = ortho ? -v.Forward : (v.Position - p);
    // Perpendicular to both the path and the line of sight, which turns the flat side of the
    // ribbon to the camera.
    Vector3 side = Vector3::Cross(tangent, toEye).Normalized();
    // With Time = 5, a point recorded 2 seconds ago has age 0.4; widths from 1 to 0 then give 0.6
    // there, or 0.3 to each side.
    float age = trail.Time > 0 ? static_cast<float>((now - pts[i].Time) / trail.Time) : 1.0f;
    age = Mathf::Clamp01(age);
    // Age 0 is the head (start width and colour).
    float w = Mathf::Lerp(trail.StartWidth, trail.EndWidth, age) * 0.5f;
    Color col = Color::Lerp(trail.StartColor, trail.EndColor, age) * tint;
    uint32_t rgba = Pack(col);
    // Runs from 0 at the oldest point to 1 at the newest, so the texture stretches once over the
    // whole trail whatever its length.
    float u = static_cast<float>(i) / std::max<size_t>(pts.size() - 1, 1);
    Vector3 a = p - side * w, b = p + side * w;
    out.push_back({{a.x, a.y, a.z}, {u, 0}, rgba});
    out.push_back({{b.x, b.y, b.z}, {u, 1}, rgba});
  }
  // One point makes no segment, and for an empty trail the size minus one below would wrap round
  // to a huge number.
  if (pts.size() < 2) return;
  // One quad per segment, so the ribbon shares the sprite index pattern.
  std::vector<SpriteVertex> quads;
  quads.reserve((pts.size() - 1) * 4);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    // Neighbouring segments repeat their shared pair: 4 points give 8 vertices in out, but 3 quads
    // of 4 here.
    quads.push_back(out[i * 2]);
    quads.push_back(out[i * 2 + 1]);
    quads.push_back(out[i * 2 + 2]);
    quads.push_back(out[i * 2 + 3]);
  }
  DrawSprites(quads, quads.size() / 4, 0, TextureFor(tex.get()), Stats());
}

void GlRenderBackend::Impl::DrawFlares(const CameraView& v) {
  const bool ortho = v.Cam && v.Cam->Orthographic;
  // Pure addition: overlapping glows brighten each other, their drawing order does not matter, and
  // black adds nothing.
  glBlendFunc(GL_ONE, GL_ONE);
  auto& out = SpriteVerts;
  out.clear();
  // The limits keep the half angle below 90 degrees, where the tangent would grow without bound.
  float tanHalf = std::tan(Mathf::Clamp(v.Cam ? v.Cam->FieldOfView : 60.0f, 1.0f, 179.0f) * Mathf::Deg2Rad * 0.5f);
  for (const FlareBatch::Sprite& s : v.Flares) {
    // Size is a share of the view's height, so a flare keeps its size on screen at any distance.
    // At distance 100 with a 60 degree field of view the view is about 115.5 high, and a size of
    // 0.02 gives a quad about 2.3 high.
    float viewHeight = ortho ? v.Cam->OrthographicSize * 2.0f : 2.0f * s.Distance * tanHalf;
    float h = s.Size * viewHeight * 0.5f;
    // Pulled towards the eye so the glow clears the lamp and the ground it stands on, while
    // hills and buildings in front still hide it.
    Vector3 c = s.Position + (v.Position - s.Position).Normalized() * std::min(h * 1.5f, s.Distance * 0.5f);
    Vector3 ax = v.Right * h, ay = v.Up * h;
    Vector3 q[4] = {c - ax - ay, c + ax - ay, c - ax + ay, c + ax + ay};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    uint32_t rgba = Pack(s.Tint);
    for (int k = 0; k < 4; ++k) out.push_back({{q[k].x, q[k].y, q[k].z}, {uv[k][0], uv[k][1]}, rgba});
  }
  // Counts the flares handed over, whether or not scenery then hides them.
  Stats().Flares += static_cast<int>(v.Flares.size());
  DrawSprites(out, out.size() / 4, 2, White, Stats());
}

// Image effects: copy the camera's pixels aside, then draw them back through the filter.
void GlRenderBackend::Impl::ApplyImageEffects(const CameraView& v, GLuint fbo) {
  int w = v.ViewportWidth, h = v.ViewportHeight;
  // The scratch texture fits one viewport size exactly. Two cameras of different sizes with
  // effects on therefore reallocate it in turn.
  if (w != FxW || h != FxH || !FxFbo) {
    if (!FxFbo) {
      glGenFramebuffers(1, &FxFbo);
      glGenTextures(1, &FxColor);
    }
    glBindTexture(GL_TEXTURE_2D, FxColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, FxFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FxColor, 0);
    FxW = w;
    FxH = h;
  }
  // A shader cannot reliably read the picture it is drawing into, hence the copy. Source and
  // destination rectangles have the same size, as GL demands when the source is multisampled.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FxFbo);
  glBlitFramebuffer(v.ViewportX, v.ViewportY, v.ViewportX + w, v.ViewportY + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(v.ViewportX, v.ViewportY, w, h);
  // The filter must cover every pixel, whatever depth the scene left there.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(PostProg);
  glUniform1i(F.Grayscale, v.Grayscale ? 1 : 0);
  glUniform1i(F.Noise, v.Noise ? 1 : 0);
  glUniform1f(F.Intensity, v.NoiseIntensity);
  // Wrapping at 1000 seconds keeps the fraction precise in a float: 36000.25 becomes 0.25.
  glUniform1f(F.Time, static_cast<float>(std::fmod(v.Time, 1000.0)));
  glUniform2f(F.Size, static_cast<float>(w), static_cast<float>(h));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, FxColor);
  glBindVertexArray(EmptyVao);
  // One triangle without vertex data; the vertex shader has to place its three corners by itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++Stats().DrawCalls;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Uploads the whole list once and then draws each batch as a range of it, in list order, so later
// batches cover earlier ones. It draws into the same framebuffer as the cameras, before EndFrame
// resolves it.
void GlRenderBackend::DrawUi(const UiDrawList& list, int width, int height) {
  Impl& I = *impl_;
  if (list.Batches.empty() || list.Vertices.empty() || list.Indices.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, I.DrawFbo);
  glViewport(0, 0, I.FrameW, I.FrameH);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glUseProgram(I.UiProg);
  glUniform2f(I.U.Screen, static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
  glBindVertexArray(I.UiVao);
  glBindBuffer(GL_ARRAY_BUFFER, I.UiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices.size() * sizeof(UiVertex)), list.Vertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Indices.size() * 4), list.Indices.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : list.Batches) {
    if (b.indexCount == 0) continue;
    // The sum is made in size_t because two large 32-bit values could wrap round and pass the
    // test.
    if (static_cast<size_t>(b.firstIndex) + b.indexCount > list.Indices.size()) {
      Log::Warning("UI batch runs past its index list; skipped");
      continue;
    }
    GLuint tex = I.White;
    // A render target takes precedence over an image, and a batch with neither is drawn in its
    // plain vertex colours.
    if (b.renderTexture) {
      tex = I.TextureFor(b.renderTexture);
    } else if (b.image) {
      tex = I.UiTexture(*b.image);
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    // Additive batches leave the target's alpha as it was, while ordinary ones build up coverage
    // in it.
    if (b.additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // In a window 720 high, a clip at y = 100 with height 50 starts at 720 - 100 - 50 = 570 for
    // GL. Negative sizes are raised to 0, since GL reports an error for them.
    if (b.clip) {
      glEnable(GL_SCISSOR_TEST);
      // Clip rectangles are top-left based; GL's scissor is bottom-left.
      glScissor(b.clipX, height - b.clipY - b.clipH, std::max(b.clipW, 0), std::max(b.clipH, 0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * 4));
    ++stats_.DrawCalls;
    ++stats_.UiBatches;
    stats_.Triangles += static_cast<int>(b.indexCount / 3);
  }
  // The last batch may have left its clip rectangle on, and blits and clears obey it too.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

// Resolves the multisampled picture first, then scales it into the window. These are two steps
// because GL cannot stretch a multisampled source in an ordinary blit.
void GlRenderBackend::EndFrame() {
  Impl& I = *impl_;
  glDisable(GL_SCISSOR_TEST);
  // They differ only while multisampling is on; otherwise the scene is already in the resolve
  // framebuffer.
  if (I.DrawFbo != I.ResolveFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.DrawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.ResolveFbo);
    glBlitFramebuffer(0, 0, I.FrameW, I.FrameH, 0, 0, I.FrameW, I.FrameH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  I.HasFrame = true;
  if (I.Ctx->HasDefaultFramebuffer()) {
    int dw = I.Ctx->DrawableWidth(), dh = I.Ctx->DrawableHeight();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.ResolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The drawable may differ in size from the frame, so the copy stretches with linear filtering.
    glBlitFramebuffer(0, 0, I.FrameW, I.FrameH, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    I.Ctx->Present();
  } else {
    // With nothing to present, this at least makes sure that the commands are sent off to be
    // carried out.
    glFlush();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Reports one error flag left by any call since the last check, so the number does not tell
  // which pass caused it.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) Log::Warning("GL error " + std::to_string(err) + " during the frame");
}

namespace {
// Reads a framebuffer's pixels into an image with row 0 at the top. GL's first row is the bottom
// one, so in a picture 4 rows high it goes to row 3. On failure the caller's image is left
// untouched.
bool ReadBack(GLuint fbo, int w, int h, Image& out) {
  if (w <= 0 || h <= 0) return false;
  Image img(w, h);
  std::vector<uint8_t> buf(img.Pixels.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(img.At(0, h - 1 - y), &buf[static_cast<size_t>(y) * row], row);
  img.Touch();
  out = std::move(img);
  return true;
}
}  // namespace

void GlRenderBackend::WaitIdle() {
  // glFinish returns only when GL has carried out all earlier commands, unlike glFlush, which just
  // sends them.
  if (impl_->Ctx->MakeCurrent()) glFinish();
}

bool GlRenderBackend::ReadFrame(Image& out) {
  Impl& I = *impl_;
  if (!I.HasFrame || !I.Ctx->MakeCurrent()) return false;
  // Reads the resolved copy, since glReadPixels cannot read from a multisampled framebuffer.
  return ReadBack(I.ResolveFbo, I.FrameW, I.FrameH, out);
}

bool GlRenderBackend::ReadCubemapFace(const Cubemap& cube, int face, Image& out) {
  Impl& I = *impl_;
  auto* c = dynamic_cast<GlCube*>(cube.Gpu.get());
  // False until this backend has drawn into the cube map, or when the face number is out of range.
  if (!c || c->Bin.lock() != I.Bin || face < 0 || face >= Cubemap::FaceCount || !I.Ctx->MakeCurrent()) return false;
  // Attaches the requested face, as the framebuffer may still hold the last one drawn.
  I.CubeFor(cube, face);
  return ReadBack(c->Fbo, c->Size, c->Size, out);
}

bool GlRenderBackend::ReadRenderTexture(const RenderTexture& rt, Image& out) {
  Impl& I = *impl_;
  auto* t = dynamic_cast<GlTarget*>(rt.Gpu.get());
  if (!t || t->Bin.lock() != I.Bin || !I.Ctx->MakeCurrent()) return false;
  // Uses the size it was last rendered at, so a Resize since then does not change what is read.
  return ReadBack(t->Fbo, t->Width, t->Height, out);
}

}  // namespace tv
