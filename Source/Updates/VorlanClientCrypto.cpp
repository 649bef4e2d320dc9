// The ticket request's cryptography, on OpenSSL's libcrypto. The protocol
// needs two things libcrypto lacks: the map from an Ed25519 key to its X25519
// u coordinate, and zero padding.
#include "Patches/ModuleStateText.h"
#include "Updates/VorlanClient.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace corvane
{
namespace
{
// The size of every key, u coordinate, scalar and shared secret here; the 32-byte shared secret is
// split into two blocks of blockBytes, the first the AES key and the second the IV.
constexpr size_t keyBytes = 32;
constexpr size_t blockBytes = 16;

// Deleters for std::unique_ptr, so every early return below frees the libcrypto objects it has
// made.
struct FreePkey
{
    void operator() (EVP_PKEY* key) const { EVP_PKEY_free (key); }
};
struct FreePkeyContext
{
    void operator() (EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free (context); }
};
struct FreeCipherContext
{
    void operator() (EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free (context); }
};
struct FreeBignumContext
{
    void operator() (BN_CTX* context) const { BN_CTX_free (context); }
};
struct FreeBignum
{
    // BN_clear_free zeroes the number's memory before freeing it.
    void operator() (BIGNUM* number) const { BN_clear_free (number); }
};

using Pkey = std::unique_ptr<EVP_PKEY, FreePkey>;
using Bignum = std::unique_ptr<BIGNUM, FreeBignum>;

/** Wipes a secret buffer when it goes out of scope. */
template <size_t N>
struct SecretBytes
{
    std::array<uint8_t, N> bytes {};
    // OPENSSL_cleanse is used because a plain memset before destruction may be removed by the
    // compiler.
    ~SecretBytes() { OPENSSL_cleanse (bytes.data(), N); }
    uint8_t* data() noexcept { return bytes.data(); }
};

// Standard X25519 clamping: the low three bits are cleared, making the scalar a multiple of 8, bit
// 255 is cleared and bit 254 is set; e.g. a last byte of 0x00 becomes 0x40 and one of 0xFF becomes
// 0x7F.
void clamp (uint8_t* scalar)
{
    scalar[0] &= 248;
    scalar[31] &= 127;
    scalar[31] |= 64;
}
} // namespace

// The seed is wiped when this returns, on failure too; only its hash and the public key stay in
// `keys`.
bool VorlanClient::createKeyPair (KeyPair& keys)
{
    SecretBytes<keyBytes> seed;
    if (RAND_bytes (seed.data(), (int) keyBytes) != 1)
        return false;
    return keyPairFromSeed (seed.data(), keys);
}

// The private key is the whole 64-byte SHA-512 of the seed, but x25519 reads only its first 32
// clamped bytes. That is the same secret scalar that OpenSSL's Ed25519 derives from the seed, so
// the X25519 key matches the public key sent with the body.
bool VorlanClient::keyPairFromSeed (const uint8_t* seed, KeyPair& keys)
{
    unsigned int hashBytes = 0;
    if (EVP_Digest (seed, keyBytes, keys.privateKey.data(), &hashBytes, EVP_sha512(), nullptr) != 1 || hashBytes != 64)
        return false;
    clamp (keys.privateKey.data());

    // OpenSSL computes the public key from the same seed; the reported length must come back as
    // exactly 32.
    const Pkey key (EVP_PKEY_new_raw_private_key (EVP_PKEY_ED25519, nullptr, seed, keyBytes));
    size_t publicBytes = keys.publicKey.size();
    return key != nullptr && EVP_PKEY_get_raw_public_key (key.get(), keys.publicKey.data(), &publicBytes) == 1
           && publicBytes == keyBytes;
}

bool VorlanClient::edwardsToMontgomery (const uint8_t* edwardsKey, uint8_t* montgomeryU)
{
    std::array<uint8_t, keyBytes> encodedY {};
    std::copy (edwardsKey, edwardsKey + keyBytes, encodedY.begin());
    // Clearing the top bit drops the sign of x and leaves y, which is all that u depends on.
    encodedY[31] &= 127;

    // Example: y = 0 gives u = 1 / 1 = 1; y = 2 gives 3 / (1 - 2) = -3, written as p - 3. A y
    // encoded at or above p is first reduced mod p.
    const std::unique_ptr<BN_CTX, FreeBignumContext> context (BN_CTX_new());
    const Bignum p (BN_new()), y (BN_lebin2bn (encodedY.data(), (int) keyBytes, nullptr)), one (BN_new()),
        numerator (BN_new()), denominator (BN_new()), u (BN_new());
    if (context == nullptr || p == nullptr || y == nullptr || one == nullptr || numerator == nullptr
        || denominator == nullptr || u == nullptr)
        return false;

    // p = 2^255 - 19
    if (BN_set_bit (p.get(), 255) != 1 || BN_sub_word (p.get(), 19) != 1 || BN_one (one.get()) != 1
        || BN_nnmod (y.get(), y.get(), p.get(), context.get()) != 1
        || BN_mod_add (numerator.get(), one.get(), y.get(), p.get(), context.get()) != 1
        || BN_mod_sub (denominator.get(), one.get(), y.get(), p.get(), context.get()) != 1)
        return false;

    // y = 1 has no u: 1 - y has no inverse.
    if (BN_mod_inverse (denominator.get(), denominator.get(), p.get(), context.get()) == nullptr)
        return false;
    // numerator times the inverse of the denominator, both mod p.
    if (BN_mod_mul (u.get(), numerator.get(), denominator.get(), p.get(), context.get()) != 1)
        return false;
    // The result is below p < 2^255, so it always fits 32 little-endian bytes and is zero-padded
    // to that length.
    return BN_bn2lebinpad (u.get(), montgomeryU, (int) keyBytes) == (int) keyBytes;
}

bool VorlanClient::x25519 (const uint8_t* scalar, const uint8_t* u, uint8_t* result)
{
    // The scalar is clamped on a copy, so the caller's key is left as it is and the copy is wiped
    // on return.
    SecretBytes<keyBytes> clamped;
    std::copy (scalar, scalar + keyBytes, clamped.bytes.begin());
    clamp (clamped.data());

    const Pkey ours (EVP_PKEY_new_raw_private_key (EVP_PKEY_X25519, nullptr, clamped.data(), keyBytes));
    const Pkey peer (EVP_PKEY_new_raw_public_key (EVP_PKEY_X25519, nullptr, u, keyBytes));
    if (ours == nullptr || peer == nullptr)
        return false;
    const std::unique_ptr<EVP_PKEY_CTX, FreePkeyContext> context (EVP_PKEY_CTX_new (ours.get(), nullptr));
    // On input this is the size of `result`; on output it is the number of bytes derived, which
    // must be 32.
    size_t resultBytes = keyBytes;
    // OpenSSL refuses an all-zero result (a peer key of small order).
    return context != nullptr && EVP_PKEY_derive_init (context.get()) == 1
           && EVP_PKEY_derive_set_peer (context.get(), peer.get()) == 1
           && EVP_PKEY_derive (context.get(), result, &resultBytes) == 1 && resultBytes == keyBytes;
}

// Padding is switched off, so the length must already be whole blocks and the output has the same
// length as the input; the int limit exists because EVP takes an int length. Example: 48 bytes
// give 48 from EVP_EncryptUpdate and 0 from EVP_EncryptFinal_ex.
bool VorlanClient::encryptBlocks (const uint8_t* key, const uint8_t* iv, uint8_t* data, size_t length)
{
    if (length % blockBytes != 0 || length > (size_t) std::numeric_limits<int>::max())
        return false;
    const std::unique_ptr<EVP_CIPHER_CTX, FreeCipherContext> context (EVP_CIPHER_CTX_new());
    int written = 0, finalWritten = 0;
    return context != nullptr && EVP_EncryptInit_ex (context.get(), EVP_aes_128_cbc(), nullptr, key, iv) == 1
           && EVP_CIPHER_CTX_set_padding (context.get(), 0) == 1
           && EVP_EncryptUpdate (context.get(), data, &written, data, (int) length) == 1
           && EVP_EncryptFinal_ex (context.get(), data + written, &finalWritten) == 1
           && (size_t) (written + finalWritten) == length;
}

std::optional<juce::String> VorlanClient::encryptRequestBody (const juce::String& text, const KeyPair& keys,
                                                             const juce::String& serverKeyText)
{
    // Only the first 32 decoded bytes are used; a longer key text is accepted and its extra bytes
    // are ignored.
    const auto serverKey = ModuleStateText::decode (serverKeyText);
    if (! serverKey.has_value() || serverKey->getSize() < keyBytes)
        return std::nullopt;

    SecretBytes<keyBytes> u, shared;
    if (! edwardsToMontgomery (static_cast<const uint8_t*> (serverKey->getData()), u.data())
        || ! x25519 (keys.privateKey.data(), u.data(), shared.data()))
        return std::nullopt;

    // Example: 20 UTF-8 bytes plus the zero byte make 21, padded to 32; 15 bytes make exactly 16;
    // 16 bytes make 17, padded to 32. There is always at least one zero after the text.
    const auto textBytes = text.getNumBytesAsUTF8();
    const auto plainBytes = textBytes + 1;
    const auto paddedBytes = (plainBytes + blockBytes - 1) / blockBytes * blockBytes;

    // The block is created zero-filled, so the terminator and the padding need no writes of their
    // own. The first 32 bytes carry our public key in the clear.
    juce::MemoryBlock body (keyBytes + paddedBytes, true);
    auto* bytes = static_cast<uint8_t*> (body.getData());
    std::copy (keys.publicKey.begin(), keys.publicKey.end(), bytes);
    std::memcpy (bytes + keyBytes, text.toRawUTF8(), textBytes);

    const auto encrypted = encryptBlocks (shared.data(), shared.data() + blockBytes, bytes + keyBytes, paddedBytes);
    if (! encrypted)
    {
        // The buffer may still hold plaintext when encryption fails, so it is wiped before
        // returning.
        OPENSSL_cleanse (body.getData(), body.getSize());
        return std::nullopt;
    }
    auto result = body.toBase64Encoding();
    OPENSSL_cleanse (body.getData(), body.getSize());
    return result;
}
} // namespace corvane
