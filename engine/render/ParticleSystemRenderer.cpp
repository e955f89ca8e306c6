/*
 * Builds one billboard batch per system: places each live particle in the world, sorts them by
 * depth and writes four vertices for each. Reading Particles() is what applies the system's
 * pending motion. The sorted entries point into the system's own vector, so nothing may emit or
 * remove particles until the vertices are written.
 */
#include "engine/render/ParticleSystemRenderer.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void ParticleSystemRenderer::CollectDraws(FrameList& frame) {
  const ParticleSystem* system = GetComponent<ParticleSystem>();
  if (system == nullptr || system->ParticleCount() == 0) return;
  const CameraData& cam = frame.camera;

  struct Sorted {
    Vec3 position;
    float depth;
    const Particle* particle;
  };
  std::vector<Sorted> order;
  order.reserve(system->ParticleCount());
  // Particles that move with their object are drawn with its drawn pose (DrawnPoses).
  const bool local = system->space == ParticleSpace::Local;
  const Mat4 drawn = local ? DrawnMatrix(system->GetTransform()) : Mat4(1.0f);
  for (const Particle& p : system->Particles()) {
    const Vec3 w = local ? Vec3(drawn * Vec4(p.position, 1.0f)) : p.position;
    order.push_back({w, glm::dot(w - cam.position, cam.forward), &p});
  }
  // Far to near, so alpha-blended quads cover each other properly.
  std::sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });

  BillboardBatch batch;
  batch.material = &DrawMaterial();
  // The batch brings its own texture only when the material has none, so a material's main texture
  // wins.
  if (!batch.material->GetMainTexture()) batch.texture = Material::DefaultParticle()->GetMainTexture().get();
  batch.vertices.reserve(order.size() * 4);
  float depthSum = 0.0f;
  for (const Sorted& s : order) {
    const float half = 0.5f * system->SizeOf(*s.particle);
    const float a = s.particle->rotation * math::kDegToRad;
    // Turning the camera's right and up axes by the same angle spins the quad within the view
    // plane. At rotation 0, size 0.2 reaches 0.1 to each side.
    const Vec3 r = (cam.right * std::cos(a) + cam.up * std::sin(a)) * half;
    const Vec3 u = (cam.up * std::cos(a) - cam.right * std::sin(a)) * half;
    const Color c = system->ColorOf(*s.particle);
    batch.vertices.push_back({s.position - r - u, {0, 0}, c});
    batch.vertices.push_back({s.position + r - u, {1, 0}, c});
    batch.vertices.push_back({s.position + r + u, {1, 1}, c});
    batch.vertices.push_back({s.position - r + u, {0, 1}, c});
    depthSum += s.depth;
  }
  // The mean depth places the whole batch among other billboards; the early return keeps the
  // divisor above zero.
  batch.viewDepth = depthSum / static_cast<float>(order.size());
  frame.billboards.push_back(std::move(batch));
}

Bounds ParticleSystemRenderer::WorldBounds() const {
  const ParticleSystem* system = GetComponent<ParticleSystem>();
  return system != nullptr ? system->WorldBounds() : Bounds{};
}

}  // namespace salto
