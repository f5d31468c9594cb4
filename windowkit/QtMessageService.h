#pragma once

#include "MessageService.h"

#include <QMessageBox>

#include <memory>

class QtMessageService : public MessageService
{
public:
    void show(const QString &caption, const QString &text, Icon icon) override;
    bool ask(const QString &caption, const QString &text) override;

    // The box as show() runs it; the screenshot tool grabs one without running it.
    static std::unique_ptr<QMessageBox> createBox(const QString &caption, const QString &text,
                                                  Icon icon);
};
