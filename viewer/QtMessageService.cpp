#include "QtMessageService.h"

#include "InterfaceFont.h"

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

void QtMessageService::show(const QString &caption, const QString &text, Icon icon)
{
    createBox(caption, text, icon)->exec();
}
