// The installed providers: none until start-up installs them.
#include "mainwindow/providers/AiProviders.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/providers/GeneratorProvider.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/providers/LaserProvider.h"
#include "mainwindow/providers/NewProjectProvider.h"
#include "mainwindow/providers/ProgramUpdateProvider.h"
#include "mainwindow/providers/SvgImportProviders.h"
#include "mainwindow/providers/TilingPanelProvider.h"

// Each provider's instance() and setInstance() over its one installed pointer.
#define HB_INSTALLED_PROVIDER(Provider)                                                                                \
    namespace {                                                                                                        \
    Provider* s_installed##Provider = nullptr;                                                                         \
    }                                                                                                                  \
    Provider* Provider::instance()                                                                                     \
    {                                                                                                                  \
        return s_installed##Provider;                                                                                  \
    }                                                                                                                  \
    void Provider::setInstance(Provider* provider)                                                                     \
    {                                                                                                                  \
        s_installed##Provider = provider;                                                                              \
    }

// Each line below expands at global scope into definitions of the two static members its class
// only declares in its header, so a new provider class needs exactly one line here: without it
// callers fail to link, and a second one is a redefinition. Token pasting keeps the pointers
// apart, so LaserProvider gets s_installedLaserProvider. The pointers start as null before any
// dynamic initialisation runs, so an early instance() call returns null and callers must test for
// it. setInstance() just overwrites the pointer, without deleting the previous provider or taking
// a lock, so whoever installed a provider must pass nullptr before destroying it.
HB_INSTALLED_PROVIDER(AiLineArtImporter)
HB_INSTALLED_PROVIDER(AiPatternProvider)
HB_INSTALLED_PROVIDER(AiResultProvider)
HB_INSTALLED_PROVIDER(DxfImportProvider)
HB_INSTALLED_PROVIDER(GCodeImportProvider)
HB_INSTALLED_PROVIDER(GeneratorProvider)
HB_INSTALLED_PROVIDER(LaserProvider)
HB_INSTALLED_PROVIDER(ModelImportProvider)
HB_INSTALLED_PROVIDER(NewProjectProvider)
HB_INSTALLED_PROVIDER(PatternLibraryProvider)
HB_INSTALLED_PROVIDER(ProgramUpdateProvider)
HB_INSTALLED_PROVIDER(ProjectShareProvider)
HB_INSTALLED_PROVIDER(SlicerImportProvider)
HB_INSTALLED_PROVIDER(SvgImportProvider)
HB_INSTALLED_PROVIDER(TemplateCatalogProvider)
HB_INSTALLED_PROVIDER(TilingPanelProvider)
HB_INSTALLED_PROVIDER(TracingImageProvider)
HB_INSTALLED_PROVIDER(UserSvgProvider)
