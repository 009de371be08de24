// Sets (or, with a null value, removes) one environment switch of the
// compiler for the life of the object, re-reading the compiler's switches on
// the way in and out.
#pragma once

#include "compiler/CompileSwitches.h"

#include <QByteArray>
#include <QtGlobal>

class SwitchedEnv {
public:
    SwitchedEnv(const char* name, const char* value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, QByteArray(value));
        else
            qunsetenv(name);
        CompileSwitches::reload();
    }
    ~SwitchedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
        CompileSwitches::reload();
    }
    SwitchedEnv(const SwitchedEnv&) = delete;
    SwitchedEnv& operator=(const SwitchedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
