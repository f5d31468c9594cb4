#pragma once

#include "KeyImage.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>

class ReaderPort;

// The exchange with the reading device ("УСИ") that copies a key into an image: probe,
// first page, identification, then the pages the block count calls for. Every wait allows
// about 1.1 s from its request and sleeps in a nested event loop until something happens.
class ReaderLink : public QObject
{
    Q_OBJECT
public:
    struct Outcome {
        // The key as read; empty when the read failed.
        std::optional<ostrevik::KeyImage> image;
        // The text to show when it failed.
        QString failure;
    };

    // tickInterval: the period of Timer_TO. Whoever plays the device in a test can make it
    // long and deliver the ticks itself with Timer_TOTimer, so a time-out takes no real time.
    explicit ReaderLink(ReaderPort &port, QObject *parent = nullptr,
                        std::chrono::milliseconds tickInterval = std::chrono::milliseconds(100));

    // Reads a key into an image of its own: the pages that the key's block count does not
    // call for hold 0xFF, so that a saved key carries nothing of an image loaded before and
    // two reads of one key give the same bytes. Leaves the port open; the caller closes it
    // once it has dealt with the outcome.
    Outcome read();

    // The number of pages after the first that cover the header and `blockCount` records.
    static int FurtherPages(std::uint16_t blockCount);

    // One tick of Timer_TO: counts the current wait down; the eleventh ends it.
    void Timer_TOTimer();

signals:
    // The bar's range for the pages after the first, then its position, as the read goes.
    void progressRangeSet(int minimum, int maximum);
    void progressPositionSet(int position);

private:
    void CommPort1DataReceived(int count);
    void CommPort1Open(int index);
    void CommPort1Close();
    void beginWait(bool &flag);
    // true when the flag was cleared before the time ran out
    bool endWait(const bool &flag);
    void requestPage(std::initializer_list<std::uint8_t> request);
    void takePage(ostrevik::KeyImage &image, int page);

    ReaderPort &m_port;
    // The read state: the count-down of a wait's ticks and its flags. Written only by the
    // read and the handlers above, all on the thread of the read's nested event loop.
    std::uint32_t TOCount = 0;
    bool WaitAnswer = false;
    bool WaitOpen = true;
    bool WaitPage = false;
    bool InTime = false;
    QTimer Timer_TO;
};
