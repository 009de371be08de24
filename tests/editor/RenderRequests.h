// A render service that notes, in order, the renders a command asks for and
// the cancels of running renders before edits; installed while it lives.
#pragma once

#include "support/NullRenderService.h"

#include <QStringList>

class RenderRequests : public NullRenderService {
public:
    RenderRequests()
        : old(BoardRenderService::instance())
    {
        BoardRenderService::setInstance(this);
    }
    ~RenderRequests() override { BoardRenderService::setInstance(old); }
    void render(Board*, bool, bool) override { calls << QStringLiteral("render"); }
    void renderInBackground(Board*, bool) override { calls << QStringLiteral("render"); }
    void cancelForEdit() override { calls << QStringLiteral("cancel"); }
    // The calls after the cancels that come first: a command's opening step
    // (its history's new step) settles whatever ran before the command.
    QStringList afterLeadingCancels() const
    {
        QStringList rest = calls;
        while (!rest.isEmpty() && rest.first() == QLatin1String("cancel"))
            rest.removeFirst();
        return rest;
    }
    // Whether every render asked for was cancelled before the next edit's
    // request: no edit of the command ran beside a render it started.
    bool eachRenderCancelledBeforeTheNext() const
    {
        bool running = false;
        for (const QString& c : calls) {
            if (c == QLatin1String("cancel"))
                running = false;
            else if (running)
                return false;
            else
                running = true;
        }
        return true;
    }

    QStringList calls;

private:
    BoardRenderService* old;
};
