/*
 * Runs the read as a chain of waits on one thread and gathers the reply pages into one image. Each
 * step of read() raises a flag, sends its request and spins events in endWait until a port signal
 * lowers the flag or Timer_TO uses up the count. A failed step ends the read with its text and no
 * image.
 */
#include "ReaderLink.h"

#include "ReaderPort.h"

#include <QEventLoop>

using namespace Qt::StringLiterals;

namespace
{
constexpr int kPageSize = 128;
constexpr int kLastPage = 511;
constexpr std::uint8_t kKeyInserted = 0x01;
} // namespace

ReaderLink::ReaderLink(ReaderPort &port, QObject *parent, std::chrono::milliseconds tickInterval)
    : QObject(parent), m_port(port)
{
    Timer_TO.setInterval(tickInterval);
    connect(&Timer_TO, &QTimer::timeout, this, &ReaderLink::Timer_TOTimer);
    connect(&m_port, &ReaderPort::OnDataReceived, this, &ReaderLink::CommPort1DataReceived);
    connect(&m_port, &ReaderPort::OnOpen, this, &ReaderLink::CommPort1Open);
    connect(&m_port, &ReaderPort::OnClose, this, &ReaderLink::CommPort1Close);
}

int ReaderLink::FurtherPages(std::uint16_t blockCount)
{
    if (blockCount > 5451)
        return kLastPage;
    // Below two records the formula goes negative; one page more keeps the count rising
    // with the records and the paging the same for every key.
    if (blockCount < 2)
        return 1;
    // 12 records give 12 * 12 - 21 = 123, and 123 >> 7 is 0, so 1 page; 13 records give 135 and so
    // 2 pages.
    return ((12 * blockCount - 21) >> 7) + 1;
}

ReaderLink::Outcome ReaderLink::read()
{
    const auto failed = [](QString text) { return Outcome{std::nullopt, std::move(text)}; };
    ostrevik::KeyImage image;
    image.bytes().fill(ostrevik::kMissingByte);

    beginWait(WaitOpen);
    m_port.SetOpen(true);
    if (!endWait(WaitOpen))
        return failed(u"Не могу открыть выбранный порт !"_s);

    m_port.FlushInBuffer();
    beginWait(WaitAnswer);
    m_port.PutChar(0x00);
    if (!endWait(WaitAnswer))
        return failed(u"Нет связи с УСИ !"_s);
    if (m_port.GetChar() != kKeyInserted)
        return failed(u"Ключ не вставлен в УСИ !"_s);

    requestPage({0x01, 0x00, 0x00, 0x80, 0x00});
    if (!endWait(WaitPage))
        return failed(u"Ошибка связи с УСИ !"_s);
    takePage(image, 0);
    if (!ostrevik::HasSignature(image))
        return failed(u"Ключ не идентифицирован !"_s);

    const int further = FurtherPages(image.BlockCount());
    emit progressRangeSet(1, further);
    emit progressPositionSet(1);
    for (int page = 1; page <= further; ++page) {
        // The request carries no page number: the order of this loop alone decides where a reply
        // lands in the image.
        requestPage({0x02});
        const bool arrived = endWait(WaitPage);
        if (arrived)
            takePage(image, page);
        emit progressPositionSet(page + 1);
        if (!arrived)
            return failed(u"Ошибка связи с УСИ !"_s);
    }
    return {image, {}};
}

void ReaderLink::beginWait(bool &flag)
{
    // Raised before the request goes out: SetOpen and PutChar may deliver the awaited signal
    // before they return, and raising the flag afterwards would lose it.
    flag = true;
    TOCount = 10;
    InTime = true;
}

bool ReaderLink::endWait(const bool &flag)
{
    // The ticks also wake the loop below when the device stays silent.
    Timer_TO.start();
    QEventLoop loop;
    while (InTime && flag)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    Timer_TO.stop();
    return InTime;
}

void ReaderLink::requestPage(std::initializer_list<std::uint8_t> request)
{
    // One stale byte would bring the count to 128 a byte early and shift the whole page.
    m_port.FlushInBuffer();
    beginWait(WaitPage);
    for (const std::uint8_t byte : request)
        m_port.PutChar(byte);
}

void ReaderLink::takePage(ostrevik::KeyImage &image, int page)
{
    auto *bytes = image.bytes().data() + static_cast<std::ptrdiff_t>(page) * kPageSize;
    for (int i = 0; i < kPageSize; ++i)
        bytes[i] = m_port.GetChar();
}

void ReaderLink::Timer_TOTimer()
{
    if (!InTime)
        return;
    if (TOCount > 0)
        --TOCount;
    else
        InTime = false;
}

void ReaderLink::CommPort1DataReceived(int)
{
    WaitAnswer = false;
    // A page may come in pieces, say 60 bytes and then 68; only a total of exactly 128 ends the
    // wait.
    if (m_port.GetInBuffUsed() == kPageSize)
        WaitPage = false;
}

void ReaderLink::CommPort1Open(int)
{
    WaitOpen = false;
}

void ReaderLink::CommPort1Close()
{
    WaitOpen = true;
}
