/*
 * Reads, writes, copies and runs handler entries that pair a component with a method name. Reading
 * has two stages: the JSON's shape is checked at once, while the target is resolved in a deferred
 * callback that needs the scene's objects. Running looks the name up again in ComponentMethods, so
 * nothing is cached from loading.
 */
#include "engine/ui/MethodBinding.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/ComponentMethods.h"

namespace salto::ui {

void MethodBinding::Invoke(bool value) const {
  Component* component = target.Get();
  if (component == nullptr) {
    LogWarning("a UI handler \"{}\" was not called: its component is gone", method);
    return;
  }
  if (!ComponentMethods::Invoke(*component, method, value)) {
    LogWarning("{}:{} has no callable method \"{}\"", component->GetSceneObject().Path(), component->Type().name, method);
  }
}

}  // namespace salto::ui

namespace salto {

Status FieldCodec<ui::MethodBinding>::Read(const Json& j, ui::MethodBinding& out, ReadContext& ctx) {
  if (!j.is_object()) {
    return ctx.Fail("expected {\"target\": \"/Path:Component\", \"method\": \"Name\"}, got " + detail::DescribeJson(j));
  }
  // Rejecting other keys makes a misspelt one, such as "methods", an error that names it.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() != "target" && it.key() != "method") {
      return ctx.Fail("unknown key \"" + it.key() + "\"; a handler has \"target\" and \"method\"");
    }
  }
  const auto target = j.find("target");
  const auto method = j.find("method");
  if (method == j.end() || !method->is_string() || method->get<std::string>().empty()) {
    return ctx.Fail("a handler needs \"method\": the name of a registered method");
  }
  if (target == j.end() || !target->is_string() || target->get<std::string>().empty()) {
    return ctx.Fail("a handler needs \"target\": a path with the component, such as \"/Canvas/Start:StartPanel\"");
  }
  // Stored before the target is resolved, because the deferred callback reads it through
  // `binding`.
  out.method = method->get<std::string>();
  // The callback writes through this pointer, so `out` must stay at the same address until the
  // reference is resolved; moving the entry in between would leave it dangling.
  ui::MethodBinding* binding = &out;
  // Copied into the callback, which may run after this call's locals are gone and the context has
  // moved on to another place.
  const std::string place = ctx.place;
  const std::string file = ctx.file;
  const std::string path = target->get<std::string>();
  ctx.DeferReference(path, [binding, place, file, path](SceneObject* object, std::string_view componentName) -> Status {
    auto fail = [&](std::string message) { return Error{file, place, std::move(message)}; };
    if (componentName.empty()) {
      return fail("the handler's target \"" + path + "\" names no component; write it as \"" + path + ":ComponentType\"");
    }
    Component* component = nullptr;
    for (const auto& c : object->Components()) {
      // The name must equal the component's own type name, so a base class's name does not find a
      // derived component. With several of one type, the first is taken.
      if (c->Type().name == componentName) {
        component = c.get();
        break;
      }
    }
    if (component == nullptr) return fail("the object " + object->Path() + " has no component " + std::string(componentName));
    if (!ui::ComponentMethods::Has(*component, binding->method)) {
      std::string known;
      // Joins the names with commas, for example "OnClick, OnToggle"; an empty list selects the
      // "registers none" wording below.
      for (const std::string& name : ui::ComponentMethods::NamesFor(*component)) known += (known.empty() ? "" : ", ") + name;
      return fail(std::string(componentName) + " has no callable method \"" + binding->method + "\"" +
                  (known.empty() ? std::string(" (it registers none)") : " (it has: " + known + ")"));
    }
    // Set only after both checks pass, so a failed entry leaves the target as it was.
    binding->target = Handle<Component>(component);
    return {};
  });
  return {};
}

Json FieldCodec<ui::MethodBinding>::Write(const ui::MethodBinding& v) {
  Json out = Json::object();
  out["target"] = FieldCodec<Handle<Component>>::Write(v.target);
  out["method"] = v.method;
  return out;
}

void FieldCodec<ui::MethodBinding>::Copy(ui::MethodBinding& dst, const ui::MethodBinding& src, const CopyContext& ctx) {
  // Goes through the handle's codec with `ctx`, so that codec decides which component the copy
  // refers to.
  FieldCodec<Handle<Component>>::Copy(dst.target, src.target, ctx);
  dst.method = src.method;
}

}  // namespace salto
