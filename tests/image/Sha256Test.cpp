/*
 * Checks Sha256Hex against known lowercase hex digests, from empty input to a million bytes.
 */
#include "Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::uint8_t> Bytes(const std::string &text)
{
    return {text.begin(), text.end()};
}

} // namespace

// The standard's own examples, and lengths at each edge of the padding.
TEST(Sha256Test, GivesTheStandardsDigests)
{
    EXPECT_EQ(ostrevik::Sha256Hex({}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ostrevik::Sha256Hex(Bytes("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: with the 0x80 byte and the 8-byte length that makes 65, so the padding spills into
    // a second block.
    EXPECT_EQ(
        ostrevik::Sha256Hex(Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Exactly 15,625 blocks of 64 bytes, so the padding takes a block of its own.
    EXPECT_EQ(ostrevik::Sha256Hex(std::vector<std::uint8_t>(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
