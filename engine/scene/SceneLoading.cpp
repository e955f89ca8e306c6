/*
 * Describes a scene key in words and reads the error text of an asynchronous load.
 */
#include "engine/scene/SceneLoading.h"
#include "engine/core/Text.h"

namespace salto {

std::string SceneKey::Describe() const {
  switch (kind) {
    case Kind::Index: return "the scene at build index " + std::to_string(index);
    case Kind::Name: return "the scene \"" + Excerpt(text) + "\"";
    case Kind::File: return "the scene file " + text;
  }
  return "a scene";
}

const std::string& AsyncOperation::ErrorText() const {
  // Static, so the returned reference stays valid after the call.
  static const std::string none;
  return _state ? _state->error : none;
}

}  // namespace salto
