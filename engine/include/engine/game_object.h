#pragma once
// Scene objects and their transforms.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class World;

// Position, rotation about the view axis (Z, degrees) and scale of an object relative to its
// parent; the first component of every GameObject. Children keep their order (sibling index).
class Transform : public Component {
    ENGINE_COMPONENT(Transform)
   public:
    Transform() = default;
    // A copy carries the local values, not the hierarchy (Instantiate rebuilds that).
    Transform(const Transform& other);

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    float localEulerZ() const { return localEulerZ_; }
    void SetLocalEulerZ(float degrees);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    float eulerZ() const;  // world rotation about Z in degrees
    void SetEulerZ(float degrees);
    Vector3 lossyScale() const;
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void SetPositionAndRotation(Vector3 p, float degreesZ);

    // Unit axes of the object in world space.
    Vector3 right() const;
    Vector3 up() const;

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }

    Transform* parent() const { return parent_; }
    // Moves this transform under `newParent` (nullptr = a root), as its last child. With
    // worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Moves this transform to the end of its parent's children (drawn last, on top).
    void SetAsLastSibling() {
        if (parent_) SetSiblingIndex(parent_->childCount() - 1);
    }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A descendant by path of names ("Panel/Button"), direct children first; nullptr when absent.
    // Inactive children are found too.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    // Raised on every change of the world matrix of this transform (renderers and physics poll
    // it to know what moved).
    unsigned long long version() const { return version_; }

   private:
    friend class World;
    friend class GameObject;
    void MarkDirty();

    Vector3 localPosition_{};
    float localEulerZ_ = 0.0f;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_ = Matrix4x4::identity();
    mutable bool dirty_ = true;
    unsigned long long version_ = 0;
};

class GameObject final : public Object {
   public:
    // Creates an object in the running World (see World::CreateGameObject).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activation runs OnEnable / OnDisable on the affected components (children included).
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // A template is the original of clones (a "prefab"): it never runs, draws or collides, and
    // Find does not see it. Children of a template are part of it.
    bool IsTemplate() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object's and its descendants' components, depth first. Inactive objects only with
    // includeInactive (this object itself is always searched).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (includeInactive || child->gameObject()->activeInHierarchy())
                if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Look-ups over the active, non-template objects of the running World, in creation order.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

   private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject() = default;
    void AttachComponent(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_->children())
            if (includeInactive || child->gameObject()->activeInHierarchy())
                child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    World* world_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool isTemplateRoot_ = false;
    bool dontDestroyOnLoad_ = false;
    bool pendingDestroy_ = false;
    unsigned long long creationOrder_ = 0;
};

inline Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
inline const std::string& Component::name() const { return gameObject_->name; }
inline bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
