/*
 * Filters pointer events per component, then appends the accepted ones to one static list that
 * outlives the components and grows until Clear.
 */
#include "tests/support/ui/PointerJournal.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace salto::test {

void PointerJournal::Reflect(FieldBuilder<Component>& f) { f.Add("_handles", &PointerJournal::_handles); }

std::vector<PointerJournal::Entry>& PointerJournal::Entries() {
  static std::vector<Entry> entries;
  return entries;
}

std::vector<std::string> PointerJournal::Texts() {
  std::vector<std::string> texts;
  for (const Entry& e : Entries()) texts.push_back(e.text);
  return texts;
}

void PointerJournal::Note(const std::string& event, const ui::PointerEventData& data) {
  // With `_handles` holding only "down", an "up" is dropped here; an empty list skips the search
  // and accepts it.
  if (!_handles.empty() && std::find(_handles.begin(), _handles.end(), event) == _handles.end()) return;
  Entries().push_back({GetSceneObject().Name() + ":" + event, data});
}

}  // namespace salto::test
