#include "web/dialogs/StoreItems.h"

Project::~Project() = default;
Library::~Library() = default;
