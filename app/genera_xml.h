// Conversion of an employee extract into the XML document.
#ifndef NOMINA_APP_GENERA_XML_H
#define NOMINA_APP_GENERA_XML_H

#include <string>

// Converts the extract at `origen` into the XML document at `destino`.
// 0 when the document was written, 1 after printing an error line.
int genera_xml(const std::string& origen, const std::string& destino);

#endif  // NOMINA_APP_GENERA_XML_H
