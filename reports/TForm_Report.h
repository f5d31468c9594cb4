#pragma once

#include "CurrentKey.h"
#include "PrintDialogService.h"
#include "ReportDocument.h"
#include "ReportFrame.h"
#include "ReportSource.h"
#include "WindowServices.h"

#include <QDialog>
#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class WholeNumberSpinBox;

// The report window: the crane's name and the signature that both reports carry, the block
// range of the block-range report, and one button per report. It is created once for the
// run, so whatever the user leaves in it is there at the next opening. Its context menu
// prints either report instead of saving it.
class TForm_Report : public QDialog
{
    Q_OBJECT
public:
    TForm_Report(ReportSource &source, const CurrentKey &current, PrintDialogService &printDialogs,
                 const WindowServices &services, QWidget *parent = nullptr);

    QGroupBox *GroupBox_1;
    QLineEdit *Edit_name;
    QLineEdit *Edit_fio;
    QPushButton *Button_Go1;
    QGroupBox *GroupBox_2;
    WholeNumberSpinBox *CSpinEdit_Begin;
    WholeNumberSpinBox *CSpinEdit_End;
    QLabel *StaticText_Begin;
    QLabel *StaticText_End;
    QPushButton *Button_Go2;
    // The report being made; never shown. It starts with the one line "Report".
    ostrevik::ReportDocument RichEdit_Rprt;
    QMenu *PopupMenu_Rprt;
    QAction *MenuItem_Print1;
    QAction *MenuItem_Print2;

    // The main window's "Отчет": below the main window, the last block preset, modal.
    void Button_RpClick();
    // The long-term report from the summary grid as it stands.
    void Button_Go1Click();
    // The block-range report: walks the main window's block browser through the range.
    // A block that cannot be decoded ends it with the error, before any save dialog.
    void Button_Go2Click();
    // The same reports, through the print dialog instead of the save dialog.
    void MenuItem_Print1Click();
    void MenuItem_Print2Click();

    // The crane's name and the signature as they stand in the edits, for reports made
    // elsewhere.
    ostrevik::ReportTexts texts() const;
    // The crane's name from elsewhere (the archive) goes into an empty name edit: a name the
    // user typed stays.
    bool hasCraneName() const;
    void offerCraneName(const QString &name);
    // Where the archive's audit log holds the "add" of a key (its SHA-256 and position): the
    // reports of that key name it in their metadata.
    void offerArchivedKey(const ostrevik::ReportKey &archived) { m_archived = archived; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void createControls();
    void createMenu();
    void writeLongTermReport();
    // False, after the message, when the range is refused.
    bool writeBlockRangeReport();
    // The key, the report's number and, of report 2, its blocks in the metadata.
    void nameKey(int report, std::string blocks = {});
    // PDF when the chosen name ends in ".pdf", else RTF whatever the name.
    void saveReport();
    void printReport(const QString &documentName);

    ReportSource &m_source;
    const CurrentKey &m_current;
    MessageService &m_messages;
    FileDialogService &m_dialogs;
    PrintDialogService &m_printDialogs;
    const ErrorDisplay &m_errors;
    QString m_lastPath;
    ostrevik::ReportKey m_archived;
};
