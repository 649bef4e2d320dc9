/*
 * Checks the client's cryptographic pieces against fixed vectors and against OpenSSL: key pairs
 * from a seed, X25519, AES-CBC over whole blocks, and the map from an Edwards public key to its
 * Montgomery u. It then feeds encryptRequestBody server key texts that must be refused. Through
 * the test TicketServer, it checks that an accepted body decrypts to its text plus zero padding.
 */
#include "Updates/TicketServer.h"
#include "Updates/VorlanClient.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace corvane
{
using test::bytesFromHex;
using test::TicketServer;

TEST (VorlanClientCrypto, Ed25519KeyOfTheRfc8032FirstTest)
{
    const auto seed = bytesFromHex ("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    VorlanClient::KeyPair keys;
    ASSERT_TRUE (VorlanClient::keyPairFromSeed (seed.data(), keys));
    EXPECT_EQ (std::vector<uint8_t> (keys.publicKey.begin(), keys.publicKey.end()),
               bytesFromHex ("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
    // The private key is the clamped SHA-512 of the seed.
    EXPECT_EQ (keys.privateKey[0] & 7, 0);
    // Clamping clears the three low bits of byte 0, clears the top bit of byte 31 and sets the bit
    // below it. So byte 31 masked with 0xc0 is exactly 0x40.
    EXPECT_EQ (keys.privateKey[31] & 0xc0, 0x40);
}

TEST (VorlanClientCrypto, X25519OfTheRfc7748Vector)
{
    const auto scalar = bytesFromHex ("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4");
    const auto u = bytesFromHex ("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c");
    std::vector<uint8_t> result (32);
    ASSERT_TRUE (VorlanClient::x25519 (scalar.data(), u.data(), result.data()));
    EXPECT_EQ (result, bytesFromHex ("c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"));
}

TEST (VorlanClientCrypto, AesCbcOfTheSp80038aVector)
{
    const auto key = bytesFromHex ("2b7e151628aed2a6abf7158809cf4f3c");
    const auto iv = bytesFromHex ("000102030405060708090a0b0c0d0e0f");
    auto data = bytesFromHex ("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // Encrypts in place, so data holds the ciphertext afterwards. The 64 bytes are four whole
    // 16-byte blocks.
    ASSERT_TRUE (VorlanClient::encryptBlocks (key.data(), iv.data(), data.data(), data.size()));
    EXPECT_EQ (data, bytesFromHex ("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                   "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"));

    std::vector<uint8_t> partial (20);
    // 20 bytes are not a multiple of 16, so the call fails rather than padding.
    EXPECT_FALSE (VorlanClient::encryptBlocks (key.data(), iv.data(), partial.data(), partial.size()));
}

TEST (VorlanClientCrypto, EdwardsMapGivesTheX25519KeyOfTheSameScalar)
{
    // Fresh random key pairs for 64 rounds, since the map must hold for any key, not just one
    // vector.
    for (int round = 0; round < 64; ++round)
    {
        VorlanClient::KeyPair keys;
        ASSERT_TRUE (VorlanClient::createKeyPair (keys));

        std::array<uint8_t, 32> u {};
        ASSERT_TRUE (VorlanClient::edwardsToMontgomery (keys.publicKey.data(), u.data()));

        // OpenSSL clamps the same private scalar and derives its X25519 public key. That key must
        // equal the u the client computed from the Edwards public key.
        EVP_PKEY* montgomery = EVP_PKEY_new_raw_private_key (EVP_PKEY_X25519, nullptr, keys.privateKey.data(), 32);
        ASSERT_NE (montgomery, nullptr);
        std::array<uint8_t, 32> expected {};
        size_t size = expected.size();
        ASSERT_EQ (EVP_PKEY_get_raw_public_key (montgomery, expected.data(), &size), 1);
        EVP_PKEY_free (montgomery);
        EXPECT_EQ (u, expected) << "round " << round;
    }
}

TEST (VorlanClientCrypto, ServerKeysWithoutASharedKeyAreRefused)
{
    struct Case
    {
        const char* name;
        const char* y; // little-endian hex
        bool sends;
    };
    // The key is an Edwards y in little-endian order, mapped by the standard u = (1 + y) / (1 - y)
    // mod p. y = 1 leaves the denominator zero, so there is no u. y = 0, p - 1 and p lead to an
    // all-zero shared key. Values at or above p are reduced first, so p + 1 acts like 1 and p + 2
    // like 2. The top bit is dropped as the sign.
    const Case cases[] = {
        { "y = 1 has no u", "0100000000000000000000000000000000000000000000000000000000000000", false },
        { "y = p + 1 has no u", "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false },
        { "y = 0 gives zero", "0000000000000000000000000000000000000000000000000000000000000000", false },
        { "y = p - 1 gives zero", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false },
        { "y = p gives zero", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false },
        { "y = p + 2 is read mod p", "efffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true },
        { "the sign bit is ignored", "efffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", true },
    };
    VorlanClient::KeyPair keys;
    ASSERT_TRUE (VorlanClient::createKeyPair (keys));
    for (const auto& c : cases)
    {
        const auto y = bytesFromHex (c.y);
        const auto text = juce::MemoryBlock (y.data(), y.size()).toBase64Encoding();
        // Only has_value() is checked: a refused key yields an empty optional, and the test would
        // fail on a throw.
        EXPECT_EQ (VorlanClient::encryptRequestBody ("email=a@b.c&id=none", keys, text).has_value(), c.sends) << c.name;
    }
}

TEST (VorlanClientCrypto, KeyTextsThatCannotCarryAKeyAreRefused)
{
    VorlanClient::KeyPair keys;
    ASSERT_TRUE (VorlanClient::createKeyPair (keys));
    // Key texts use the MemoryBlock base64 form: a byte count, a dot, then the data. These give a
    // negative count, a count with no data, a count far beyond its data, no text, no count, and a
    // count of 31, one byte short of a key.
    for (const auto* text : { "-1.AAAA", "32.", "1500000000.A", "", "not a key", "31.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" })
        EXPECT_FALSE (VorlanClient::encryptRequestBody ("email=&id=none", keys, text).has_value()) << text;
}

TEST (VorlanClientCrypto, TheServerReadsTheBody)
{
    const TicketServer server;
    struct Case
    {
        const char* name;
        juce::String text;
        size_t blocks;
    };
    // The body is zero-padded to whole 16-byte blocks and always gets at least one pad byte, so
    // blocks = bytes / 16 + 1. 15 bytes give 1 block, 16 give 2, 31 give 2 and 32 give 3. The
    // accented letter counts as two UTF-8 bytes.
    const Case cases[] = {
        { "15 bytes give one block", "email=a@b&id=xy", 1 },
        { "16 bytes give two blocks", "email=ab@c&id=xy", 2 },
        // 15 characters but 16 bytes
        { "UTF-8 bytes are counted", juce::String::fromUTF8 ("email=\xc3\xa9@b&id=xy"), 2 },
        { "an empty e-mail keeps its text", "email=&id=none", 1 },
        { "31 bytes give two blocks", "email=someone@example.org&id=ab", 2 },
        { "32 bytes give three blocks", "email=someone@example.org&id=abc", 3 },
    };
    for (const auto& c : cases)
    {
        VorlanClient::KeyPair keys;
        ASSERT_TRUE (VorlanClient::createKeyPair (keys));
        const auto body = VorlanClient::encryptRequestBody (c.text, keys, server.keyText());
        ASSERT_TRUE (body.has_value()) << c.name;

        const auto plain = server.decrypt (*body);
        ASSERT_EQ (plain.size(), c.blocks * 16) << c.name;
        // The length is taken in UTF-8 bytes, not characters, since bytes are what was encrypted.
        const auto textBytes = c.text.getNumBytesAsUTF8();
        EXPECT_EQ (std::string ((const char*) plain.data(), textBytes), c.text.toStdString()) << c.name;
        // Every byte after the text must be zero padding.
        for (size_t i = textBytes; i < plain.size(); ++i)
            EXPECT_EQ (plain[i], 0) << c.name << " byte " << i;
    }
}

TEST (VorlanClientCrypto, EachRequestHasItsOwnKeyAndCiphertext)
{
    const TicketServer server;
    VorlanClient::KeyPair first, second;
    ASSERT_TRUE (VorlanClient::createKeyPair (first));
    ASSERT_TRUE (VorlanClient::createKeyPair (second));
    const auto a = VorlanClient::encryptRequestBody ("email=a@b.c&id=none", first, server.keyText());
    const auto b = VorlanClient::encryptRequestBody ("email=a@b.c&id=none", second, server.keyText());
    ASSERT_TRUE (a.has_value() && b.has_value());

    juce::MemoryBlock blockA, blockB;
    ASSERT_TRUE (blockA.fromBase64Encoding (*a) && blockB.fromBase64Encoding (*b));
    // The 19-byte text takes two blocks, 32 bytes, so the other 32 of the 64 decoded bytes are a
    // leading part.
    ASSERT_EQ (blockA.getSize(), 64u);
    // Both halves must differ: a fresh key pair changes the leading 32 bytes and the ciphertext of
    // the same text.
    EXPECT_NE (std::memcmp (blockA.getData(), blockB.getData(), 32), 0);
    EXPECT_NE (std::memcmp ((const char*) blockA.getData() + 32, (const char*) blockB.getData() + 32, 32), 0);
}

TEST (VorlanClientCrypto, OnlyTheFirst32BytesOfALongerServerKeyCount)
{
    const TicketServer server;
    juce::MemoryBlock longer;
    ASSERT_TRUE (longer.fromBase64Encoding (server.keyText()));
    // 14 extra bytes after the 32-byte key. The body must still decrypt, so only the first 32
    // bytes were used.
    longer.append ("trailing bytes", 14);

    VorlanClient::KeyPair keys;
    ASSERT_TRUE (VorlanClient::createKeyPair (keys));
    const auto body = VorlanClient::encryptRequestBody ("email=x@y.z&id=none", keys, longer.toBase64Encoding());
    ASSERT_TRUE (body.has_value());
    const auto plain = server.decrypt (*body);
    // Reading the plaintext as a C string works because the padding puts a zero right after the
    // text.
    EXPECT_EQ (std::string ((const char*) plain.data()), "email=x@y.z&id=none");
}
} // namespace corvane
