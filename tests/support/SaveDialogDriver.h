#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>

// What Qt's save dialog showed when it came up, and whether it was answered as asked.
struct SaveDialogSeen {
    QStringList entries;
    int entryAtStart = -1;
    bool answered = false;
};

// Answers the next modal file dialog as a user does: the filter entry `entry` chosen in its
// list with the keyboard (-1 leaves the one shown), `typed` put in the name field as a whole
// (QTest types ASCII keys only; nothing when empty), before or after the choice, then Enter.
inline void AnswerNextSaveDialog(SaveDialogSeen &seen, int entry, const QString &typed,
                                 bool typedFirst = false)
{
    QTimer::singleShot(0, qApp, [&seen, entry, typed, typedFirst] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (!name || !types) {
            dialog->reject();
            return;
        }
        for (int i = 0; i < types->count(); ++i)
            seen.entries << types->itemText(i);
        seen.entryAtStart = types->currentIndex();
        const int wanted = entry < 0 ? types->currentIndex() : entry;
        if (wanted >= types->count()) {
            dialog->reject();
            return;
        }
        const auto type = [&] {
            if (!typed.isEmpty())
                name->setText(typed);
        };
        if (typedFirst)
            type();
        while (types->currentIndex() < wanted)
            QTest::keyClick(types, Qt::Key_Down);
        while (types->currentIndex() > wanted)
            QTest::keyClick(types, Qt::Key_Up);
        if (!typedFirst)
            type();
        seen.answered = types->currentIndex() == wanted;
        QTest::keyClick(name, Qt::Key_Return);
    });
}
