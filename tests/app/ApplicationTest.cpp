/*
 * Checks that an exception escaping a receiver's event handler goes to the application's error
 * reporter while the event loop carries on to the next event.
 */
#include "OstrevikApplication.h"

#include <QTest>

#include <stdexcept>

namespace
{

// A receiver whose event handling fails the way an unguarded handler would.
class FailingReceiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Cannot create file");
        return QObject::event(event);
    }
};

} // namespace

class ApplicationTest : public QObject
{
    Q_OBJECT
private slots:
    void errorEscapingAnEventIsReportedAndTheLoopGoesOn();
};

void ApplicationTest::errorEscapingAnEventIsReportedAndTheLoopGoesOn()
{
    // The cast holds because main constructs an OstrevikApplication before it runs the test.
    auto &app = static_cast<OstrevikApplication &>(*QCoreApplication::instance());
    QStringList reported;
    app.setErrorReporter([&](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
    FailingReceiver receiver;
    // Two events, because the second is delivered only if the first one's exception did not end
    // the processing: one processEvents call must yield two reports.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(reported, (QStringList{u"Cannot create file"_qs, u"Cannot create file"_qs}));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Ostrevik"));
    // The reporter holds a reference to the local list, so it is replaced before the list goes
    // away.
    app.setErrorReporter({});
}

int main(int argc, char *argv[])
{
    OstrevikApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
