#pragma once

#include "ReportDocument.h"

#include <QByteArray>
#include <QString>

#include <filesystem>

// Writes a report document as PDF (A4, the report font embedded), through Qt's own PDF
// writer. Needs a QGuiApplication for the fonts.
class PdfReportWriter
{
public:
    // What a PDF of the document names as its creator: the program, and the key when known.
    static QString creatorOf(const ostrevik::ReportDocument &document);
    static QByteArray toPdf(const ostrevik::ReportDocument &document);
    // Replaces the file only once the whole document is written; throws std::runtime_error
    // "Cannot create file <path>" and leaves an existing file as it was on any failure.
    static void save(const ostrevik::ReportDocument &document, const std::filesystem::path &path);
};
