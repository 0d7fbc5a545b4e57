// The one error type of range and overflow checks, and the checked helpers
// that raise it. The application's event dispatch catches it (TApplication).
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

class ERangeError : public std::runtime_error {
public:
    explicit ERangeError(const std::string &what) : std::runtime_error(what) {}
};

// Never returns, so the code after a failed check in the helpers below is not reached.
[[noreturn]] void RaiseRangeError(const char *what, long long value, long long low, long long high);

// Converts between integer types, raising ERangeError when the value does not fit.
template <class To, class From>
To Narrow(From v)
{
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    // in_range compares the true values: -1 does not fit an unsigned To, though a plain comparison
    // could convert it first. For a 64-bit unsigned To the message gives long long's maximum as
    // the upper limit.
    if (!std::in_range<To>(v))
        RaiseRangeError("narrowing", static_cast<long long>(v),
                        static_cast<long long>(std::numeric_limits<To>::min()),
                        std::is_signed_v<To> || sizeof(To) < sizeof(long long)
                            ? static_cast<long long>(std::numeric_limits<To>::max())
                            : std::numeric_limits<long long>::max());
    return static_cast<To>(v);
}

// Fixed array indexed Low..High with every index checked.
template <class T, long long Low, long long High>
struct CheckedRange {
    // At least one element, so CheckedArray with N = 0 does not compile.
    static_assert(High >= Low);
    // Both bounds count: -2..3 gives 6 elements.
    static constexpr std::size_t Count = static_cast<std::size_t>(High - Low + 1);
    T d[Count];

    template <class I>
    T &operator[](I i)
    {
        const long long k = static_cast<long long>(i);
        // Tested before k is relied on: an unsigned 64-bit maximum becomes -1 as long long, which
        // a range starting at -1 would accept. The message names High + 1, since the real index
        // may not fit long long.
        if (!std::is_signed_v<I> && static_cast<unsigned long long>(i) > static_cast<unsigned long long>(High))
            RaiseRangeError("index", static_cast<long long>(High) + 1, Low, High);
        if (k < Low || k > High)
            RaiseRangeError("index", k, Low, High);
        // Storage starts at Low: in 1..5, index 1 is d[0].
        return d[k - Low];
    }
    // Shares the checks above; the cast is only for the call, which changes no element.
    template <class I>
    const T &operator[](I i) const { return const_cast<CheckedRange *>(this)->operator[](i); }

    static constexpr std::size_t size() { return Count; }
    // Plain pointers from here on: data()[0] is the element at Low, and no index is checked.
    T *data() { return d; }
    const T *data() const { return d; }
    T *begin() { return d; }
    T *end() { return d + Count; }
    const T *begin() const { return d; }
    const T *end() const { return d + Count; }
    void fill(const T &v) { for (auto &x : d) x = v; }
    // Bounds are part of the type, so only elements are compared, using T's own ==.
    bool operator==(const CheckedRange &o) const
    {
        for (std::size_t i = 0; i < Count; ++i)
            if (!(d[i] == o.d[i])) return false;
        return true;
    }
};

// Zero-based checked array.
template <class T, std::size_t N>
using CheckedArray = CheckedRange<T, 0, static_cast<long long>(N) - 1>;
