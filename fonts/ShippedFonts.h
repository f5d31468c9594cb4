#pragma once

#include <QFont>
#include <QString>

// The fonts the program draws with travel in the folder "fonts" beside it on Windows, so that
// its windows, PDF files and charts look alike on every system, whatever fonts that has.
class ShippedFonts
{
public:
    // Adds each font file of that folder to the application's fonts; none when it is absent.
    // Needs the Gui application.
    static void load();
    // Throws std::runtime_error naming `what` unless the system has the font, or one in its
    // place, and Cyrillic letters in some font: a document drawn without them would hold empty
    // boxes or black bars.
    static void require(const QFont &font, const QString &what);
};
