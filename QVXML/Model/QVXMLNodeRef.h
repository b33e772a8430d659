// QVXMLRef<T> and QVXMLWeakRef<T>: the owning and the weak handle on a model node, with the
// interface of std::shared_ptr / std::weak_ptr that the model's callers use.
//
// The counts are intrusive: every model node is allocated (QVXMLAbstractNode's operator new)
// with an 8-byte header in front of it holding a strong and a weak count, so a node costs no
// separate control block and no enable_shared_from_this pointers (a parse makes millions of
// them). A handle can be made from a plain node pointer at any time (QVXMLRef(node)).
//
// The rules are std::shared_ptr's: the node is destroyed when the last strong handle goes; its
// block is given back when the last weak handle goes too (the strong handles together hold one
// weak count). Both counts are atomic: a tree is handed from the markup thread to the main
// thread and freed on the closing worker, and marked-up texts keep weak handles to its nodes.
//
// Every model class derives from QVXMLAbstractNode alone, so a node's address is that of its
// QVXMLAbstractNode part and the handles find the header without the node's complete type.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

class QVXMLAbstractNode;

namespace QVXMLNodeCounts {

struct Header {
    std::atomic<std::uint32_t> strong;
    std::atomic<std::uint32_t> weak;  // the weak handles, plus one while there is a strong one
};
static_assert(sizeof(Header) == 8, "the header keeps a node's block 8-byte aligned");

inline Header& headerOf(const void* node)
{
    return *reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(node)) - sizeof(Header));
}

inline void retain(const void* node)
{
    headerOf(node).strong.fetch_add(1, std::memory_order_relaxed);
}

// A strong count on a node whose last strong handle may be going on another thread: false
// once the node is being destroyed.
inline bool retainIfAlive(const void* node)
{
    std::atomic<std::uint32_t>& strong = headerOf(node).strong;
    std::uint32_t count = strong.load(std::memory_order_relaxed);
    while (count != 0) {
        if (strong.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    }
    return false;
}

// Destroys the node (the last strong count went).
void destroy(const void* node);

inline void release(const void* node)
{
    if (headerOf(node).strong.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroy(node);
}

inline void retainWeak(const void* node)
{
    headerOf(node).weak.fetch_add(1, std::memory_order_relaxed);
}

// Gives the node's block back when this was its last count of any kind.
void releaseWeak(const void* node);

inline std::uint32_t strongCount(const void* node)
{
    return headerOf(node).strong.load(std::memory_order_relaxed);
}

}  // namespace QVXMLNodeCounts

template <class T>
class QVXMLRef {
public:
    using element_type = T;

    QVXMLRef() = default;
    QVXMLRef(std::nullptr_t) {}
    // Takes a strong count on `node`, a live model node (or null).
    explicit QVXMLRef(T* node) : m_node(node) { retain(); }
    QVXMLRef(const QVXMLRef& other) : m_node(other.m_node) { retain(); }
    QVXMLRef(QVXMLRef&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    QVXMLRef(const QVXMLRef<U>& other) : m_node(other.get())
    {
        retain();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    QVXMLRef(QVXMLRef<U>&& other) noexcept : m_node(other.release())
    {}
    ~QVXMLRef()
    {
        if (m_node)
            QVXMLNodeCounts::release(m_node);
    }

    QVXMLRef& operator=(const QVXMLRef& other)
    {
        QVXMLRef(other).swap(*this);
        return *this;
    }
    QVXMLRef& operator=(QVXMLRef&& other) noexcept
    {
        QVXMLRef(std::move(other)).swap(*this);
        return *this;
    }
    QVXMLRef& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    T* get() const { return m_node; }
    T* operator->() const { return m_node; }
    T& operator*() const { return *m_node; }
    explicit operator bool() const { return m_node != nullptr; }
    void reset() { QVXMLRef().swap(*this); }
    void swap(QVXMLRef& other) noexcept { std::swap(m_node, other.m_node); }
    long use_count() const { return m_node ? long(QVXMLNodeCounts::strongCount(m_node)) : 0; }

    // Hands the count over to the caller's pointer (for the converting moves).
    T* release() { return std::exchange(m_node, nullptr); }
    // A handle that takes over a count the caller already holds.
    static QVXMLRef adopt(T* node)
    {
        QVXMLRef ref;
        ref.m_node = node;
        return ref;
    }

    template <class U>
    friend bool operator==(const QVXMLRef& a, const QVXMLRef<U>& b)
    {
        return a.address() == b.address();
    }
    friend bool operator==(const QVXMLRef& a, std::nullptr_t) { return a.m_node == nullptr; }
    template <class U>
    friend bool operator<(const QVXMLRef& a, const QVXMLRef<U>& b)
    {
        return std::less<const void*>()(a.address(), b.address());
    }

    const void* address() const { return m_node; }

private:
    void retain() const
    {
        if (m_node)
            QVXMLNodeCounts::retain(m_node);
    }

    T* m_node = nullptr;
};

template <class T>
class QVXMLWeakRef {
public:
    QVXMLWeakRef() = default;
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    QVXMLWeakRef(const QVXMLRef<U>& node) : m_node(node.get())
    {
        retain();
    }
    // A weak count on a plain node pointer (a node watching itself).
    explicit QVXMLWeakRef(T* node) : m_node(node) { retain(); }
    QVXMLWeakRef(const QVXMLWeakRef& other) : m_node(other.m_node) { retain(); }
    QVXMLWeakRef(QVXMLWeakRef&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}
    ~QVXMLWeakRef()
    {
        if (m_node)
            QVXMLNodeCounts::releaseWeak(m_node);
    }

    QVXMLWeakRef& operator=(QVXMLWeakRef other) noexcept
    {
        std::swap(m_node, other.m_node);
        return *this;
    }

    QVXMLRef<T> lock() const
    {
        return m_node && QVXMLNodeCounts::retainIfAlive(m_node) ? QVXMLRef<T>::adopt(m_node) : QVXMLRef<T>();
    }
    bool expired() const { return !m_node || QVXMLNodeCounts::strongCount(m_node) == 0; }
    void reset() { QVXMLWeakRef().swap(*this); }
    void swap(QVXMLWeakRef& other) noexcept { std::swap(m_node, other.m_node); }

private:
    void retain() const
    {
        if (m_node)
            QVXMLNodeCounts::retainWeak(m_node);
    }

    T* m_node = nullptr;
};

// The casts of std::shared_ptr for model handles.
template <class T, class U>
QVXMLRef<T> QVXMLStaticCast(const QVXMLRef<U>& node)
{
    return QVXMLRef<T>(static_cast<T*>(node.get()));
}

template <class T, class U>
QVXMLRef<T> QVXMLConstCast(const QVXMLRef<U>& node)
{
    return QVXMLRef<T>(const_cast<T*>(node.get()));
}

template <class T, class U>
QVXMLRef<T> QVXMLDynamicCast(const QVXMLRef<U>& node)
{
    return QVXMLRef<T>(dynamic_cast<T*>(node.get()));
}

template <class T>
struct std::hash<QVXMLRef<T>> {
    std::size_t operator()(const QVXMLRef<T>& node) const noexcept { return std::hash<const void*>()(node.address()); }
};
