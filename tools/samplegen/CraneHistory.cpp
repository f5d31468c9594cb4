/*
 * Invents the working life of a crane for a sample key. The constructor draws the calibration and
 * dates, then walks day by day through the lifts, adding up cycles, load time and motor minutes as
 * it goes, so that the totals and the records agree. The load percent of a lift comes from the
 * decoder, by way of LoadGauge. One seeded random stream feeds everything, so adding or moving a
 * draw changes all that is drawn after it.
 */
#include "CraneHistory.h"

#include "DecodedBlock.h"
#include "SampleImage.h"
#include "SampleRandom.h"
#include "WinchScale.h"

#include <chrono>
#include <stdexcept>

namespace ostrevik::samplegen
{

namespace
{

using namespace std::chrono;

// From this load on the limiter stops the hoist and puts its relay into protection.
constexpr int kTripPercent = 105;
// From this load on the operator is warned: the control signal.
constexpr int kControlPercent = 90;

// How long a crane of one kind has been in use, the chance in percent that it works on a given
// day, and how many lifts are planned for a working day.
struct KindProfile {
    int spanDaysMin, spanDaysMax;
    double weekdayWorkPercent, weekendWorkPercent;
    int liftsPerDayMin, liftsPerDayMax;
};

KindProfile ProfileOf(SampleKind kind)
{
    switch (kind) {
    case SampleKind::New:
        return {55, 80, 80, 5, 1, 5};
    case SampleKind::Partial:
        return {700, 950, 50, 5, 2, 12};
    // The busiest profile, because its lifts must outnumber kMaxRecords while those of the other
    // kinds must not; the constructor checks this at its end.
    case SampleKind::FullRing:
        return {1300, 1600, 85, 15, 20, 60};
    }
    return {};
}

Calibration MakeCalibration(SampleRandom &random, int winch)
{
    static const int mainCapacities[] = {5000, 8000, 10000};
    static const int auxCapacities[] = {2000, 3000, 5000};
    const int nominal = (winch == 1 ? mainCapacities : auxCapacities)[random.between(0, 2)];
    const int reeving = random.between(0, 1) == 0 ? 2 : 4;
    const int zero = random.between(400, 900);
    const int second = random.between(3000, 9000);
    // The second calibration point is a test weight of 60 to 100 % of the rope's share.
    const int testLoad = nominal / reeving * random.between(60, 100) / 100 / 10 * 10;
    // The positions matter, as LoadGauge reads the zero, second point, test load, capacity and
    // reeving by index. The test load is cut to a multiple of 10: capacity 5000 on 4 ropes at 73 %
    // gives 912, stored as 910.
    return {static_cast<std::uint16_t>(zero),
            static_cast<std::uint16_t>(second),
            static_cast<std::uint16_t>(random.between(0, 40)),
            static_cast<std::uint16_t>(testLoad),
            static_cast<std::uint16_t>(nominal / 20),
            static_cast<std::uint16_t>(nominal),
            static_cast<std::uint16_t>(nominal * 11 / 10),
            static_cast<std::uint16_t>(reeving),
            static_cast<std::uint16_t>(random.between(0, 3))};
}

// Band 0 is a lift too light to count. The edges belong to the upper band: 24 % is band 1, 25 % is
// band 2, and from 100 % on it is band 5.
int BandOf(int percent)
{
    if (percent < 5)
        return 0;
    if (percent >= 100)
        return 5;
    return percent < 25 ? 1 : percent < 50 ? 2 : percent < 75 ? 3 : 4;
}

// The load the recorder will show for a lift, worked out by the decoder itself so that
// the header's band counters agree with what the records show.
class LoadGauge
{
public:
    explicit LoadGauge(const std::array<Calibration, 2> &calibration)
    {
        // Both calibrations must be in the image before the scales are derived from it.
        WriteCalibration(m_image, 1, calibration[0]);
        WriteCalibration(m_image, 2, calibration[1]);
        m_scales = DeriveWinchScales(m_image);
        m_calibration = calibration;
    }

    // The sensor reading for a load of tenths/10 percent of the winch's capacity.
    std::uint16_t rawLoad(int winch, int tenths) const
    {
        const Calibration &c = m_calibration[static_cast<std::size_t>(winch - 1)];
        const std::int64_t span = c[1] - c[0];
        const std::int64_t divisor = 1000LL * c[3] * c[7];
        // Adding half the divisor rounds to the nearest reading. With zero 500, second point 6500,
        // test load 1000, capacity 5000 and 4 ropes, 800 tenths is 4000 in all or 1000 per rope,
        // which is the test load, and the result is 6500.
        return static_cast<std::uint16_t>(c[0] + (tenths * c[5] * span + divisor / 2) / divisor);
    }

    int percent(const Lift &lift)
    {
        // Overwrites the first record of a scratch image, so each call replaces the last lift. The
        // lift's load, inputs and flags must be set before the call, since the decoder sees only
        // the stored bytes.
        WriteBlockRecord(m_image, kHeaderSize, lift);
        return DecodeBlock(m_image, m_scales, 0).LoadPercent;
    }

private:
    KeyImage m_image;
    WinchScales m_scales{};
    std::array<Calibration, 2> m_calibration{};
};

} // namespace

CraneHistory::CraneHistory(SampleKind kind, std::uint32_t seed)
{
    SampleRandom random(seed);
    const KindProfile profile = ProfileOf(kind);
    m_limiterId = static_cast<std::uint16_t>(random.between(1000, 9999));
    m_calibration = {MakeCalibration(random, 1), MakeCalibration(random, 2)};
    LoadGauge gauge(m_calibration);

    // Days stop at 28 so that the date exists in every month.
    const sys_days installed = sys_days(year(2018 + random.between(0, 3)) /
                                        month(static_cast<unsigned>(random.between(1, 12))) /
                                        day(static_cast<unsigned>(random.between(1, 28))));
    const sys_days read =
        installed + days(random.between(profile.spanDaysMin, profile.spanDaysMax));
    const year_month_day installedDate(installed);
    // Year and month as one number: March 2019 becomes 1903.
    m_installDate =
        static_cast<std::uint16_t>((static_cast<int>(installedDate.year()) % 100) * 100 +
                                   static_cast<int>(static_cast<unsigned>(installedDate.month())));

    // Cranes differ in how hard they are worked: shares of the lifts in bands 1 to 5.
    static const int dutyWeights[][kBandCount] = {
        {50, 28, 12, 7, 3}, {38, 28, 18, 12, 4}, {15, 20, 28, 30, 7}};
    const int(&bandWeights)[kBandCount] = dutyWeights[random.between(0, 2)];
    // Percent limits that match the edges in BandOf. Loads are drawn in tenths, so the first range
    // runs from 5.0 to 24.9 %.
    static const int bandLow[] = {5, 25, 50, 75, 100};
    static const int bandHigh[] = {24, 49, 74, 99, 115};

    for (sys_days today = installed; today < read; today += days(1)) {
        const bool weekend = weekday(today) == Saturday || weekday(today) == Sunday;
        if (!random.chance(weekend ? profile.weekendWorkPercent : profile.weekdayWorkPercent))
            continue;
        const year_month_day date(today);
        // Times are seconds since midnight. A shift starts between 7:00 and 8:00 and ends by
        // 19:00, so the clock never passes into the next day.
        const int shiftStart = 7 * 3600 + random.between(0, 60) * 60;
        const int shiftEnd = shiftStart + random.between(8 * 60, 11 * 60) * 60;
        const int liftsToday = random.between(profile.liftsPerDayMin, profile.liftsPerDayMax);
        int clock = shiftStart;
        for (int n = 0; n < liftsToday; ++n) {
            Lift lift;
            lift.winch = random.chance(75) ? 1 : 2;
            const bool fault = random.chance(0.3);
            const std::size_t band = random.pick(bandWeights);
            // Heavier lifts may last longer: up to 240 s in the lowest band and 600 s in the
            // highest.
            const int duration = fault ? random.between(5, 30)
                                       : random.between(40, 240 + 90 * static_cast<int>(band));
            // The clock moves past a pause and the lift itself, so a record carries the time the
            // lift ended. The first lift that would reach the shift's end closes the day, which
            // can leave fewer lifts than planned.
            clock += random.between(1, 12) * 60 + duration;
            if (clock >= shiftEnd)
                break;
            lift.day = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
            lift.month = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
            lift.hour = static_cast<std::uint8_t>(clock / 3600);
            lift.minute = static_cast<std::uint8_t>(clock / 60 % 60);
            lift.second = static_cast<std::uint8_t>(clock % 60);
            lift.duration = duration;
            lift.periodHours = static_cast<std::uint8_t>(duration / 3600);
            lift.periodMinutes = static_cast<std::uint8_t>(duration / 60 % 60);
            lift.periodSeconds = static_cast<std::uint8_t>(duration % 60);
            // Bit 0 is set in every lift, and bit 1 or 2 follows the winch.
            lift.inputs = static_cast<std::uint8_t>(0x01 | (lift.winch == 1 ? 0x02 : 0x04));
            for (int bit = 3; bit <= 6; ++bit) {
                if (random.chance(10))
                    lift.inputs |= static_cast<std::uint8_t>(1u << bit);
            }
            if (random.chance(2))
                lift.inputs |= 0x80;
            const std::uint8_t relay = lift.winch == 2 ? kRelay2Protect : kRelay1Protect;
            lift.flags = lift.winch == 2 ? kWinch2 : 0;
            if (fault) {
                // A broken sensor line reads near full scale; the limiter stops the hoist.
                lift.rawLoad = static_cast<std::uint16_t>(65535 - random.between(0, 15));
                lift.flags |= kSensorFault | kLockOccurred | relay;
            } else {
                lift.rawLoad = gauge.rawLoad(
                    lift.winch, random.between(bandLow[band] * 10, bandHigh[band] * 10 + 9));
            }
            if (!fault) {
                // The decoded percent decides the flags and the band, not the drawn tenths,
                // because rounding on the way to a reading may shift it.
                const int percent = gauge.percent(lift);
                if ((percent >= kControlPercent && random.chance(60)) || random.chance(1))
                    lift.flags |= kControlOccurred;
                if (percent >= kTripPercent) {
                    lift.flags |= kLockOccurred | relay;
                    // Motor time of the earlier days plus this shift so far: 1200 minutes, a start
                    // at 7:30 and a lift at 9:00 give 1290. A later overload replaces the value.
                    m_lastOverloadMotorMinutes =
                        m_motorMinutes + static_cast<std::uint32_t>((clock - shiftStart) / 60);
                }
                lift.band = BandOf(percent);
            }
            // A lift in band 0 still gets its record below but adds to no counter.
            if (lift.band > 0) {
                auto &cycles = m_cycles[static_cast<std::size_t>(lift.winch - 1)]
                                       [static_cast<std::size_t>(lift.band - 1)];
                if (cycles == 0xFFFF)
                    throw std::runtime_error("a cycle counter of the sample overflows");
                ++cycles;
                m_loadSeconds[static_cast<std::size_t>(lift.winch - 1)]
                             [static_cast<std::size_t>(lift.band - 1)] +=
                    static_cast<std::uint32_t>(duration);
            }
            m_lifts.push_back(lift);
        }
        // The motor runs for the whole shift, not just during lifts. It is added after the day's
        // lifts because an overload above counts from the total of the days before.
        m_motorMinutes += static_cast<std::uint32_t>((shiftEnd - shiftStart) / 60);
    }

    const year_month_day readDate(read);
    m_readingTime = {static_cast<std::uint8_t>(static_cast<unsigned>(readDate.day())),
                     static_cast<std::uint8_t>(static_cast<unsigned>(readDate.month())),
                     static_cast<std::uint8_t>(random.between(8, 16)),
                     static_cast<std::uint8_t>(random.between(0, 59))};

    // The lifts are all kept, even beyond what the ring can hold; exactly kMaxRecords of them does
    // not count as full.
    const bool full = m_lifts.size() > static_cast<std::size_t>(kMaxRecords);
    if ((kind == SampleKind::FullRing) != full)
        throw std::runtime_error("the history does not fill the record area as its kind asks");
}

std::uint32_t CraneHistory::loadMinutes(int winch, int band) const
{
    // Winch and band count from 1. Seconds are summed first and divided only here, so two lifts of
    // 40 s make 1 minute instead of none.
    return m_loadSeconds[static_cast<std::size_t>(winch - 1)][static_cast<std::size_t>(band - 1)] /
           60;
}

} // namespace ostrevik::samplegen
