// The chat assistant of the stand-in, "/gimbelot.php": questions answered
// from a small table (a question about drilling points at the Drill tool),
// ratings recorded, and the refusal of a token it did not issue with a
// "sign in" text.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QString>

class ServiceState;

class AssistantRoutes {
public:
    static const QString Path;        // "/gimbelot.php"
    static const QString SignInError; // "Please sign in"

    explicit AssistantRoutes(ServiceState& state) : m_state(state) {}

    void install(ServiceRoutes& routes);

private:
    ServiceReply request(const ServiceCall& call);

    ServiceState& m_state;
};
