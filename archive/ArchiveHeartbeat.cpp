#include "ArchiveHeartbeat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace
{

// A plain pointer: a thread_local with a destructor is what the MinGW-w64 runtime mishandles
// at a thread's end.
thread_local ArchiveHeartbeat *t_watch = nullptr;

// Never 0, which tells that no work is watched.
qint64 Now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

} // namespace

std::chrono::milliseconds ArchiveHeartbeat::limit()
{
    bool given = false;
    const int testLimit = qEnvironmentVariableIntValue("OSTREVIK_TEST_ARCHIVE_LIMIT_MS", &given);
    return std::chrono::milliseconds(given && testLimit > 0 ? testLimit : 20000);
}

QString ArchiveHeartbeat::silenceText()
{
    return u"архив не ответил за %1 с"_s.arg(
        QLocale(QLocale::Russian).toString(static_cast<double>(limit().count()) / 1000.0, 'g'));
}

ArchiveHeartbeat::Scope::Scope(std::shared_ptr<ArchiveHeartbeat> watch)
    : m_watch(std::move(watch)), m_outer(t_watch)
{
    t_watch = m_watch.get();
    m_watch->m_since = Now();
}

ArchiveHeartbeat::Scope::~Scope()
{
    m_watch->m_since = 0;
    t_watch = m_outer;
}

void ArchiveHeartbeat::beat()
{
    if (t_watch != nullptr)
        t_watch->m_since = Now();
}

std::chrono::milliseconds ArchiveHeartbeat::silence() const
{
    const qint64 since = m_since;
    return std::chrono::milliseconds(since == 0 ? 0 : Now() - since);
}
