#pragma once
// The active components of one kind (renderers, cameras, lights) in activation order,
// kept by the components themselves on activation and deactivation. Main thread only.

#include <algorithm>
#include <vector>

namespace salto {

template <typename T>
class ActiveList {
 public:
  static void Add(T* item) {
    auto& items = Items();
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }
  static void Remove(T* item) { std::erase(Items(), item); }
  static const std::vector<T*>& All() { return Items(); }

 private:
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
};

}  // namespace salto
