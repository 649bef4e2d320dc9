#pragma once

#include "Updates/VorlanClient.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <vector>

namespace corvane::test
{
inline std::vector<uint8_t> bytesFromHex (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

/** The download server's side of a ticket request: its own key pair, and the
    decryption of a renew body with the key it shares with the client whose
    public key opens the body. */
class TicketServer
{
public:
    TicketServer() { EXPECT_TRUE (VorlanClient::createKeyPair (keys)); }

    juce::String keyText() const { return juce::MemoryBlock (keys.publicKey.data(), 32).toBase64Encoding(); }

    /** The plain bytes of a body; empty (and a failed expectation) when it cannot be read. */
    std::vector<uint8_t> decrypt (const juce::String& bodyText) const
    {
        juce::MemoryBlock body;
        if (! body.fromBase64Encoding (bodyText) || body.getSize() < 48 || (body.getSize() - 32) % 16 != 0)
        {
            ADD_FAILURE() << "a body of " << body.getSize() << " bytes";
            return {};
        }
        const auto* bytes = static_cast<const uint8_t*> (body.getData());
        std::array<uint8_t, 32> u {}, shared {};
        if (! VorlanClient::edwardsToMontgomery (bytes, u.data())
            || ! VorlanClient::x25519 (keys.privateKey.data(), u.data(), shared.data()))
        {
            ADD_FAILURE() << "no shared key";
            return {};
        }

        std::vector<uint8_t> plain (body.getSize() - 32);
        auto* context = EVP_CIPHER_CTX_new();
        int written = 0;
        const auto ok = EVP_DecryptInit_ex (context, EVP_aes_128_cbc(), nullptr, shared.data(), shared.data() + 16) == 1
                        && EVP_CIPHER_CTX_set_padding (context, 0) == 1
                        && EVP_DecryptUpdate (context, plain.data(), &written, bytes + 32, (int) plain.size()) == 1;
        EVP_CIPHER_CTX_free (context);
        EXPECT_TRUE (ok);
        EXPECT_EQ ((size_t) written, plain.size());
        return plain;
    }

    /** The text of a body up to its zero byte. */
    juce::String text (const juce::String& bodyText) const
    {
        const auto plain = decrypt (bodyText);
        return juce::String::fromUTF8 ((const char*) plain.data(), (int) std::strlen ((const char*) plain.data()));
    }

private:
    VorlanClient::KeyPair keys;
};
} // namespace corvane::test
