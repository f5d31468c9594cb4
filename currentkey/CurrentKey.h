#pragma once

#include "KeyImage.h"
#include "LoadedKey.h"

#include <QObject>

// The key the windows show. The main window puts each key it loads here; a key read puts its
// bytes here undecoded, and the views empty until the next load. Every other window takes
// the key from here and follows its changes.
class CurrentKey : public QObject
{
    Q_OBJECT
public:
    explicit CurrentKey(QObject *parent = nullptr);

    // After a load, the key with everything of it; after a key read, its bytes as read, in
    // `image` and, as they stand, in `records`, nothing decoded (`valid` false).
    const ostrevik::LoadedKey &key() const { return m_key; }
    // The bytes as read or opened: what a save writes.
    const ostrevik::KeyImage &image() const { return m_key.image; }

    // A key that passed the check; throws std::invalid_argument for one that did not.
    void load(ostrevik::LoadedKey key);
    // The bytes of a key read, which nobody decodes until they are loaded.
    void clear(const ostrevik::KeyImage &read, ostrevik::KeySource source);

signals:
    void loaded();
    void cleared();

private:
    ostrevik::LoadedKey m_key;
};
