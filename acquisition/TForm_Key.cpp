#include "TForm_Key.h"

#include "AppMessages.h"
#include "DialogButton.h"
#include "FileReplacement.h"
#include "FixedDialog.h"
#include "GuardedConnect.h"
#include "Placement.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{
const FileDialogRequest SaveDialog1{u"Образ Key (*.512)"_s, u"512"_s, {}};
}

TForm_Key::TForm_Key(CurrentKey &current, const QWidget &mainWindow, PortDeviceMapping portDevices,
                     const WindowServices &services, QWidget *parent)
    : QDialog(parent), m_current(current), m_mainWindow(mainWindow), m_messages(services.messages),
      m_dialogs(services.dialogs), m_errors(services.errors)
{
    setObjectName(u"Form_Key"_s);
    SetUpFixedDialog(*this, u" Считывание ключа"_s, QSize(240, 51));
    setModal(true);

    CommPort1 = new TCommPort(m_messages, this);
    CommPort1->setDeviceMapping(std::move(portDevices));
    readerLink = new ReaderLink(*CommPort1, this);
    createControls();

    ComboBox_Com->setCurrentIndex(0);
    CommPort1->SetComNumber(1);

    GuardedConnect(ComboBox_Com, &QComboBox::currentIndexChanged, this, m_errors,
                   [this] { ComboBox_ComChange(); });
    GuardedConnect(Button_Ld, &QPushButton::clicked, this, m_errors, [this] { Button_LdClick(); });
    GuardedConnect(Button_Fl, &QPushButton::clicked, this, m_errors, [this] { Button_FlClick(); });
    connect(CommPort1, &TCommPort::OnOpen, this, &TForm_Key::CommPort1Open);
    connect(CommPort1, &TCommPort::OnClose, this, &TForm_Key::CommPort1Close);
    connect(readerLink, &ReaderLink::progressRangeSet, this, &TForm_Key::setProgressRange);
    connect(readerLink, &ReaderLink::progressPositionSet, this, &TForm_Key::setProgressPosition);
    connect(&m_current, &CurrentKey::loaded, Button_Fl, [this] { Button_Fl->setEnabled(true); });
}

void TForm_Key::createControls()
{
    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(3, 2, 235, 33);

    ComboBox_Com = new QComboBox(this);
    ComboBox_Com->setObjectName(u"ComboBox_Com"_s);
    ComboBox_Com->setGeometry(9, 8, 54, 21);
    ComboBox_Com->addItems({u"Com1"_s, u"Com2"_s});

    Button_Ld = DialogButton(u"Считать ключ"_s, this);
    Button_Ld->setObjectName(u"Button_Ld"_s);
    Button_Ld->setGeometry(71, 6, 81, 25);

    Button_Fl = DialogButton(u"Файл"_s, this);
    Button_Fl->setObjectName(u"Button_Fl"_s);
    Button_Fl->setGeometry(159, 6, 73, 25);
    Button_Fl->setEnabled(false);

    ProgressBar_Ld = new QProgressBar(this);
    ProgressBar_Ld->setObjectName(u"ProgressBar_Ld"_s);
    ProgressBar_Ld->setGeometry(3, 40, 235, 9);
    ProgressBar_Ld->setRange(0, 100);
    ProgressBar_Ld->setValue(0);
    ProgressBar_Ld->setTextVisible(false);

    setTabOrder(ComboBox_Com, Button_Ld);
    setTabOrder(Button_Ld, Button_Fl);
}

void TForm_Key::refreshPortTips()
{
    for (int i = 0; i < ComboBox_Com->count(); ++i)
        ComboBox_Com->setItemData(i, CommPort1->deviceName(i + 1), Qt::ToolTipRole);
    ComboBox_Com->setToolTip(CommPort1->deviceName(CommPort1->ComNumber()));
}

void TForm_Key::Button_KeyClick()
{
    PlaceWindow(*this, m_mainWindow, WindowPlace::Below);
    exec();
}

void TForm_Key::ComboBox_ComChange()
{
    CommPort1->SetComNumber(ComboBox_Com->currentIndex() + 1);
    ComboBox_Com->setToolTip(CommPort1->deviceName(CommPort1->ComNumber()));
}

void TForm_Key::Button_LdClick()
{
    if (m_reading)
        return;
    m_reading = true;
    const auto ended = qScopeGuard([this] { finishRead(); });

    Button_Fl->setEnabled(false);
    // The bar of the read before must not stand full while this one waits for its first page.
    ProgressBar_Ld->setValue(ProgressBar_Ld->minimum());
    const ReaderLink::Outcome outcome = readerLink->read();
    if (!outcome.image) {
        ShowMessage(m_messages, outcome.failure);
        CommPort1->SetOpen(false);
        return;
    }
    Button_Fl->setEnabled(true);
    CommPort1->SetOpen(false);
    const int port = CommPort1->ComNumber();
    const QString place = u"COM%1 (%2)"_s.arg(QString::number(port), CommPort1->deviceName(port));
    // The views empty: nothing of the read key is decoded until it is loaded.
    m_current.clear(*outcome.image, ostrevik::KeySource::device(place.toStdString()));
    emit keyRead(*outcome.image, place);
}

void TForm_Key::finishRead()
{
    m_reading = false;
    // A port that a failing line closed during the read gave the controls back only now.
    if (!CommPort1->Open())
        CommPort1Close();
    if (m_closeRequested) {
        m_closeRequested = false;
        QDialog::done(QDialog::Rejected);
    }
}

void TForm_Key::Button_FlClick()
{
    const std::optional<QString> path = m_dialogs.saveFile(SaveDialog1);
    if (!path)
        return;
    const auto &bytes = m_current.image().bytes();
    try {
        ostrevik::WriteFileReplacing(std::filesystem::path(path->toStdU16String()),
                                     {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
    } catch (const std::runtime_error &) {
        ShowMessage(m_messages, u"Не удается создать файл !"_s);
    }
}

void TForm_Key::CommPort1Open(int)
{
    Button_Ld->setEnabled(false);
    ComboBox_Com->setEnabled(false);
}

void TForm_Key::CommPort1Close()
{
    // A line error closes the port while the read still waits out its time-out; a new read
    // or another port must wait for its end.
    if (m_reading)
        return;
    Button_Ld->setEnabled(true);
    ComboBox_Com->setEnabled(true);
}

void TForm_Key::FormDeactivate()
{
    // During a read the read itself closes the port when it ends; closing it under the read
    // would only turn the user's switch to another window into a failed read.
    if (!m_reading)
        CommPort1->SetOpen(false);
}

void TForm_Key::setProgressRange(int minimum, int maximum)
{
    // A bar whose range is a single value never shows full: a read of one further page
    // (e = 1) gets one step more, which its last page reaches.
    ProgressBar_Ld->setRange(minimum, std::max(maximum, minimum + 1));
}

void TForm_Key::setProgressPosition(int position)
{
    // The last page sets a position beyond the maximum, which must show a full bar.
    ProgressBar_Ld->setValue(
        std::clamp(position, ProgressBar_Ld->minimum(), ProgressBar_Ld->maximum()));
}

void TForm_Key::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

void TForm_Key::showEvent(QShowEvent *event)
{
    // Listing the ports asks the system for every serial device (tens of milliseconds
    // through udev): done when the window is shown, never at start-up.
    refreshPortTips();
    QDialog::showEvent(event);
}

void TForm_Key::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    FormDeactivate();
}

void TForm_Key::done(int result)
{
    if (m_reading) {
        m_closeRequested = true;
        return;
    }
    QDialog::done(result);
}
