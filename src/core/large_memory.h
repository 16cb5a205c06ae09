#pragma once

#include <cstddef>
#include <new>

namespace trazolo {

// Memory for pictures and the files they come from. A first touch of each
// 4 KB page costs a fault, and on virtual machines a fault costs more than
// the decoding done in the page: a 4000 x 3000 picture is 12,000 of them.
// Blocks of a few megabytes and more are aligned to 2 MB and offered to the
// kernel for huge pages, which takes the faults down to a few dozen where
// the system allows them, and changes nothing where it does not.
// Throws std::bad_alloc like new.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* block) noexcept;

// The same, for standard containers.
template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t) noexcept { freeLarge(block); }
    template <typename U>
    bool operator==(const LargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace trazolo
