/*
 * Turns a collider description and its world scale into a Bullet shape, and spreads a body's mass
 * over its solid parts. BuildShape first gets final dimensions from ScaledShape, then records the
 * volume and inner radius of each primitive beside the shape. Those volumes can later come back as
 * MassPart entries, from which ComputeMass derives the centre of mass and inertia. Nothing is
 * shared between calls; the results own their storage.
 */
#include "engine/physics/internal/ShapeFactory.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/BulletMath.h"

namespace salto::detail {
namespace {

constexpr float kMinExtent = 1e-3f;  // shapes never shrink below a millimetre
constexpr float kDefaultMargin = 0.04f;

float MaxOf(float a, float b) { return a > b ? a : b; }

}  // namespace

// Works on absolute scale, so mirroring doesn't turn a size negative.
ColliderShape ScaledShape(const ColliderShape& shape, const Vec3& scale) {
  const Vec3 s = glm::abs(scale);
  ColliderShape out = shape;
  switch (shape.kind) {
    case ShapeKind::Box:
      out.size = glm::max(shape.size * s, Vec3(kMinExtent));
      break;
    case ShapeKind::Sphere:
      out.radius = std::max(shape.radius * std::max({s.x, s.y, s.z}), kMinExtent);
      break;
    case ShapeKind::Capsule: {
      const int a = std::clamp(shape.axis, 0, 2);
      // Only the two axes across the capsule widen it, and the larger wins to keep it round. With
      // axis 1, radius 0.5, height 2 and scale (2, 3, 1), the radius becomes 1 and the height 6.
      const float across = MaxOf(s[(a + 1) % 3], s[(a + 2) % 3]);
      out.radius = std::max(shape.radius * across, kMinExtent);
      out.height = std::max(shape.height * s[a], kMinExtent);
      break;
    }
    // Meshes have no dimensions to scale here; BuildShape scales their vertices.
    case ShapeKind::Mesh:
      break;
  }
  return out;
}

BuiltShape BuildShape(const ColliderShape& shape, const Vec3& scale) {
  BuiltShape built;
  const ColliderShape scaled = ScaledShape(shape, scale);
  switch (shape.kind) {
    case ShapeKind::Box: {
      const Vec3 half = scaled.size * 0.5f;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      const float smallest = std::min({half.x, half.y, half.z});
      // Bullet rounds box corners by the margin, inside the given extents; thin boxes get
      // a thinner margin so that they keep a flat middle.
      box->setMargin(std::min(kDefaultMargin, 0.2f * smallest));
      built.volume = scaled.size.x * scaled.size.y * scaled.size.z;
      built.innerRadius = smallest;
      built.shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere:
      built.shape = std::make_unique<btSphereShape>(scaled.radius);
      built.volume = 4.0f / 3.0f * math::kPi * scaled.radius * scaled.radius * scaled.radius;
      built.innerRadius = scaled.radius;
      break;
    case ShapeKind::Capsule: {
      const float r = scaled.radius;
      // The height includes both caps, while Bullet wants only the straight part: height 6 and
      // radius 1 leave 4. With no straight part left, a sphere stands in.
      const float cylinder = scaled.height - 2.0f * r;
      if (cylinder < 1e-5f) {
        built.shape = std::make_unique<btSphereShape>(r);
      } else if (shape.axis == 0) {
        built.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      } else if (shape.axis == 2) {
        built.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      } else {
        built.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      }
      built.volume = math::kPi * r * r * std::max(cylinder, 0.0f) + 4.0f / 3.0f * math::kPi * r * r * r;
      built.innerRadius = r;
      break;
    }
    case ShapeKind::Mesh: {
      if (shape.vertices == nullptr || shape.indices == nullptr || shape.indices->size() < 3) return built;
      const Vec3 s = glm::abs(scale);
      built.meshVertices.reserve(shape.vertices->size() * 3);
      for (const Vec3& v : *shape.vertices) {
        built.meshVertices.push_back(v.x * s.x);
        built.meshVertices.push_back(v.y * s.y);
        built.meshVertices.push_back(v.z * s.z);
      }
      built.meshIndices.assign(shape.indices->begin(), shape.indices->end());
      // Bullet keeps raw pointers into these vectors, so they must not be resized from here on.
      // Moving the BuiltShape is fine, since a moved vector keeps its buffer.
      built.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(built.meshIndices.size() / 3), built.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(shape.vertices->size()), built.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
      built.shape = std::make_unique<btBvhTriangleMeshShape>(built.meshArray.get(), true);
      break;
    }
  }
  return built;
}

MassProperties ComputeMass(const std::vector<MassPart>& parts, float mass) {
  MassProperties result;
  if (parts.empty()) {
    // A body without a shape still falls; give it the inertia of a small ball.
    result.inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.01f);
    return result;
  }
  float totalVolume = 0.0f;
  for (const MassPart& p : parts) totalVolume += p.volume;
  // Volumes 3 and 1 split a mass of 8 into 6 and 2. If no part has volume, equal shares avoid a
  // division by zero.
  auto share = [&](const MassPart& p) {
    return totalVolume > 0.0f ? mass * p.volume / totalVolume : mass / static_cast<float>(parts.size());
  };

  btVector3 center(0, 0, 0);
  for (const MassPart& p : parts) center += p.pose.getOrigin() * share(p);
  // The shares add up to the mass, which must not be zero.
  center /= mass;
  result.centerOfMass = center;

  btMatrix3x3 tensor;
  tensor.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const MassPart& p : parts) {
    const float m = share(p);
    btVector3 local(0, 0, 0);
    p.shape->calculateLocalInertia(m, local);
    const btMatrix3x3& r = p.pose.getBasis();
    btMatrix3x3 diagonal;
    diagonal.setValue(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
    // Turns the part's own inertia into the object frame, where the tensors can be summed.
    tensor += r * diagonal * r.transpose();
    // Parallel axes: the part's offset from the common centre.
    const btVector3 d = p.pose.getOrigin() - center;
    // A share of 2 offset by (3, 0, 0) adds nothing about x and 18 about y and z.
    const btScalar d2 = d.length2();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) tensor[i][j] += m * ((i == j ? d2 : 0) - d[i] * d[j]);
    }
  }
  // Bullet takes a zero inertia component as infinite, which would block rotation about that axis.
  const btScalar floor = 1e-6f * mass;
  result.inertia =
      btVector3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor));
  return result;
}

}  // namespace salto::detail
