#pragma once
// What a bundle hands out. Every asset is an AssetObject owned by its bundle; callers hold
// AssetRef handles, which read empty once the bundle is unloaded.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bundle/BundleFormat.h"

namespace engine {

class AssetObject {
public:
    virtual ~AssetObject() = default;
    const std::string& Name() const { return _name; }
    AssetKind Kind() const { return _kind; }

protected:
    AssetObject(std::string name, AssetKind kind) : _name(std::move(name)), _kind(kind) {}

private:
    friend class AssetBundle;
    std::string _name;
    AssetKind _kind;
};

// A byte buffer that skips std::vector's zero fill on resize: asset buffers are written whole
// right after they are sized, and a model bundle holds megabytes of them.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using AssetBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// The stored bytes of an asset, available for every kind.
class RawAsset : public AssetObject {
public:
    RawAsset(std::string name, AssetKind kind, AssetBytes bytes)
        : AssetObject(std::move(name), kind), _bytes(std::move(bytes)) {}
    std::span<const uint8_t> Bytes() const { return _bytes; }
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(_bytes.data()), _bytes.size()};
    }

private:
    AssetBytes _bytes;
};

// A text asset (tables, JSON): the bytes read as UTF-8 text.
class TextAsset : public AssetObject {
public:
    TextAsset(std::string name, std::string text)
        : AssetObject(std::move(name), AssetKind::Text), _text(std::move(text)) {}
    const std::string& Text() const { return _text; }

private:
    std::string _text;
};

// An asset decoded into a type of another module (an engine::Texture, an engine::AudioClip …)
// that does not derive from AssetObject. AssetBundle::LoadAsset<Texture>() answers a handle to
// the value itself, which still reads empty once the bundle is unloaded.
template <class T>
class DecodedAsset : public AssetObject {
public:
    DecodedAsset(std::string name, AssetKind kind, std::shared_ptr<T> value)
        : AssetObject(std::move(name), kind), _value(std::move(value)) {}
    const std::shared_ptr<T>& Value() const { return _value; }

private:
    std::shared_ptr<T> _value;
};

// A handle to an asset of a bundle. Reads empty once the bundle is unloaded (or when the asset
// was not found); test it before use. Main thread only.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::weak_ptr<T> ptr) : _ptr(std::move(ptr)) {}

    T* Get() const { return _ptr.lock().get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool IsValid() const { return !_ptr.expired(); }
    explicit operator bool() const { return IsValid(); }
    // Shares ownership for as long as the caller needs the object past this frame's use; the
    // object then outlives its bundle only through this pointer.
    std::shared_ptr<T> Lock() const { return _ptr.lock(); }

private:
    std::weak_ptr<T> _ptr;
};

}  // namespace engine
