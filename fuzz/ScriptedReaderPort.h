#pragma once

#include "FuzzInput.h"
#include "ReaderPort.h"

#include <cstdint>
#include <deque>
#include <vector>

class ReaderLink;

// A reading device played from a script, without a line. The device takes its turns while
// the read waits: one turn is always queued on the event loop, and each turn runs steps of
// the script until one ends it. A step byte's low two bits choose the step:
//   0  bytes arrive: the next byte gives their number, the bytes follow, one notification;
//   1  the read's timer ticks (step byte >> 2) times;
//   2  the device vanishes: the port closes as a failing line closes it;
//   3  the turn ends.
// Before the port opens, one byte decides whether it can (even) or cannot (odd). Once the
// script is used up every turn is one tick, so every wait ends.
class ScriptedReaderPort : public ReaderPort
{
public:
    explicit ScriptedReaderPort(ostrevik::FuzzInput &script) : m_script(script) {}

    // The read whose timer the script ticks.
    void attach(ReaderLink &link) { m_link = &link; }

    void SetOpen(bool open) override;
    void FlushInBuffer() override { m_input.clear(); }
    void PutChar(std::uint8_t) override {}
    std::uint8_t GetChar() override;
    int GetInBuffUsed() const override { return static_cast<int>(m_input.size()); }

    // Every byte GetChar has returned, in order.
    const std::vector<std::uint8_t> &taken() const { return m_taken; }

private:
    void queueTurn();
    void takeTurn();

    ostrevik::FuzzInput &m_script;
    ReaderLink *m_link = nullptr;
    std::deque<std::uint8_t> m_input;
    std::vector<std::uint8_t> m_taken;
    bool m_open = false;
    bool m_turnQueued = false;
};
