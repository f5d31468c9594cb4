/*
 * Replaces the held key whole before emitting a signal, so a slot that reads key() finds the new
 * contents; a rejected key leaves the old one standing.
 */
#include "CurrentKey.h"

#include <stdexcept>

CurrentKey::CurrentKey(QObject *parent) : QObject(parent) {}

void CurrentKey::load(ostrevik::LoadedKey key)
{
    if (!key.valid)
        throw std::invalid_argument("Only a key image that passed the check can be shown");
    m_key = std::move(key);
    emit loaded();
}

void CurrentKey::clear(const ostrevik::KeyImage &read, ostrevik::KeySource source)
{
    ostrevik::LoadedKey key;
    key.image = read;
    key.records = read;
    key.source = std::move(source);
    m_key = std::move(key);
    emit cleared();
}
