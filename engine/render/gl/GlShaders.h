#pragma once
// The shader sources of the OpenGL device. They use only what GLSL 3.30 core and GLSL ES
// 3.00 share, so a phone build changes only the version line (kGlslVersion).

namespace salto::gl {

/// The first line of every shader.
extern const char* const kGlslVersion;

extern const char* const kMeshVertex;  ///< lit/unlit meshes, optional GPU skinning
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;  ///< depth only, from the light
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;  ///< full-screen triangle
extern const char* const kSkyFragment;
extern const char* const kBillboardVertex;  ///< particles and world text
extern const char* const kBillboardFragment;
extern const char* const kLineVertex;  ///< debug lines
extern const char* const kLineFragment;
extern const char* const kCompositeFragment;  ///< linear scene → sRGB screen (uses kSkyVertex)
/// The same from the scene's samples, resolving them on the way (OpenGL 3.3 only: GLSL
/// ES 3.00 has no multisampled textures).
extern const char* const kCompositeSamplesFragment;
extern const char* const kScreenVertex;       ///< overlay quads in window pixels
extern const char* const kScreenFragment;

/// Bones the mesh shader holds (SkinnedMeshRenderer::kMaxBones must not exceed it).
inline constexpr int kShaderMaxBones = 48;

}  // namespace salto::gl
