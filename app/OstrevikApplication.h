#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The application object. Its notify() is the last line of defence: an exception that a
// handler let through is shown instead of unwinding through Qt's event delivery.
class OstrevikApplication : public QApplication
{
    Q_OBJECT
public:
    OstrevikApplication(int &argc, char **argv);

    void setErrorReporter(std::function<void(const std::exception &)> reporter);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::function<void(const std::exception &)> m_reporter;
};
