#include "ArchiveRecorder.h"

#include "AppMessages.h"
#include "ArchiveError.h"
#include "ArchiveSettings.h"

using namespace Qt::StringLiterals;

ArchiveRecorder::ArchiveRecorder(MessageService &messages, ArchiveWorker::Address address,
                                 QObject *parent)
    : QObject(parent), m_messages(messages), m_queue(std::move(address))
{
}

ArchiveRecorder::~ArchiveRecorder() = default;

void ArchiveRecorder::post(QObject *context, ArchiveWorker::Job job,
                           std::function<void(const QString &)> failed)
{
    // Answers reach only a context that is still there.
    const QPointer<QObject> receiver(context);
    m_queue.post(
        [receiver, job = std::move(job)](ArchiveWorker &worker) -> ArchiveWorker::Delivery {
            return [receiver, delivery = job(worker)] {
                if (receiver)
                    delivery();
            };
        },
        [receiver, failed = std::move(failed)](const QString &message) -> ArchiveWorker::Delivery {
            return [receiver, failed, message] {
                if (receiver)
                    failed(message);
            };
        });
}

std::function<void(ArchiveWorker::Delivery)> ArchiveRecorder::messenger(QObject *context) const
{
    return [receiver = QPointer<QObject>(context)](const ArchiveWorker::Delivery &delivery) {
        ArchiveWorker::tell([receiver, delivery] {
            if (receiver)
                delivery();
        });
    };
}

void ArchiveRecorder::keep(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                           const QString &source)
{
    run(
        this, [image, origin, source](KeyArchive &archive) { archive.add(image, origin, source); },
        [this] { emit kept(); },
        [this, image, origin, source](const QString &message) {
            ShowMessage(m_messages, (origin == ReadoutOrigin::Device
                                         ? u"Считанный ключ не сохранён в архиве ключей: %1"_s
                                         : u"Открытый файл не сохранён в архиве ключей: %1"_s)
                                        .arg(message));
            emit notKept(image, origin, source);
        });
}

void ArchiveRecorder::report(const QString &message) const
{
    ShowMessage(m_messages, message);
}

void ArchiveRecorder::craneName(const ostrevik::KeyImage &image, QObject *context,
                                std::function<void(const QString &)> done)
{
    run(
        context,
        [id = image.LimiterId(), installed = image.InstallDate()](KeyArchive &archive) {
            const std::optional<CraneDetails> details = archive.craneDetails(id, installed);
            return details ? details->name : QString();
        },
        [done = std::move(done)](const QString &name) {
            if (!name.isEmpty())
                done(name);
        },
        [](const QString &) {});
}

void ArchiveRecorder::addPosition(const ostrevik::KeyImage &image, QObject *context,
                                  std::function<void(long long)> done)
{
    run(
        context,
        [hash = KeyArchive::hashOf(image)](KeyArchive &archive) {
            return static_cast<long long>(archive.addPosition(hash));
        },
        [done = std::move(done)](long long position) {
            if (position > 0)
                done(position);
        },
        [](const QString &) {});
}

void ArchiveRecorder::useAddress(const QString &text, QObject *context, std::function<void()> done,
                                 std::function<void(const QString &)> failed)
{
    post(
        context,
        [text, done = std::move(done)](ArchiveWorker &worker) {
            auto opened = std::make_unique<KeyArchive>(ArchiveAddress::parse(text));
            ArchiveSettings::saveAddress(text);
            worker.use(std::move(opened));
            return ArchiveWorker::Delivery(done);
        },
        std::move(failed));
}
