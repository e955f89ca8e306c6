#pragma once
// Data that a caller hands to the panel it opens.

#include <type_traits>
#include <typeinfo>

namespace salto::modules::ui {

/// One request for a value of kind T, handed to a provider. It answers, for each value
/// the provider offers, whether that value is a T (its type is T, derives from T or
/// implements T) and if so where the T is.
class DataRequest {
 public:
  template <typename T>
  static DataRequest For() {
    return DataRequest(typeid(T), &CatchAs<T>);
  }

  /// The requested T inside `value`, or nullptr when `value` is no T.
  template <typename V>
  const void* Offer(const V& value) const {
    return Offer(typeid(V), &ThrowAs<V>, &value);
  }
  /// The same for a value whose type the caller knows only at run time: `thrower`
  /// throws the value's address as a pointer to its own type.
  const void* Offer(const std::type_info& type, void (*thrower)(const void*), const void* value) const {
    if (type == _type) return value;
    return _catch(thrower, value);
  }

  /// Throws `value` as a `const V*` (see Offer).
  template <typename V>
  [[noreturn]] static void ThrowAs(const void* value) {
    throw static_cast<const V*>(value);
  }

 private:
  using Catcher = const void* (*)(void (*thrower)(const void*), const void* value);

  DataRequest(const std::type_info& type, Catcher catcher) : _type(type), _catch(catcher) {}

  // Whether a type known only through its thrower derives from T is answered by the
  // language's own rule for catching pointers: a `const V*` is caught as `const T*`
  // exactly when T is an unambiguous public base of V (or V itself). It runs only when
  // the types differ, and only when a panel is opened with data.
  template <typename T>
  static const void* CatchAs(void (*thrower)(const void*), const void* value) {
    if constexpr (std::is_class_v<T>) {
      try {
        thrower(value);
      } catch (const T* match) {
        return match;
      } catch (...) {
        return nullptr;
      }
    }
    return nullptr;
  }

  const std::type_info& _type;
  Catcher _catch;
};

/// Hands values to a panel being opened (see IDataConsumer). The navigator borrows a
/// provider for the length of the open; it never keeps it.
class IDataProvider {
 public:
  virtual ~IDataProvider() = default;

  /// A value of kind T (or of a type that derives from or implements T), or nullptr.
  /// The pointer stays valid as long as the provider.
  template <typename T>
  const T* GetData() const {
    return static_cast<const T*>(FindData(DataRequest::For<T>()));
  }

 protected:
  /// The provider's answer: the first value it holds that `request` accepts, or nullptr.
  virtual const void* FindData(const DataRequest& request) const = 0;
};

}  // namespace salto::modules::ui
