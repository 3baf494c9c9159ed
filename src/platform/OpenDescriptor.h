/*
 * Gives a descriptor a single owner that can be moved but not copied, so two objects do not close
 * the same one. Moving leaves -1 behind, which the destructor skips.
 */
#pragma once

#include <unistd.h>
#include <utility>

// A file descriptor owned by one scope: closed when it goes, unless there was none (-1).
class OpenDescriptor
{
public:
    explicit OpenDescriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    OpenDescriptor(const OpenDescriptor &) = delete;
    OpenDescriptor &operator=(const OpenDescriptor &) = delete;
    OpenDescriptor(OpenDescriptor &&other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    OpenDescriptor &operator=(OpenDescriptor &&other) noexcept
    {
        // Taking the value into a temporary first keeps self-assignment harmless; after the swap
        // the temporary holds the old descriptor and closes it on return.
        OpenDescriptor taken(std::move(other));
        swap(*this, taken);
        return *this;
    }
    ~OpenDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    friend void swap(OpenDescriptor &a, OpenDescriptor &b) noexcept
    {
        std::swap(a.m_descriptor, b.m_descriptor);
    }

    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};
