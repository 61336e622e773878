#pragma once
// Identity of scene objects and components, and weak references to them.
//
// Every GameObject and Component is an `Object` with an `ObjectId` (slot + generation) in the
// running World's registry. A `Ref<T>` holds only the id: it reads as empty once its target has
// been destroyed (at the end of the frame `Destroy` was called in), so game code may keep refs
// across frames where it must never keep raw pointers.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = no object

    constexpr bool valid() const { return generation != 0; }
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr uint64_t key() const { return (static_cast<uint64_t>(generation) << 32) | index; }
};

class Object {
   public:
    Object() = default;
    // A copy is a new object: it gets its id when the World registers it.
    Object(const Object&) : id_() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    ObjectId GetInstanceId() const { return id_; }

   private:
    friend class World;
    ObjectId id_;
};

namespace detail {
// The live object for `id` in the current World, or nullptr when destroyed / never existed.
Object* LookupObject(ObjectId id);
// While a template is being copied, ids inside the copied subtree map to the copies' ids.
ObjectId RemapObjectId(ObjectId id);
}  // namespace detail

// A weak handle to a GameObject or Component. Copying a Ref while `Instantiate` copies a template
// points the copy at the cloned counterpart when the target lies inside the copied subtree.
template <class T>
class Ref {
   public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: allows `ref = nullptr`
    Ref(T* target)
        : id_(target ? static_cast<const Object*>(target)->GetInstanceId() : ObjectId{}) {}  // NOLINT
    Ref(const Ref& other) : id_(detail::RemapObjectId(other.id_)) {}
    Ref(Ref&& other) noexcept : id_(detail::RemapObjectId(other.id_)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : id_(detail::RemapObjectId(other.id())) {}  // NOLINT
    Ref& operator=(const Ref& other) {
        id_ = detail::RemapObjectId(other.id_);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        id_ = detail::RemapObjectId(other.id_);
        return *this;
    }
    Ref& operator=(T* target) {
        id_ = target ? static_cast<const Object*>(target)->GetInstanceId() : ObjectId{};
        return *this;
    }

    // The target, or nullptr once it was destroyed.
    T* get() const { return static_cast<T*>(detail::LookupObject(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

    ObjectId id() const { return id_; }

   private:
    ObjectId id_;
};

}  // namespace engine
