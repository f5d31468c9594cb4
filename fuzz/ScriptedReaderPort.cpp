/*
 * Plays the device's side of a read: queued turns take steps from the script, fill the input
 * buffer, and drive the link through signals and direct timer ticks.
 */
#include "ScriptedReaderPort.h"

#include "ReaderLink.h"

void ScriptedReaderPort::SetOpen(bool open)
{
    if (open == m_open)
        return;
    if (!open) {
        m_input.clear();
        m_open = false;
        emit OnClose();
        return;
    }
    // Queued before the script decides, so turns come round even when the opening is refused.
    queueTurn();
    if (m_script.byte() % 2 != 0)
        return;
    m_open = true;
    emit OnOpen(0);
}

std::uint8_t ScriptedReaderPort::GetChar()
{
    // An empty buffer yields 0, which is recorded as taken like any other byte.
    std::uint8_t byte = 0;
    if (!m_input.empty()) {
        byte = m_input.front();
        m_input.pop_front();
    }
    m_taken.push_back(byte);
    return byte;
}

void ScriptedReaderPort::queueTurn()
{
    if (m_turnQueued)
        return;
    m_turnQueued = true;
    // Queued on this object, so a turn still waiting when the read is over goes with it.
    QMetaObject::invokeMethod(
        this, [this] { takeTurn(); }, Qt::QueuedConnection);
}

void ScriptedReaderPort::takeTurn()
{
    m_turnQueued = false;
    queueTurn();
    if (m_script.empty()) {
        m_link->Timer_TOTimer();
        return;
    }
    while (!m_script.empty()) {
        const std::uint8_t step = m_script.byte();
        switch (step % 4) {
        case 0: {
            const auto bytes = m_script.bytes(m_script.byte());
            // The bytes are already taken from the script, so a closed port drops them without
            // shifting the steps that follow.
            if (!m_open)
                break;
            m_input.insert(m_input.end(), bytes.begin(), bytes.end());
            emit OnDataReceived(GetInBuffUsed());
            break;
        }
        case 1:
            // Step byte 13 lands here, as 13 % 4 is 1, and gives 13 / 4 = 3 ticks.
            for (int tick = 0; tick < step / 4; ++tick)
                m_link->Timer_TOTimer();
            break;
        case 2:
            SetOpen(false);
            break;
        default:
            return;
        }
    }
}
