/*
 * Makes the two reports of the current key and saves or prints them. A button or menu action first
 * writes one of the reports into RichEdit_Rprt, the one document both share, has nameKey put the
 * key into its metadata, and then passes the document to saveReport or printReport. The long-term
 * report copies the main window's summary grid, while the block-range report drives the main
 * window's block browser and may be refused, which ends the action. Failures leave as exceptions,
 * through slots that GuardedConnect ties to the error display.
 */
#include "TForm_Report.h"

#include "AppMessages.h"
#include "BlockRangeReport.h"
#include "DialogButton.h"
#include "FixedDialog.h"
#include "GuardedConnect.h"
#include "LongTermReport.h"
#include "PdfReportWriter.h"
#include "Placement.h"
#include "ReportPainter.h"
#include "ReportSaving.h"
#include "WholeNumberSpinBox.h"

#include "DecodedBlock.h"
#include "Sha256.h"
#include "SummaryTable.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>

#include <filesystem>
#include <stdexcept>

namespace
{

// Fixing the size after placing the label keeps it at the given rectangle's width and height; the
// parent widget owns it.
QLabel *SunkenLabel(const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setGeometry(geometry);
    label->setFixedSize(geometry.size());
    return label;
}

// The rectangle is relative to the group box, so the buttons of both groups line up: 88 + 25 = 113
// leaves 8 pixels to the bottom of a box 121 high.
QPushButton *ReportButton(const QString &caption, QWidget *parent)
{
    QPushButton *button = DialogButton(caption, parent);
    button->setGeometry(8, 88, 177, 25);
    return button;
}

} // namespace

// The source, the current key and the services are held by reference, so they must outlive the
// window.
TForm_Report::TForm_Report(ReportSource &source, const CurrentKey &current,
                           PrintDialogService &printDialogs, const WindowServices &services,
                           QWidget *parent)
    : QDialog(parent), m_source(source), m_current(current), m_messages(services.messages),
      m_dialogs(services.dialogs), m_printDialogs(printDialogs), m_errors(services.errors)
{
    setObjectName(QStringLiteral("Form_Report"));
    SetUpFixedDialog(*this, QStringLiteral(" Отчеты"), {398, 122});
    setModal(true);
    createControls();
    createMenu();
    RichEdit_Rprt.appendLine("Report");
}

void TForm_Report::createControls()
{
    // Two boxes 193 wide, at x 0 and x 200, fill the 398 pixel window up to x 393. Everything
    // inside a box is placed relative to that box and deleted with it.
    GroupBox_1 = new QGroupBox(QStringLiteral("Долговременная информация "), this);
    GroupBox_1->setGeometry(0, 0, 193, 121);
    // A default-made ReportTexts carries the starting name and signature. A preset name that is
    // not empty counts as a name in hasCraneName, so offerCraneName would then leave it alone.
    const ostrevik::ReportTexts presets;
    Edit_name = new QLineEdit(QString::fromStdString(presets.name), GroupBox_1);
    Edit_name->setGeometry(8, 20, 177, 21);
    Edit_fio = new QLineEdit(QString::fromStdString(presets.signature), GroupBox_1);
    Edit_fio->setGeometry(8, 52, 177, 21);
    Button_Go1 = ReportButton(QStringLiteral("Сформировать отчет 1"), GroupBox_1);

    GroupBox_2 = new QGroupBox(QStringLiteral("Оперативная информация "), this);
    GroupBox_2->setGeometry(200, 0, 193, 121);
    CSpinEdit_Begin = new WholeNumberSpinBox(GroupBox_2);
    CSpinEdit_Begin->setGeometry(11, 19, 54, 22);
    CSpinEdit_End = new WholeNumberSpinBox(GroupBox_2);
    CSpinEdit_End->setGeometry(11, 51, 54, 22);
    StaticText_Begin =
        SunkenLabel(QStringLiteral("    Начальный блок"), QRect(72, 21, 113, 18), GroupBox_2);
    StaticText_End =
        SunkenLabel(QStringLiteral("   Конечный блок"), QRect(74, 53, 111, 18), GroupBox_2);
    Button_Go2 = ReportButton(QStringLiteral("Сформировать отчет 2"), GroupBox_2);

    // Each call links one pair, and the chain holds only when the pairs are given in order, from
    // the name edit through to the second button.
    setTabOrder(Edit_name, Edit_fio);
    setTabOrder(Edit_fio, Button_Go1);
    setTabOrder(Button_Go1, CSpinEdit_Begin);
    setTabOrder(CSpinEdit_Begin, CSpinEdit_End);
    setTabOrder(CSpinEdit_End, Button_Go2);
    Edit_name->setFocus();

    GuardedConnect(Button_Go1, &QPushButton::clicked, this, m_errors,
                   [this] { Button_Go1Click(); });
    GuardedConnect(Button_Go2, &QPushButton::clicked, this, m_errors,
                   [this] { Button_Go2Click(); });
}

void TForm_Report::createMenu()
{
    PopupMenu_Rprt = new QMenu(this);
    MenuItem_Print1 = PopupMenu_Rprt->addAction(QStringLiteral("Печать отчета 1"));
    MenuItem_Print2 = PopupMenu_Rprt->addAction(QStringLiteral("Печать отчета 2"));
    GuardedConnect(MenuItem_Print1, &QAction::triggered, this, m_errors,
                   [this] { MenuItem_Print1Click(); });
    GuardedConnect(MenuItem_Print2, &QAction::triggered, this, m_errors,
                   [this] { MenuItem_Print2Click(); });
}

void TForm_Report::contextMenuEvent(QContextMenuEvent *event)
{
    // The edits keep their own menus; the right click anywhere else reaches the window.
    PopupMenu_Rprt->exec(event->globalPos());
}

// The place and the last block are set anew at each opening, since another key may have been
// loaded meanwhile; the first block stays as the user left it. The call returns when the window is
// closed.
void TForm_Report::Button_RpClick()
{
    PlaceWindow(*this, m_source.mainWindow(), WindowPlace::Below);
    CSpinEdit_End->setValue(m_source.LastBlockIndex());
    exec();
}

ostrevik::ReportTexts TForm_Report::texts() const
{
    return {Edit_name->text().toStdString(), Edit_fio->text().toStdString()};
}

bool TForm_Report::hasCraneName() const
{
    return !Edit_name->text().isEmpty();
}

void TForm_Report::offerCraneName(const QString &name)
{
    if (!hasCraneName())
        Edit_name->setText(name);
}

// The cells are taken as the texts the grid shows, not worked out again from the key, while the
// image comes from the current key. Both must therefore belong to the same key when this runs.
void TForm_Report::writeLongTermReport()
{
    ostrevik::SummaryTable summary;
    for (int r = 0; r < ostrevik::kSummaryRows; ++r) {
        summary[static_cast<std::size_t>(r)] = {m_source.summaryCell(r, 0).toStdString(),
                                                m_source.summaryCell(r, 1).toStdString(),
                                                m_source.summaryCell(r, 2).toStdString()};
    }
    ostrevik::WriteLongTermReport(RichEdit_Rprt, texts(), ostrevik::LocalDate(), summary,
                                  m_current.image());
    nameKey(1);
}

// The report names the key it was made of in its metadata, as the command-line tool's do.
void TForm_Report::nameKey(int report, std::string blocks)
{
    const std::string sha256 = ostrevik::Sha256Hex(m_current.image().bytes());
    ostrevik::ReportKey key;
    key.sha256 = sha256;
    // The archive position holds for one key alone, so it is used only when the hashes agree. If
    // the archive offered key A at position 12 and key B is loaded now, the entry is 0, not known.
    key.addEntry = m_archived.sha256 == sha256 ? m_archived.addEntry : 0;
    key.report = report;
    key.blocks = std::move(blocks);
    key.decimal = m_source.decimalSeparator();
    RichEdit_Rprt.setKey(std::move(key));
}

bool TForm_Report::writeBlockRangeReport()
{
    // currentValue takes a text still being typed, so the range checked here is the one the edits
    // show. The check also gets the grid's cell at row 2, column 1, as text.
    const int begin = CSpinEdit_Begin->currentValue();
    const int end = CSpinEdit_End->currentValue();
    if (!ostrevik::BlockRangeAccepted(begin, end, m_source.summaryCell(2, 1).toStdString())) {
        // The message goes over with its explicit length, so it need not end in a null character.
        ShowMessage(m_messages, QString::fromUtf8(
                                    ostrevik::kRefusedRangeMessage.data(),
                                    static_cast<qsizetype>(ostrevik::kRefusedRangeMessage.size())));
        return false;
    }
    // The browser shows each block; the line is what its grid then holds.
    const auto shownBlock = [this](int index) {
        // Each call moves the main window's browser to that block, a change the user can see, and
        // an exception from it skips nameKey as well as saving or printing.
        const ReportSource::BlockTexts shown = m_source.browseToBlock(index);
        std::array<std::string, ostrevik::kBlockRows> texts;
        for (std::size_t r = 0; r < texts.size(); ++r)
            texts[r] = shown[r].toStdString();
        return texts;
    };
    ostrevik::WriteBlockRangeReport(RichEdit_Rprt, texts(), ostrevik::LocalDate(), begin, end,
                                    shownBlock);
    // The metadata keeps the range as typed numbers joined by a hyphen: blocks 3 to 7 give "3-7".
    nameKey(2, std::to_string(begin) + "-" + std::to_string(end));
    return true;
}

void TForm_Report::Button_Go1Click()
{
    writeLongTermReport();
    saveReport();
}

void TForm_Report::Button_Go2Click()
{
    // A refused range has already been answered with a message, so no save dialog follows it.
    if (writeBlockRangeReport())
        saveReport();
}

void TForm_Report::MenuItem_Print1Click()
{
    writeLongTermReport();
    printReport(QStringLiteral("Отчет 1"));
}

void TForm_Report::MenuItem_Print2Click()
{
    if (writeBlockRangeReport())
        printReport(QStringLiteral("Отчет 2"));
}

void TForm_Report::saveReport()
{
    SaveReportAs(m_dialogs, RichEdit_Rprt, m_lastPath, QStringLiteral("Отчет N"));
}

// Returns quietly when the user cancels the print dialog, shows a message when there is no
// printer, and throws when painting fails.
void TForm_Report::printReport(const QString &documentName)
{
    if (!m_printDialogs.hasPrinter()) {
        ShowMessage(m_messages, QStringLiteral("Принтер не установлен"));
        return;
    }
    // The name, creator and margins are set before the dialog opens, so the user's choices there
    // come last and are not overwritten.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setCreator(PdfReportWriter::creatorOf(RichEdit_Rprt));
    printer.setPageMargins(ReportPainter::pageMargins(), QPageLayout::Millimeter);
    if (!m_printDialogs.choosePrinter(printer))
        return;
    if (ReportPainter::paint(RichEdit_Rprt, printer))
        return;
    // Printing into a file fails as saving does; a printer that refuses is named.
    if (!printer.outputFileName().isEmpty())
        throw std::runtime_error("Cannot create file " + printer.outputFileName().toStdString());
    throw std::runtime_error("Не удается напечатать отчет на принтере " +
                             printer.printerName().toStdString());
}
