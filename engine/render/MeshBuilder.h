#pragma once
// Procedural meshes: the shapes the track, the character and the effects are made of.
// Every shape has outward normals, texture coordinates and the winding of Mesh.h; the
// track elements use the same triangles for drawing and for mesh colliders.
//
// Shapes and their placement (metres, degrees):
//   Box          centred on the origin, `size` along x, y, z
//   Sphere       centred, poles on ±y
//   Capsule      centred, along y; `height` is the total height including both caps
//   Cylinder     centred, along y, closed by two caps
//   Torus        a ring in the xz plane around +y; `radius` to the tube's centre line
//   Tube         a pipe along a path of points; open, capped, or with a wall thickness
//   Ramp         a wedge rising along +z from (z 0, y 0) to (z length, y height)
//   CurvedRamp   like Ramp with a concave (quadratic) running surface
//   Chute        a U-shaped slide along a path; one surface whose normals face the rider
//   Plane        the xz plane, facing +y, centred

#include <functional>
#include <span>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Fields.h"

namespace salto {

class MeshBuilder {
 public:
  static Mesh Box(const Vec3& size);
  /// `segments` around the axis (≥ 3), `rings` from pole to pole (≥ 2).
  static Mesh Sphere(float radius, int segments = 24, int rings = 16);
  /// `rings` per cap (≥ 1). A height below 2·radius is raised to it.
  static Mesh Capsule(float radius, float height, int segments = 24, int rings = 8);
  static Mesh Cylinder(float radius, float height, int segments = 24);
  /// `segments` around the ring (≥ 3), `sides` around the tube (≥ 3).
  static Mesh Torus(float radius, float thickness, int segments = 48, int sides = 16);
  /// A pipe of `radius` along `path` (≥ 2 points). wallThickness > 0 makes a closed
  /// thick-walled pipe (inner surface faces the inside); otherwise `caps` closes the ends
  /// of a solid tube, or it stays an open surface facing out.
  static Mesh Tube(std::span<const Vec3> path, float radius, int sides = 16, bool caps = false,
                   float wallThickness = 0.0f);
  static Mesh Ramp(float width, float length, float height);
  /// `segments` along the running surface (≥ 1).
  static Mesh CurvedRamp(float width, float length, float height, int segments = 12);
  /// A U-shaped channel `width` across and `depth` deep along `path` (≥ 2 points);
  /// `segments` across the U (≥ 2).
  static Mesh Chute(std::span<const Vec3> path, float width, float depth, int segments = 12);
  /// `subdivisions` cells along x and along z (each ≥ 1).
  static Mesh Plane(const Vec2& size, int subdivisionsX = 1, int subdivisionsZ = 1);

  /// Builds a mesh from a description such as {"shape": "torus", "radius": 1,
  /// "thickness": 0.2, "segments": 48, "sides": 16, "color": "#FFC0CB"}. Every shape's
  /// parameters are the arguments above (paths as [[x, y, z], ...], sizes as arrays).
  /// `file` names the source in errors, which give the place and what was expected.
  /// A shape name registered with RegisterShape is handed the whole description.
  static Result<Mesh> FromDescription(const Json& description, const std::string& file);

  /// Makes a shape that an area above this one generates nameable in descriptions (and
  /// so in mesh files): the generator gets the whole description and checks its own
  /// parameters. The built-in names cannot be taken; registering a name again replaces
  /// its generator.
  using ShapeGenerator = std::function<Result<Mesh>(const Json& description, const std::string& file)>;
  static void RegisterShape(const std::string& name, ShapeGenerator generator);
};

}  // namespace salto
