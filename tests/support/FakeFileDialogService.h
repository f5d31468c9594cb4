/*
 * Lets tests run code that opens file dialogs without showing one. Each call first records its
 * request, then takes one answer from the front of the queue for its kind of dialog, so open, save
 * and folder answers do not mix. Queue the answers before the code under test asks.
 */
#pragma once

#include "FileDialogService.h"

#include <deque>
#include <vector>

// Answers the dialogs from queues (an empty queue answers "cancelled") and records what
// each dialog was asked to show.
class FakeFileDialogService : public FileDialogService
{
public:
    std::optional<QString> openFile(const FileDialogRequest &request) override
    {
        openRequests.push_back(request);
        return next(openAnswers);
    }
    std::optional<QString> saveFile(const FileDialogRequest &request) override
    {
        saveRequests.push_back(request);
        return next(saveAnswers);
    }

    std::optional<QString> chooseFolder(const QString &caption) override
    {
        folderRequests.push_back(caption);
        return next(folderAnswers);
    }

    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> folderAnswers;
    std::vector<QString> folderRequests;
    std::deque<std::optional<QString>> saveAnswers;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;

private:
    static std::optional<QString> next(std::deque<std::optional<QString>> &answers)
    {
        // A queued nullopt cancels one dialog and is used up: nullopt, then "a", cancels the first
        // call and answers the second with "a".
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.pop_front();
            return std::nullopt;
        }
        const QString answer = *answers.front();
        answers.pop_front();
        return answer;
    }
};
