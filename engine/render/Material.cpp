/*
 * Builds materials from JSON, supplies the shared built-in ones, and answers property lookups with
 * defaults for names that were not set. Loading parses the file, rejects unknown keys, then
 * applies the short settings before the named maps. The first error ends the read, so a caller
 * gets either a complete material or an error naming the place, not a half-filled one. Textures
 * named in a file go through the asset cache.
 */
#include "engine/render/Material.h"

#include <fmt/format.h>

#include "engine/io/AssetCache.h"
#include "engine/io/JsonText.h"

namespace salto {
namespace {

/// Read context for material files: textures may be named, scene objects may not.
class MaterialReadContext final : public ReadContext {
 public:
  // References to scene objects are dropped, because a material file is read without a scene to
  // resolve them in.
  void DeferReference(const std::string&, ReferenceAssign) override {}
  Result<std::shared_ptr<Asset>> LoadAsset(const AssetType& type, const std::string& path) override {
    return AssetCache::Load(type, path);
  }
};

// A missing key is not an error and leaves `out` as it was, so the caller's initial value acts as
// the default.
Status ReadBool(const Json& json, const char* key, bool& out, const std::string& file) {
  auto it = json.find(key);
  if (it == json.end()) return {};
  if (!it->is_boolean())
    return Error{file, std::string("/") + key, "expected true or false, got " + detail::DescribeJson(*it)};
  out = it->get<bool>();
  return {};
}

// Wraps a failed load in an error that names the material file and the place in it, keeping the
// texture's own error as the reason.
Result<std::shared_ptr<Texture>> ReadTexture(const Json& value, const std::string& file, const std::string& place) {
  if (!value.is_string()) return Error{file, place, "expected a texture path, got " + detail::DescribeJson(value)};
  Result<std::shared_ptr<Texture>> texture = AssetCache::Load<Texture>(value.get<std::string>());
  if (!texture) {
    return Error{file, place,
                 "the texture \"" + value.get<std::string>() + "\" does not load: " + texture.GetError().ToString()};
  }
  return texture.Value();
}

}  // namespace

const AssetType& Material::StaticAssetType() {
  static const AssetType type{
      "Material",
      [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<Json> json = ReadJsonFile(file, assetPath);
        if (!json) return json.GetError();
        Result<std::shared_ptr<Material>> material = FromJson(json.Value(), assetPath);
        if (!material) return material.GetError();
        // The name comes from the file name without folder or extension: "materials/sand.json"
        // gives "sand".
        material.Value()->SetName(std::filesystem::path(assetPath).stem().string());
        return std::shared_ptr<Asset>(material.Value());
      }};
  return type;
}

Result<std::shared_ptr<Material>> Material::FromJson(const Json& json, const std::string& file) {
  if (!json.is_object()) return Error{file, "", "expected a material object, got " + detail::DescribeJson(json)};
  // This list has to match the keys read below: a setting that is read but not listed here would
  // be rejected before it is reached.
  static const char* kKeys[] = {"color",       "texture", "unlit",  "transparent", "additive",
                                "doubleSided", "colors",  "floats", "textures"};
  for (auto it = json.begin(); it != json.end(); ++it) {
    bool known = false;
    for (const char* k : kKeys) known = known || it.key() == k;
    if (!known) {
      return Error{
          file, "/" + it.key(),
          "a material has no setting \"" + it.key() +
              "\" (its settings: color, texture, unlit, transparent, additive, doubleSided, colors, floats, textures)"};
    }
  }
  auto material = std::make_shared<Material>();
  MaterialReadContext ctx;
  ctx.file = file;
  // Used for both the short "color" key and the "colors" map. The place is stored in the context
  // first, so that a decoding error can point at the right entry.
  auto readColor = [&](const Json& value, const std::string& place, const std::string& name) -> Status {
    ctx.place = place;
    Color c;
    if (Status s = FieldCodec<Color>::Read(value, c, ctx); !s) return s;
    material->SetColor(name, c);
    return {};
  };
  if (auto it = json.find("color"); it != json.end()) {
    if (Status s = readColor(*it, "/color", "_Color"); !s) return s.GetError();
  }
  if (auto it = json.find("texture"); it != json.end()) {
    Result<std::shared_ptr<Texture>> t = ReadTexture(*it, file, "/texture");
    if (!t) return t.GetError();
    material->SetMainTexture(t.Value());
  }
  // All four flags are read before any is applied, because shading and blend each depend on more
  // than one of them.
  bool unlit = false, transparent = false, additive = false, doubleSided = false;
  if (Status s = ReadBool(json, "unlit", unlit, file); !s) return s.GetError();
  if (Status s = ReadBool(json, "transparent", transparent, file); !s) return s.GetError();
  if (Status s = ReadBool(json, "additive", additive, file); !s) return s.GetError();
  if (Status s = ReadBool(json, "doubleSided", doubleSided, file); !s) return s.GetError();
  // Additive wins over the other flags: with "additive" true and "unlit" false the material is
  // still Unlit, and "transparent" makes no difference to its blend. With only "transparent" set
  // it stays Lit and blends by Alpha.
  material->SetShading(unlit || additive ? ShadingModel::Unlit : ShadingModel::Lit);
  material->SetBlend(additive ? BlendMode::Additive : transparent ? BlendMode::Alpha : BlendMode::Opaque);
  material->SetDoubleSided(doubleSided);
  // Runs `one` on each entry of an optional object and stops at the first error. The place is
  // built from both keys, such as "/floats/_Glossiness".
  auto readMap = [&](const char* key, auto&& one) -> Status {
    auto it = json.find(key);
    if (it == json.end()) return {};
    if (!it->is_object())
      return Error{file, std::string("/") + key,
                   "expected an object of named properties, got " + detail::DescribeJson(*it)};
    for (auto p = it->begin(); p != it->end(); ++p) {
      if (Status s = one(p.key(), p.value(), std::string("/") + key + "/" + p.key()); !s) return s;
    }
    return {};
  };
  // Read after the short "color" key, so a "_Color" entry in this map replaces the colour set
  // there.
  if (Status s = readMap("colors", [&](const std::string& name, const Json& v,
                                       const std::string& place) { return readColor(v, place, name); });
      !s) {
    return s.GetError();
  }
  if (Status s = readMap("floats",
                         [&](const std::string& name, const Json& v, const std::string& place) -> Status {
                           if (!v.is_number() || !std::isfinite(v.get<double>())) {
                             return Error{file, place, "expected a number, got " + detail::DescribeJson(v)};
                           }
                           material->SetFloat(name, v.get<float>());
                           return {};
                         });
      !s) {
    return s.GetError();
  }
  // As with colours, a "_MainTex" entry here replaces the texture given by the short "texture"
  // key.
  if (Status s = readMap("textures",
                         [&](const std::string& name, const Json& v, const std::string& place) -> Status {
                           Result<std::shared_ptr<Texture>> t = ReadTexture(v, file, place);
                           if (!t) return t.GetError();
                           material->SetTexture(name, t.Value());
                           return {};
                         });
      !s) {
    return s.GetError();
  }
  return material;
}

// Made on the first call and then shared: changing it changes the look of everything that uses it,
// so use Instantiate to get a copy to edit.
const std::shared_ptr<Material>& Material::Default() {
  static const std::shared_ptr<Material> material = std::make_shared<Material>("Default");
  return material;
}

const std::shared_ptr<Material>& Material::DefaultParticle() {
  // The lambda runs once, on the first call, so the material is fully set up before anyone
  // receives it.
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>("Default Particle");
    m->SetShading(ShadingModel::Unlit);
    m->SetBlend(BlendMode::Additive);
    m->SetMainTexture(Texture::SoftDot());
    return m;
  }();
  return material;
}

// The property maps are copied, so later edits stay separate, but the textures themselves are
// still shared with the source. Instantiating an instance adds the suffix again: "Sand (Instance)
// (Instance)".
std::shared_ptr<Material> Material::Instantiate() const {
  auto copy = std::make_shared<Material>(*this);
  copy->_name = _name + " (Instance)";
  copy->_isInstance = true;
  // The copy is no longer the asset loaded from that path, so it does not carry the path along.
  copy->SetAssetPath("");
  return copy;
}

// Emission is added to the surface, so its neutral default is black; the other colours default to
// white, which leaves a product unchanged.
Color Material::GetColor(const std::string& name) const {
  auto it = _colors.find(name);
  if (it != _colors.end()) return it->second;
  return name == "_EmissionColor" ? Color::Black() : Color::White();
}

const std::shared_ptr<Texture>& Material::GetTexture(const std::string& name) const {
  // The function returns a reference, so the empty result needs an object that outlives the call.
  static const std::shared_ptr<Texture> none;
  auto it = _textures.find(name);
  return it != _textures.end() ? it->second : none;
}

// An explicitly stored 0 is returned as 0; the 0.25 applies only while "_Glossiness" has no entry.
float Material::GetFloat(const std::string& name) const {
  auto it = _floats.find(name);
  if (it != _floats.end()) return it->second;
  return name == "_Glossiness" ? 0.25f : 0.0f;
}

}  // namespace salto
