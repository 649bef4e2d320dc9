/*
 * Decodes a JPEG held in memory into a JUCE RGB image. decodeInto drives libjpeg in a frame
 * without destructors, reading the header and checking the size before it mallocs a packed RGB
 * buffer. decode then copies that buffer into the image and frees it. A fatal libjpeg error
 * longjmps back to the setjmp point, which frees what was made and reports corrupt.
 */
#include "Song/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace corvane
{
namespace
{
/** Everything the decoding frame needs, owned by the caller's frame so that
    nothing in it is left indeterminate by the jump back. Plain data only. */
struct DecodeState
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    // Set once jpeg_create_decompress returns, so the jump path destroys only a decompressor that
    // was created.
    bool created;
    unsigned char* pixels;
    int width;
    int height;
};

// Installed as error_exit; client_data leads back to the state whose jump buffer setjmp filled.
[[noreturn]] void onFatalError (j_common_ptr info)
{
    auto* state = static_cast<DecodeState*> (info->client_data);
    std::longjmp (state->jump, 1);
}

// Warnings (a cut stream, junk after the image) leave what was decoded; say nothing.
void onMessage (j_common_ptr, int) {}
void onOutput (j_common_ptr) {}

/** No object with a destructor may live in this function: libjpeg's fatal
    errors leave it through longjmp. */
JpegDecoder::Result decodeInto (DecodeState& s, const unsigned char* data, unsigned long size)
{
    // Reset before setjmp so the jump path always sees defined values.
    s.created = false;
    s.pixels = nullptr;
    s.width = s.height = 0;
    s.info.err = jpeg_std_error (&s.errors);
    s.info.client_data = &s; // kept by jpeg_create_decompress, which may already fail
    s.errors.error_exit = onFatalError;
    s.errors.emit_message = onMessage;
    s.errors.output_message = onOutput;

    // Second return, after onFatalError: free whatever exists and report corrupt.
    if (setjmp (s.jump) != 0)
    {
        if (s.created)
            jpeg_destroy_decompress (&s.info);
        std::free (s.pixels);
        s.pixels = nullptr;
        return JpegDecoder::Result::corrupt;
    }

    jpeg_create_decompress (&s.info);
    s.created = true;
    jpeg_mem_src (&s.info, data, size);

    if (jpeg_read_header (&s.info, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress (&s.info);
        return JpegDecoder::Result::corrupt;
    }

    // Checked before jpeg_start_decompress and malloc, so the buffer never exceeds 4096 × 4096 × 3
    // = 50,331,648 bytes.
    if (s.info.image_width == 0 || s.info.image_height == 0
        || s.info.image_width > (JDIMENSION) JpegDecoder::maxDimension
        || s.info.image_height > (JDIMENSION) JpegDecoder::maxDimension)
    {
        jpeg_destroy_decompress (&s.info);
        return JpegDecoder::Result::tooLarge;
    }

    s.info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&s.info);

    const auto rowBytes = (std::size_t) s.info.output_width * 3;
    s.pixels = static_cast<unsigned char*> (std::malloc (rowBytes * s.info.output_height));

    // The row size above assumes three components, so any other count is refused.
    if (s.pixels == nullptr || s.info.output_components != 3)
    {
        jpeg_destroy_decompress (&s.info);
        std::free (s.pixels);
        s.pixels = nullptr;
        return JpegDecoder::Result::corrupt;
    }

    while (s.info.output_scanline < s.info.output_height)
    {
        JSAMPROW row = s.pixels + rowBytes * s.info.output_scanline;
        // Rows are read one at a time, straight into their place in the buffer.
        if (jpeg_read_scanlines (&s.info, &row, 1) != 1)
            break;
    }

    s.width = (int) s.info.output_width;
    s.height = (int) s.info.output_height;
    // Abort ends decoding without reading the rest of the stream, which finishing would require.
    jpeg_abort_decompress (&s.info);
    jpeg_destroy_decompress (&s.info);
    return JpegDecoder::Result::decoded;
}
} // namespace

juce::Image JpegDecoder::decode (const void* data, std::size_t size, Result* result)
{
    auto report = [result] (Result r) {
        if (result != nullptr)
            *result = r;
    };

    // Refusing sizes above 0x7fffffff keeps the value intact through the cast to unsigned long,
    // which is at least 32 bits wide.
    if (data == nullptr || size == 0 || size > (std::size_t) 0x7fffffff)
    {
        report (Result::corrupt);
        return {};
    }

    DecodeState state;
    const auto outcome = decodeInto (state, static_cast<const unsigned char*> (data), (unsigned long) size);
    report (outcome);

    if (outcome != Result::decoded)
        return {};

    // BitmapData lives in its own scope, so it is released before the image is returned.
    juce::Image image (juce::Image::RGB, state.width, state.height, false);
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < state.height; ++y)
        {
            const unsigned char* source = state.pixels + (std::size_t) y * (std::size_t) state.width * 3;

            for (int x = 0; x < state.width; ++x, source += 3)
                reinterpret_cast<juce::PixelRGB*> (bitmap.getPixelPointer (x, y))->setARGB (255, source[0], source[1], source[2]);
        }
    }

    // The buffer came from malloc in decodeInto.
    std::free (state.pixels);
    return image;
}
} // namespace corvane
