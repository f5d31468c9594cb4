#pragma once

#include "BlockRecord.h"
#include "KeyImage.h"

#include <cstdint>
#include <initializer_list>

namespace ostrevik::testing
{

// A block record as the tests write it into an image: the one the sample keys are made of.
using Record = ostrevik::samplegen::BlockRecord;

// Calibration values in their stored order, TM_T_NULL first.
struct Calibration {
    std::uint16_t tNull = 1000, tTwo = 3000, tKor = 0, gTwo = 500, gMin = 0, gNom = 1000,
                  gMax = 1200, krPlspst = 2, pointPoz = 0;
};

// Builds key images field by field for the tests: a valid header (AA 55 04), the
// calibration above for both winches and an empty record area.
class ImageBuilder
{
public:
    ImageBuilder()
    {
        u8(0, 0xAA).u8(1, 0x55).u8(2, 0x04);
        calibration(1, {}).calibration(2, {});
    }

    ImageBuilder &bytes(const KeyImage &image)
    {
        m_image = image;
        return *this;
    }
    ImageBuilder &u8(std::size_t offset, std::uint8_t v)
    {
        m_image.bytes()[offset] = v;
        return *this;
    }
    ImageBuilder &u16(std::size_t offset, std::uint16_t v)
    {
        return u8(offset, static_cast<std::uint8_t>(v & 0xFF))
            .u8(offset + 1, static_cast<std::uint8_t>(v >> 8));
    }
    ImageBuilder &hoursMinutes(std::size_t offset, std::uint16_t hours, std::uint8_t minutes)
    {
        return u16(offset, hours).u8(offset + 2, minutes);
    }
    ImageBuilder &blockCount(std::uint16_t n) { return u16(49, n); }
    ImageBuilder &ringStart(std::uint16_t offset) { return u16(47, offset); }
    ImageBuilder &calibration(int winch, const Calibration &c)
    {
        const std::size_t base = winch == 1 ? 11 : 29;
        const std::uint16_t v[] = {c.tNull, c.tTwo, c.tKor,     c.gTwo,    c.gMin,
                                   c.gNom,  c.gMax, c.krPlspst, c.pointPoz};
        for (std::size_t i = 0; i < 9; ++i)
            u16(base + 2 * i, v[i]);
        return *this;
    }
    ImageBuilder &cycles(int winch, std::initializer_list<std::uint16_t> bands)
    {
        std::size_t offset = winch == 1 ? 57 : 82;
        for (std::uint16_t c : bands) {
            u16(offset, c);
            offset += 2;
        }
        return *this;
    }
    // band 1 to kBandCount
    ImageBuilder &loadTime(int winch, int band, std::uint16_t hours, std::uint8_t minutes)
    {
        return hoursMinutes((winch == 1 ? 67 : 92) + 3 * static_cast<std::size_t>(band - 1), hours,
                            minutes);
    }
    // Writes the record at the physical slot `index` of the record area.
    ImageBuilder &record(int index, const Record &r)
    {
        samplegen::WriteBlockRecord(m_image,
                                    kHeaderSize + kRecordSize * static_cast<std::size_t>(index), r);
        return *this;
    }

    const KeyImage &image() const { return m_image; }
    operator const KeyImage &() const { return m_image; }

private:
    KeyImage m_image;
};

} // namespace ostrevik::testing
