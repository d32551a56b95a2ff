#pragma once

#include <utility>

// Holds something of the firmware's, and gives it back through `release` unless it is kept. That
// makes a failure path a plain return. No owner may end between the final memory map and the exit
// from boot services, or after it.
template <typename T, auto release>
class owner {
public:
    owner() = default;
    explicit owner(T* held) : held_(held) {}
    owner(owner&& other) noexcept : held_(other.keep()) {}
    ~owner() { release(held_); }

    // Gives back what was held before.
    void reset(T* held) { release(std::exchange(held_, held)); }

    // Lets go without giving back: it is the caller's or the kernel's from here on.
    T* keep() { return std::exchange(held_, nullptr); }

    T* get() const { return held_; }
    auto& operator*() const { return *held_; }
    T* operator->() const { return held_; }

private:
    T* held_ = nullptr; // `release` accepts nullptr
};
