#pragma once
// The ready-made data provider: a fixed list of values of any kinds.

#include <memory>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "modules/ui/IDataProvider.h"

namespace salto::modules::ui {

namespace detail {
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

/// One value of any copyable kind, kept by shared ownership. Made from a value (copied
/// in) or from a std::shared_ptr<V> (the object is shared, and a panel sees the caller's
/// object itself).
class DataItem {
 public:
  template <typename V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, DataItem>)
  DataItem(V&& value)  // NOLINT(google-explicit-constructor): DataProvider{1, "a"s, ...}
      : DataItem(Make(std::forward<V>(value))) {}

  /// Asks `request` whether this value is of its kind.
  const void* OfferTo(const DataRequest& request) const { return request.Offer(*_type, _thrower, _value.get()); }

 private:
  DataItem(std::shared_ptr<const void> value, const std::type_info& type, void (*thrower)(const void*))
      : _value(std::move(value)), _type(&type), _thrower(thrower) {}

  template <typename V>
  static DataItem Make(V&& value) {
    using Plain = std::remove_cvref_t<V>;
    if constexpr (detail::IsSharedPtr<Plain>::value) {
      using Element = std::remove_const_t<typename Plain::element_type>;
      return DataItem(std::shared_ptr<const void>(value), typeid(Element), &DataRequest::ThrowAs<Element>);
    } else {
      return DataItem(std::make_shared<const Plain>(std::forward<V>(value)), typeid(Plain), &DataRequest::ThrowAs<Plain>);
    }
  }

  std::shared_ptr<const void> _value;
  const std::type_info* _type;
  void (*_thrower)(const void*);
};

/// Implements IDataProvider over a list fixed at construction. GetData<T> walks the list
/// from the first value and returns the first one whose kind is T, derives from T or
/// implements T; nullptr when none does.
class DataProvider final : public IDataProvider {
 public:
  /// Stores the values given, in order.
  explicit DataProvider(std::vector<DataItem> data) : _data(std::move(data)) {}
  DataProvider(std::initializer_list<DataItem> data) : _data(data) {}

  /// Number of values held.
  std::size_t Count() const { return _data.size(); }

 protected:
  const void* FindData(const DataRequest& request) const override;

 private:
  const std::vector<DataItem> _data;
};

}  // namespace salto::modules::ui
