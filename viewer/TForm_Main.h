#pragma once

#include "BlockTrackBar.h"
#include "CurrentKey.h"
#include "ReportSource.h"
#include "WindowServices.h"

#include "KeyImage.h"
#include "LoadedKey.h"
#include "WinchScale.h"

#include <QDialog>
#include <QLocale>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TForm_SInfo;

// The main window: opens .512 files, puts each key it loads into the current key, shows the
// long-term summary and hosts the block browser.
class TForm_Main : public QDialog, public ReportSource
{
    Q_OBJECT
public:
    TForm_Main(CurrentKey &current, const WindowServices &services, QWidget *parent = nullptr);

    QTableWidget *StringGrid_D;
    QTableWidget *StringGrid_O;
    BlockTrackBar *TrackBar_Sel;
    QLabel *StaticText_SelT;
    QPushButton *Button_LFile;
    QPushButton *Button_Key;
    QPushButton *Button_Rp;
    QFrame *Bevel3;
    QMenu *PopupMenu_Sys;
    QAction *N1;

    // The open-file flow; may throw (the button runs it through the error display).
    void Button_LFileClick();
    // The flow after the dialog: load the file. False when it was refused (its message
    // shown).
    bool openFile(const QString &path);
    // The load flow for bytes from elsewhere (the archive): false, with the refusal message,
    // when they are not a key image.
    bool openImage(const ostrevik::KeyImage &image, ostrevik::KeySource source);
    // Decodes a block and writes the block grid; throws ostrevik::FloatingPointError and
    // writes nothing when the block's load cannot be computed.
    void ShowBlock(int index);
    void TrackBar_SelChange();
    // After a key read: empties every value cell and parks the browser, decoding nothing.
    void ClearView();
    void N1Click();
    void attachCalibrationWindow(TForm_SInfo &window);
    // A context-menu item of a window beyond the recorder's own: disabled until the first
    // successful load, like "Данные юстировки"; its handler runs through the error display.
    QAction *addImageAction(const QString &text, std::function<void()> handler);
    // A context-menu item that is there from the start, whatever is loaded.
    QAction *addMenuAction(const QString &text, std::function<void()> handler);
    // Moves the block browser to a record as the user's own move would, its block shown.
    void showRecord(int index);

    // The bytes as read or loaded: what a save writes.
    const ostrevik::KeyImage &keyImage() const { return m_current.image(); }
    // The browser's calibration and last block, of the last load: a key read changes neither.
    const ostrevik::WinchScales &winchScales() const { return m_winchScales; }
    std::int32_t LastBlockIndex() const override { return m_lastBlockIndex; }
    QString summaryCell(int row, int column) const override;
    QString blockCell(int row) const;
    BlockTexts browseToBlock(int index) override;
    const QWidget &mainWindow() const override { return *this; }
    void setNumberLocale(const QLocale &locale) { m_numberLocale = locale; }
    // The summary's factors take the separator of the number locale.
    std::string decimalSeparator() const override;

signals:
    // A .512 file opened and loaded: its bytes and path.
    void fileOpened(const ostrevik::KeyImage &image, const QString &path);
    // "Ключ" and "Отчет" pressed: the windows they open are not the main window's own.
    void keyWindowRequested();
    void reportWindowRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A .512 file dropped on the window opens as one picked with "Файл".
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    // Shows a key that the load flow gave, or refuses bytes that are not a key image.
    bool showKey(ostrevik::LoadedKey key);
    void keyLoaded();
    void fillSummary();
    void showFirstBlock();
    void takeBlockRange();
    void setGridBackgrounds(const QColor &color);

    CurrentKey &m_current;
    MessageService &m_messages;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    TForm_SInfo *m_calibrationWindow = nullptr;
    QLocale m_numberLocale = QLocale::system();

    ostrevik::WinchScales m_winchScales{};
    std::int32_t m_lastBlockIndex = 0;
    std::vector<QAction *> m_imageActions;
};
