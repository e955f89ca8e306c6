#pragma once
// One entry of a button's or toggle's list of handlers set in data: which component
// (a path with the component's type after a colon) and which of its registered methods
// (ComponentMethods) to call.
//
//   "_onClick": [{"target": "/Canvas/Start:GameStartPanel", "method": "OnClick"}]
//
// The loader checks each entry once the scene's objects exist: the path must name a
// component, and that component must have the method; otherwise the scene does not
// load and the error names the file and the entry.

#include <string>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

namespace salto::ui {

struct MethodBinding {
  Handle<Component> target;  ///< the component whose method is called
  std::string method;        ///< a name registered with ComponentMethods

  /// Calls the method on a live target (`value` goes to methods that take a bool).
  /// A destroyed target or an unknown method is logged and skipped.
  void Invoke(bool value = false) const;
};

}  // namespace salto::ui

namespace salto {

template <>
struct FieldCodec<ui::MethodBinding> {
  static constexpr FieldKind kKind = FieldKind::Record;
  static Status Read(const Json& j, ui::MethodBinding& out, ReadContext& ctx);
  static Json Write(const ui::MethodBinding& v);
  static void Copy(ui::MethodBinding& dst, const ui::MethodBinding& src, const CopyContext& ctx);
};

}  // namespace salto
