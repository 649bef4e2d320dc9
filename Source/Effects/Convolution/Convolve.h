#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace corvane::Convolve
{
/** An owned array of samples whose first element sits on a 16-byte boundary,
    for the four-at-a-time loops of the convolution. Move-only; swap exchanges
    two buffers without copying. Sized off the audio thread. */
template <typename T>
class Buffer
{
public:
    Buffer() noexcept = default;
    explicit Buffer (std::size_t n) { resize (n); }
    ~Buffer() { release(); }

    Buffer (Buffer&& other) noexcept { swap (other); }
    Buffer& operator= (Buffer&& other) noexcept
    {
        Buffer moved (std::move (other));
        swap (moved);
        return *this;
    }
    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    /** Reallocates only when n differs from the size; in every case the
        contents are zero afterwards. Allocates: not on the audio thread. */
    void resize (std::size_t n)
    {
        if (n != count)
        {
            release();
            if (n > 0)
                data = static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t { alignment }));
            count = n;
        }
        clear();
    }

    void clear() noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            data[i] = T {};
    }

    void swap (Buffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (count, other.count);
    }

    std::size_t size() const noexcept { return count; }
    T* get() noexcept { return data; }
    const T* get() const noexcept { return data; }
    T& operator[] (std::size_t i) noexcept { return data[i]; }
    const T& operator[] (std::size_t i) const noexcept { return data[i]; }

private:
    static constexpr std::size_t alignment = 16;

    void release() noexcept
    {
        if (data != nullptr)
            ::operator delete (data, std::align_val_t { alignment });
        data = nullptr;
        count = 0;
    }

    T* data = nullptr;
    std::size_t count = 0;
};

/** A spectrum of `size` bins with real and imaginary parts in separate arrays. */
struct SplitComplex
{
    SplitComplex() = default;
    explicit SplitComplex (std::size_t bins) { resize (bins); }

    void resize (std::size_t bins)
    {
        re.resize (bins);
        im.resize (bins);
    }

    void clear() noexcept
    {
        re.clear();
        im.clear();
    }

    std::size_t size() const noexcept { return re.size(); }

    Buffer<float> re;
    Buffer<float> im;
};

/** accumulator += a * b, bin by bin, over the accumulator's size. */
void complexMultiplyAccumulate (SplitComplex& accumulator, const SplitComplex& a, const SplitComplex& b) noexcept;

/** out[i] = a[i] + b[i] for n samples; out may be a or b. */
void sum (float* out, const float* a, const float* b, std::size_t n) noexcept;

/** The smallest power of two p >= x, counting from 1 (so x <= 1 gives 1). */
std::size_t nextPowerOfTwo (std::size_t x) noexcept;

/** The length of an impulse without its trailing samples below 0.000001 in
    magnitude (compared in single precision). */
std::size_t trimmedLength (const float* impulse, std::size_t length) noexcept;
} // namespace corvane::Convolve
