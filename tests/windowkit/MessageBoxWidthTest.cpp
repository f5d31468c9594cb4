// The program's message boxes as the user sees them: however short the text, the box is wide
// enough for the caption its title bar shows.
#include "AppMessages.h"
#include "QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// What a title bar needs: the caption in the system's title font, or in a bold face of the
// box's where that is narrower, and the window's icon, the close button and the room between
// them, each at least a bar high and wide.
int CaptionRoom(const QMessageBox &box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const QString caption = box.windowTitle();
    const int text = std::max(
        QFontMetrics(bold).horizontalAdvance(caption),
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption));
    return text + 3 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
}

struct Seen {
    int width = 0;
    int room = 0;
    QString text;
    QString caption;
};

Seen Look(const QMessageBox &box)
{
    return {box.width(), CaptionRoom(box), box.text(), box.windowTitle()};
}

} // namespace

class MessageBoxWidthTest : public QObject
{
    Q_OBJECT
private slots:
    void boxIsWideEnoughForItsCaption_data();
    void boxIsWideEnoughForItsCaption();
};

void MessageBoxWidthTest::boxIsWideEnoughForItsCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind"); // 0 a message, 1 an error with its icon, 2 a question
    const QString name = ApplicationName();
    QTest::newRow("Неверные параметры") << name << u"Неверные параметры !"_s << 0;
    QTest::newRow("Ошибка связи с УСИ") << name << u"Ошибка связи с УСИ !"_s << 0;
    QTest::newRow("Файл не верный") << name << u"Файл не верный !"_s << 0;
    QTest::newRow("one letter") << name << u"!"_s << 0;
    QTest::newRow("error") << u"Ошибка"_s << u"Cannot create file X"_s << 1;
    QTest::newRow("long caption") << u"Сохранение ключа в архив программы"_s << u"Готово"_s << 1;
    QTest::newRow("question") << name << u"Заменить?"_s << 2;
    QTest::newRow("long text")
        << name
        << u"Файл не удается открыть ! Проверьте, что ключ вставлен в устройство считывания."_s
        << 0;
}

void MessageBoxWidthTest::boxIsWideEnoughForItsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, kind);
    Seen seen;
    if (kind == 2) {
        QTimer::singleShot(0, qApp, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = Look(*box);
            box->reject();
        });
        QtMessageService().ask(caption, text);
    } else {
        const std::unique_ptr<QMessageBox> box = QtMessageService::createBox(
            caption, text, kind == 1 ? MessageService::Icon::Stop : MessageService::Icon::None);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        seen = Look(*box);
    }
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.text, text);
    QVERIFY2(seen.width >= seen.room, qPrintable(u"%1 < %2"_s.arg(seen.width).arg(seen.room)));
}

QTEST_MAIN(MessageBoxWidthTest)
#include "MessageBoxWidthTest.moc"
