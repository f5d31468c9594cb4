#include "QtMessageService.h"

#include "InterfaceFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>

namespace
{

// Qt sizes a box by its text and leaves the title bar a fixed 50 pixels besides the caption,
// so a short text gave a box whose caption the title bar cut ("Os…ik"). The bar draws the
// caption in the system's title font (a bold face where the system gives none), with the
// window's icon before it and the close button after it, about a bar high and wide each.
void Prepare(QMessageBox &box, const QString &caption, const QString &text, QMessageBox::Icon icon)
{
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(icon);
    box.setFont(InterfaceFont());
    QFont bold = box.font();
    bold.setBold(true);
    const int captionWidth = std::max(
        QFontMetrics(bold).horizontalAdvance(caption),
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption));
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = captionWidth + 3 * bar;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid != nullptr)
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

std::unique_ptr<QMessageBox> QtMessageService::createBox(const QString &caption,
                                                         const QString &text, Icon icon)
{
    // No parent: Qt then centres the box on the screen, as the engineers know it.
    auto box = std::make_unique<QMessageBox>();
    Prepare(*box, caption, text, icon == Icon::None ? QMessageBox::NoIcon : QMessageBox::Critical);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

bool QtMessageService::ask(const QString &caption, const QString &text)
{
    QMessageBox box;
    Prepare(box, caption, text, QMessageBox::Question);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole));
    box.exec();
    return box.clickedButton() == yes;
}

void QtMessageService::show(const QString &caption, const QString &text, Icon icon)
{
    createBox(caption, text, icon)->exec();
}
