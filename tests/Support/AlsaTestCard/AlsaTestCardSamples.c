/* The card's sample formats; see AlsaTestCard.h. */
#include "AlsaTestCard.h"

#include <math.h>
#include <string.h>

/* NaN and the infinities become silence. Other values are clipped to -1..1. */
static float clampUnit (float x)
{
    if (! isfinite (x))
        return 0.0f;
    return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
}

/* The value is scaled to the signed range of bits bits. For bits 16, 1.0 gives 32768, which is
   clamped to 32767, and -1.0 gives -32768. llround rounds halves away from zero. */
static int64_t toInteger (float x, int bits)
{
    const double scale = (double) (1LL << (bits - 1));
    int64_t v = llround ((double) clampUnit (x) * scale);
    const int64_t top = (1LL << (bits - 1)) - 1;
    return v > top ? top : (v < -top - 1 ? -top - 1 : v);
}

/* The integer formats are read with memcpy in host byte order. The 3-byte format is assembled byte
   by byte. */
float cardReadSample (snd_pcm_format_t format, const uint8_t* p)
{
    switch (format)
    {
        case SND_PCM_FORMAT_FLOAT_LE:
        {
            float v;
            memcpy (&v, p, sizeof v);
            return v;
        }
        case SND_PCM_FORMAT_S32_LE:
        {
            int32_t v;
            memcpy (&v, p, sizeof v);
            return (float) ((double) v / 2147483648.0);
        }
        case SND_PCM_FORMAT_S24_LE:
        {
            uint32_t u;
            memcpy (&u, p, sizeof u);
            /* S24_LE keeps 24 bits in the low three bytes of a 32-bit word. Shifting up 8 and
               arithmetically back sign-extends bit 23, so 0x00FFFFFF reads as -1. */
            return (float) ((double) ((int32_t) (u << 8) >> 8) / 8388608.0);
        }
        case SND_PCM_FORMAT_S24_3LE:
        {
            const uint32_t u = (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16;
            return (float) ((double) ((int32_t) (u << 8) >> 8) / 8388608.0);
        }
        case SND_PCM_FORMAT_S16_LE:
        {
            int16_t v;
            memcpy (&v, p, sizeof v);
            return (float) ((double) v / 32768.0);
        }
        /* 128 is zero for U8: 0 reads as -1.0 and 255 as 0.9921875. */
        case SND_PCM_FORMAT_U8: return (float) (((double) p[0] - 128.0) / 128.0);
        /* Any format not handled here reads as silence, and writing it leaves the bytes unchanged. */
        default: return 0.0f;
    }
}

void cardWriteSample (snd_pcm_format_t format, uint8_t* p, float x)
{
    switch (format)
    {
        case SND_PCM_FORMAT_FLOAT_LE: memcpy (p, &x, sizeof x); break;
        case SND_PCM_FORMAT_S32_LE:
        {
            const int32_t v = (int32_t) toInteger (x, 32);
            memcpy (p, &v, sizeof v);
            break;
        }
        case SND_PCM_FORMAT_S24_LE:
        {
            const int32_t v = (int32_t) toInteger (x, 24);
            memcpy (p, &v, sizeof v);
            break;
        }
        case SND_PCM_FORMAT_S24_3LE:
        {
            const uint32_t v = (uint32_t) toInteger (x, 24);
            p[0] = (uint8_t) v;
            p[1] = (uint8_t) (v >> 8);
            p[2] = (uint8_t) (v >> 16);
            break;
        }
        case SND_PCM_FORMAT_S16_LE:
        {
            const int16_t v = (int16_t) toInteger (x, 16);
            memcpy (p, &v, sizeof v);
            break;
        }
        /* toInteger gives -128..127 for 8 bits, and adding 128 moves that to 0..255. */
        case SND_PCM_FORMAT_U8: p[0] = (uint8_t) (toInteger (x, 8) + 128); break;
        default: break;
    }
}
