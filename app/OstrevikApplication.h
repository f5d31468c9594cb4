#pragma once

#include <QApplication>
#include <QTranslator>

#include <exception>
#include <functional>

// The application object. It names the program, speaks Russian in Qt's own texts too, and its
// notify() is the last line of defence: an exception that a handler let through is shown
// instead of unwinding through Qt's event delivery.
class OstrevikApplication : public QApplication
{
    Q_OBJECT
public:
    OstrevikApplication(int &argc, char **argv);

    void setErrorReporter(std::function<void(const std::exception &)> reporter);
    bool notify(QObject *receiver, QEvent *event) override;

    // Qt's Russian translation as loaded; empty when none was found.
    QString qtTranslationFile() const { return m_qtTranslation.filePath(); }

private:
    void installQtTranslation();

    std::function<void(const std::exception &)> m_reporter;
    QTranslator m_qtTranslation;
};
