// The installed providers of the new-project commands.
#include "mainwindow/GeneratorProvider.h"
#include "mainwindow/NewProjectProvider.h"

namespace {

// Keeps one program-wide pointer for each provider kind, null until a setter stores one. Nothing
// here deletes a provider, so whoever installs it must clear the pointer before destroying it.
NewProjectProvider* g_newProject = nullptr;
GeneratorProvider* g_generators = nullptr;

} // namespace

NewProjectProvider* NewProjectProvider::instance()
{
    return g_newProject;
}

void NewProjectProvider::setInstance(NewProjectProvider* provider)
{
    g_newProject = provider;
}

GeneratorProvider* GeneratorProvider::instance()
{
    return g_generators;
}

void GeneratorProvider::setInstance(GeneratorProvider* provider)
{
    g_generators = provider;
}
