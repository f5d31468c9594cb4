#pragma once

#include "DecodedBlock.h"
#include "LoadedKey.h"

#include <array>
#include <string>

namespace ostrevik
{

// The blocks of a loaded key as the fuzzers look at them: whether a winch's blocks can be
// decoded at all, and the texts of one block.
class WinchDecoding
{
public:
    explicit WinchDecoding(const ostrevik::LoadedKey &key);

    // 1 or 2, from the record's own flag.
    int winchOf(int index) const;
    // The calibration alone decides, the record's own bytes never do.
    bool decodable(int winch) const { return m_decodable[winch - 1]; }
    std::array<std::string, ostrevik::kBlockRows> blockTexts(int index) const;
    // Whether decoding the block fails the way a zero in the calibration makes it fail.
    bool blockFails(int index) const;

private:
    const ostrevik::LoadedKey &m_key;
    std::array<bool, 2> m_decodable{};
};

} // namespace ostrevik
