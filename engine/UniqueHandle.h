#pragma once
// Owns one handle the system handed out and gives it back when it goes: a file descriptor, a
// font, a connection. Close is called once, and never on Invalid.

#include <utility>

namespace pelivar {

template <typename Handle, Handle Invalid, void (*Close)(Handle)>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, Invalid)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.m_handle, Invalid));
        return *this;
    }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Invalid; }
    // Closes the handle held and keeps handle instead.
    void Reset(Handle handle = Invalid)
    {
        if (m_handle != Invalid)
            Close(m_handle);
        m_handle = handle;
    }

private:
    Handle m_handle = Invalid;
};

}  // namespace pelivar
