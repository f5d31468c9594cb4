#include "QtMessageService.h"

#include "InterfaceFont.h"

#include <QPushButton>

std::unique_ptr<QMessageBox> QtMessageService::createBox(const QString &caption,
                                                         const QString &text, Icon icon)
{
    // No parent: Qt then centres the box on the screen, as the engineers know it.
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(caption);
    box->setText(text);
    box->setIcon(icon == Icon::None ? QMessageBox::NoIcon : QMessageBox::Critical);
    box->setStandardButtons(QMessageBox::Ok);
    box->setFont(InterfaceFont());
    return box;
}

bool QtMessageService::ask(const QString &caption, const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setFont(InterfaceFont());
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole));
    box.exec();
    return box.clickedButton() == yes;
}

void QtMessageService::show(const QString &caption, const QString &text, Icon icon)
{
    createBox(caption, text, icon)->exec();
}
