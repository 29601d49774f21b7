#include "genera_xml.h"

int genera_xml(const std::string&, const std::string&) { return 1; }
