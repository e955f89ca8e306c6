#pragma once
// A material: how a surface is shaded, and its named properties. The shaders read
//   "_Color"          colour (sRGB, with alpha), multiplies the texture; default white
//   "_MainTex"        texture; default white
//   "_EmissionColor"  colour added unlit (sRGB); default black
//   "_Glossiness"     0…1 strength of the soft highlight (lit only); default 0.25
// Other names may be stored and read back; the shaders ignore them.
//
// Material files (assets/materials/*.json):
//   {"color": "#FFB3C7", "texture": "textures/icon.png", "unlit": false,
//    "transparent": false, "additive": false, "doubleSided": false,
//    "colors": {"_EmissionColor": [0.1, 0, 0]}, "floats": {"_Glossiness": 0.4}}
// Every key is optional; "additive" implies a transparent, unlit, additive blend.
//
// A shared material belongs to everyone who uses it; Renderer::GetMaterial gives each
// renderer its own instance, so changing one renderer's colour leaves the others alone.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Fields.h"

namespace salto {

enum class ShadingModel : std::uint8_t { Lit, Unlit };
enum class BlendMode : std::uint8_t { Opaque, Alpha, Additive };

class Material final : public Asset {
 public:
  Material() = default;
  explicit Material(std::string name) : _name(std::move(name)) {}

  /// Loads assets/materials/*.json (see the top of this file).
  static const AssetType& StaticAssetType();
  /// Reads a material description; errors name `file` and the place.
  static Result<std::shared_ptr<Material>> FromJson(const Json& json, const std::string& file);
  /// The lit white material that renderers without one use.
  static const std::shared_ptr<Material>& Default();
  /// An additive particle material with a soft dot texture.
  static const std::shared_ptr<Material>& DefaultParticle();

  /// A copy of this material (properties and settings), named "<name> (Instance)".
  std::shared_ptr<Material> Instantiate() const;
  /// True for copies made by Instantiate.
  bool IsInstance() const { return _isInstance; }

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  // Named properties. Reading a name that was never set gives the default the shaders
  // use (white, the white texture, 0) and does not store it.
  void SetColor(const std::string& name, const Color& color) { _colors[name] = color; }
  Color GetColor(const std::string& name) const;
  void SetTexture(const std::string& name, std::shared_ptr<Texture> texture) { _textures[name] = std::move(texture); }
  /// The texture of that name, or nullptr when none was set.
  const std::shared_ptr<Texture>& GetTexture(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { _floats[name] = value; }
  float GetFloat(const std::string& name) const;
  bool HasColor(const std::string& name) const { return _colors.contains(name); }
  bool HasTexture(const std::string& name) const { return _textures.contains(name); }
  bool HasFloat(const std::string& name) const { return _floats.contains(name); }

  /// The main colour and texture ("_Color", "_MainTex").
  Color GetMainColor() const { return GetColor("_Color"); }
  void SetMainColor(const Color& color) { SetColor("_Color", color); }
  const std::shared_ptr<Texture>& GetMainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

  ShadingModel Shading() const { return _shading; }
  void SetShading(ShadingModel shading) { _shading = shading; }
  BlendMode Blend() const { return _blend; }
  void SetBlend(BlendMode blend) { _blend = blend; }
  bool IsTransparent() const { return _blend != BlendMode::Opaque; }
  bool IsDoubleSided() const { return _doubleSided; }
  void SetDoubleSided(bool doubleSided) { _doubleSided = doubleSided; }

 private:
  std::string _name;
  std::map<std::string, Color> _colors;
  std::map<std::string, std::shared_ptr<Texture>> _textures;
  std::map<std::string, float> _floats;
  ShadingModel _shading = ShadingModel::Lit;
  BlendMode _blend = BlendMode::Opaque;
  bool _doubleSided = false;
  bool _isInstance = false;
};

}  // namespace salto
