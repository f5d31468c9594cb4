#pragma once

#include "CurrentKey.h"
#include "ReaderLink.h"
#include "TCommPort.h"
#include "WindowServices.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QProgressBar;
class QPushButton;

// The key window: the port of the reading device, the read of a key into the current key and
// the saving of the current key's bytes as a .512 file. Created once; its controls keep their
// state from one showing to the next.
class TForm_Key : public QDialog
{
    Q_OBJECT
public:
    // It opens below `mainWindow`; `portDevices` names the device behind each port item.
    TForm_Key(CurrentKey &current, const QWidget &mainWindow, PortDeviceMapping portDevices,
              const WindowServices &services, QWidget *parent = nullptr);

    QFrame *Bevel1;
    QComboBox *ComboBox_Com;
    QPushButton *Button_Ld;
    QPushButton *Button_Fl;
    QProgressBar *ProgressBar_Ld;
    TCommPort *CommPort1;
    ReaderLink *readerLink;

    // The main window's "Ключ": below the main window, shown modally.
    void Button_KeyClick();
    void ComboBox_ComChange();
    void Button_LdClick();
    void Button_FlClick();
    void CommPort1Open(int index);
    void CommPort1Close();
    void FormDeactivate();

    // Names the device behind each port item again (adapters come and go).
    void refreshPortTips();

signals:
    // A key was read whole: its bytes, and the port with the device behind it.
    void keyRead(const ostrevik::KeyImage &image, const QString &port);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // A request to close the window while a key is being read waits for the read's end.
    void done(int result) override;

private:
    void createControls();
    void setProgressRange(int minimum, int maximum);
    void setProgressPosition(int position);
    void finishRead();

    CurrentKey &m_current;
    const QWidget &m_mainWindow;
    MessageService &m_messages;
    FileDialogService &m_dialogs;
    const ErrorDisplay &m_errors;
    bool m_reading = false;
    bool m_closeRequested = false;
};
