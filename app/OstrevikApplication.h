#pragma once

#include <QApplication>
#include <QTranslator>

#include <exception>
#include <functional>
#include <variant>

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

    // The program's own command line, Qt's options already taken out: the arguments to start
    // with (its name, then the files named), or the exit code when the run ends here. "--help"
    // and "--version" print the usage or the version on the standard output and give 0; an
    // option the program does not know is reported on the standard error and gives 2, never
    // taken for a file ("--" ends the options, for a file whose name begins with a dash).
    std::variant<QStringList, int> takeCommandLine() const;

    // Qt's Russian translation as loaded; empty when none was found.
    QString qtTranslationFile() const { return m_qtTranslation.filePath(); }

private:
    void installQtTranslation();

    std::function<void(const std::exception &)> m_reporter;
    QTranslator m_qtTranslation;
};
