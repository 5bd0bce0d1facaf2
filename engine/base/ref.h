// Intrusive reference counting: every engine object derives from Ref and is held by Ptr<T>.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

/// Base of every shared engine object. Starts with a count of 0; the first Ptr takes it to 1.
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref() = default;

  void retain() { ++refCount_; }                  ///< one more owner
  void release() {                                ///< one owner less; deletes at zero
    if (--refCount_ == 0) delete this;
  }
  int refCount() const { return refCount_; }      ///< owners right now

 private:
  int refCount_ = 0;
};

/// Owning smart pointer for Ref objects. Null by default; copies retain, destruction releases.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(T* p) : p_(p) { if (p_) p_->retain(); }
  Ptr(const Ptr& o) : Ptr(o.p_) {}
  Ptr(Ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
  ~Ptr() { reset(); }

  Ptr& operator=(Ptr o) noexcept { std::swap(p_, o.p_); return *this; }
  void reset() { if (p_) { T* p = p_; p_ = nullptr; p->release(); } }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

/// Makes a new object owned by the returned pointer.
template <class T, class... Args>
Ptr<T> make(Args&&... args) {
  return Ptr<T>(new T(std::forward<Args>(args)...));
}

/// Downcast of a Ptr; null when the object is not a T.
template <class T, class U>
Ptr<T> dynamicPtrCast(const Ptr<U>& p) {
  return Ptr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace engine
