#include "ArchiveRecorder.h"

#include "AppMessages.h"
#include "ArchiveError.h"
#include "ArchiveSettings.h"

using namespace Qt::StringLiterals;

ArchiveRecorder::ArchiveRecorder(MessageService &messages, QObject *parent)
    : QObject(parent), m_messages(messages)
{
}

ArchiveRecorder::~ArchiveRecorder() = default;

KeyArchive &ArchiveRecorder::archive()
{
    if (!m_archive)
        m_archive = std::make_unique<KeyArchive>(ArchiveSettings::addressInUse());
    return *m_archive;
}

void ArchiveRecorder::reconnect()
{
    m_archive.reset();
}

void ArchiveRecorder::keep(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                           const QString &source)
{
    try {
        archive().add(image, origin, source);
    } catch (const ArchiveError &e) {
        reconnect();
        ShowMessage(m_messages, (origin == ReadoutOrigin::Device
                                     ? u"Считанный ключ не сохранён в архиве ключей: %1"_s
                                     : u"Открытый файл не сохранён в архиве ключей: %1"_s)
                                    .arg(e.message()));
    }
}

QString ArchiveRecorder::craneName(const ostrevik::KeyImage &image)
{
    try {
        const std::optional<CraneDetails> details =
            archive().craneDetails(image.LimiterId(), image.InstallDate());
        return details ? details->name : QString();
    } catch (const ArchiveError &) {
        reconnect();
        return QString();
    }
}

QString ArchiveRecorder::addressText() const
{
    return addressFromEnvironment() ? ArchiveSettings::environmentAddress()
                                    : ArchiveSettings::savedAddress();
}

bool ArchiveRecorder::addressFromEnvironment() const
{
    return !ArchiveSettings::environmentAddress().trimmed().isEmpty();
}

void ArchiveRecorder::useAddress(const QString &text)
{
    auto opened = std::make_unique<KeyArchive>(ArchiveAddress::parse(text));
    ArchiveSettings::saveAddress(text);
    m_archive = std::move(opened);
}
