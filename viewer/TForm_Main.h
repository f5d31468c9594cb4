#pragma once

#include "BlockTrackBar.h"
#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "MessageService.h"

#include "KeyImage.h"
#include "WinchScale.h"

#include <QDialog>
#include <QLocale>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TForm_SInfo;

// The main window: owns the key image of the run, opens .512 files, shows the long-term
// summary and hosts the block browser.
class TForm_Main : public QDialog
{
    Q_OBJECT
public:
    TForm_Main(MessageService &messages, FileDialogService &dialogs, const ErrorDisplay &errors,
               QWidget *parent = nullptr);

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
    // The flow after the dialog: read the file, then load it. False when it was refused
    // (its message shown).
    bool openFile(const QString &path);
    // The load flow from the check on, for bytes from a file or from the archive: false with
    // "Файл не верный !" when they are not a key image.
    bool loadImage(const ostrevik::KeyImage &image);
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

    // The bytes as read or loaded: what a save writes.
    const ostrevik::KeyImage &keyImage() const { return m_keyImage; }
    // A key read put new bytes in place; they are decoded as they stand.
    void setKeyImage(const ostrevik::KeyImage &image);
    const ostrevik::WinchScales &winchScales() const { return m_winchScales; }
    std::int32_t LastBlockIndex() const { return m_lastBlockIndex; }
    QString summaryCell(int row, int column) const;
    QString blockCell(int row) const;
    void setNumberLocale(const QLocale &locale) { m_numberLocale = locale; }

signals:
    void imageLoaded();
    // A .512 file opened and loaded: its bytes and path.
    void fileOpened(const ostrevik::KeyImage &image, const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void fillSummary();
    void showFirstBlock();
    void takeBlockRange();
    void setGridBackgrounds(const QColor &color);

    MessageService &m_messages;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    TForm_SInfo *m_calibrationWindow = nullptr;
    QLocale m_numberLocale = QLocale::system();

    ostrevik::KeyImage m_keyImage;
    // The image the browser decodes: a full ring in recording order.
    ostrevik::KeyImage m_decodingImage;
    ostrevik::WinchScales m_winchScales{};
    std::int32_t m_lastBlockIndex = 0;
    std::vector<QAction *> m_imageActions;
};
