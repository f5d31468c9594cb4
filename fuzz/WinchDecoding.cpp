/*
 * Settles at construction which winches have nonzero divisors, then decodes single blocks on
 * demand from the key it refers to, which must outlive it.
 */
#include "WinchDecoding.h"

#include "FloatingPointError.h"
#include "WinchCalibration.h"

namespace ostrevik
{

namespace
{

bool Decodable(const LoadedKey &key, int winch)
{
    try {
        // DecodeBlock divides the load by both values, so a zero in either makes it throw.
        return SensorScale(key.image, key.scales[winch - 1], winch) != 0.0f &&
               key.scales[winch - 1].PercentUnit != 0.0f;
    } catch (const FloatingPointError &) {
        return false;
    }
}

} // namespace

WinchDecoding::WinchDecoding(const LoadedKey &key)
    : m_key(key), m_decodable{Decodable(key, 1), Decodable(key, 2)}
{
}

int WinchDecoding::winchOf(int index) const
{
    // The record's flags byte: for index 0, 107 + 11 = 118.
    return (m_key.records.byteAt(kHeaderSize + kRecordSize * static_cast<std::size_t>(index) + 11) &
            kWinch2)
               ? 2
               : 1;
}

std::array<std::string, kBlockRows> WinchDecoding::blockTexts(int index) const
{
    return DecodeBlock(m_key.records, m_key.scales, index).texts;
}

bool WinchDecoding::blockFails(int index) const
{
    // Only the arithmetic error counts as failing; std::out_of_range for a bad index passes
    // through.
    try {
        blockTexts(index);
    } catch (const FloatingPointError &) {
        return true;
    }
    return false;
}

} // namespace ostrevik
