// The support site of the stand-in: the help pages the program's help
// topics open ("/getting-started", "/learning_guide", "/stl-importer-faq")
// and the site root, which runs the site search for the query item "s".
#pragma once

#include "platform/webservice/ServiceRoute.h"

class SupportRoutes {
public:
    void install(ServiceRoutes& routes);
};
