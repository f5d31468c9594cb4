#pragma once

#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

// A loadable key whose every byte after the header tells the key (`seed`) and its offset
// apart, so that a page in the wrong place or from the wrong key shows.
inline ostrevik::KeyImage PatternedKey(int blockCount, int seed, std::uint8_t version = 4)
{
    ostrevik::testing::ImageBuilder builder;
    for (std::size_t i = ostrevik::kHeaderSize; i < ostrevik::kImageSize; ++i)
        builder.u8(i, static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 13));
    builder.blockCount(static_cast<std::uint16_t>(blockCount)).u8(2, version);
    builder.cycles(1, {11, 22, 33, 44, 55}).cycles(2, {5, 4, 3, 2, 1});
    builder.record(0, ostrevik::testing::Record{});
    return builder.image();
}

// What a read of `pages` pages of a key gives: those pages, the rest 0xFF.
inline ostrevik::KeyImage AsRead(const ostrevik::KeyImage &key, int pages)
{
    ostrevik::KeyImage image;
    image.bytes().fill(0xFF);
    std::copy_n(key.bytes().begin(), pages * 128, image.bytes().begin());
    return image;
}

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray ImageBytes(const ostrevik::KeyImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.bytes().data()),
                      static_cast<qsizetype>(image.bytes().size()));
}

// The windows as start-up creates them, the seams answered by doubles, port 1 pointing at
// whatever device a test names.
struct KeyWindowFixture : ProgramFixture {
    TForm_Main &main = program.Form_Main;
    TForm_Key &key = program.Form_Key;
    QTemporaryDir folder;
    QSignalSpy ranges{key.readerLink, &ReaderLink::progressRangeSet};
    QSignalSpy positions{key.readerLink, &ReaderLink::progressPositionSet};
    QSignalSpy keyReads{&key, &TForm_Key::keyRead};
    int files = 0;

    void pointAt(const QString &device)
    {
        key.CommPort1->setDeviceMapping([device](int) { return device; });
        key.refreshPortTips();
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    void load(const ostrevik::KeyImage &image)
    {
        dialogs.openAnswers.push_back(WriteImageFile(
            QDir(folder.path()), QStringLiteral("loaded%1.512").arg(++files), image));
        main.Button_LFile->click();
    }
    void save(const QString &target)
    {
        dialogs.saveAnswers.push_back(target);
        key.Button_Fl->click();
    }
    void read() { key.Button_Ld->click(); }
    // The text of the one plain box a failed read shows; what was shown instead otherwise.
    QString failureShown() const
    {
        if (messages.messages.size() != 1)
            return QStringLiteral("%1 boxes").arg(messages.messages.size());
        const FakeMessageService::Message &shown = messages.messages.front();
        if (shown.caption != QStringLiteral("Ostrevik") || shown.icon != MessageService::Icon::None)
            return QStringLiteral("a box captioned ") + shown.caption;
        return shown.text;
    }
    // Ready for the next read: the controls as every ended read must leave them.
    bool portClosedAndIdle() const
    {
        return !key.CommPort1->Open() && key.Button_Ld->isEnabled() &&
               key.ComboBox_Com->isEnabled();
    }
};
