// XMLRef<T>: an owning handle on a node of the platform XML tree (intrusive reference
// count kept in the node's wrapper). See XMLNode.h for what a reference keeps alive.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform {

template <class T>
class XMLRef {
public:
    XMLRef() = default;
    XMLRef(std::nullptr_t) {}
    // Takes a reference on `node` (which may already be referenced elsewhere).
    explicit XMLRef(T* node) : m_node(node) { retain(); }
    XMLRef(const XMLRef& other) : m_node(other.m_node) { retain(); }
    XMLRef(XMLRef&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    XMLRef(const XMLRef<U>& other) : m_node(other.get()) { retain(); }
    ~XMLRef() { drop(); }

    XMLRef& operator=(XMLRef other) noexcept
    {
        std::swap(m_node, other.m_node);
        return *this;
    }

    T* get() const { return m_node; }
    T* operator->() const { return m_node; }
    T& operator*() const { return *m_node; }
    explicit operator bool() const { return m_node != nullptr; }
    void reset() { XMLRef().swapWith(*this); }

    friend bool operator==(const XMLRef& a, const XMLRef& b) { return a.m_node == b.m_node; }
    friend bool operator==(const XMLRef& a, std::nullptr_t) { return a.m_node == nullptr; }

private:
    void swapWith(XMLRef& other) { std::swap(m_node, other.m_node); }
    void retain() const
    {
        if (m_node)
            m_node->retain();
    }
    void drop()
    {
        if (m_node)
            std::exchange(m_node, nullptr)->release();
    }

    T* m_node = nullptr;
};

// A reference on a node the caller holds as a plain pointer.
template <class T>
XMLRef<T> makeXMLRef(T* node)
{
    return XMLRef<T>(node);
}

}  // namespace platform
