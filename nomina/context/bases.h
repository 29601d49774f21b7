// The names of a company's other databases, worked out from the name of its
// company database. The two mappings stand side by side here, as they go in
// opposite directions.
//
//   bd_ajustes("qelvar_701") == "zd_701"
//   bd_legado("zd_701")      == "qelvar_701"
#ifndef NOMINA_CONTEXT_BASES_H
#define NOMINA_CONTEXT_BASES_H

#include <string>

// The settings and audit database: `base` with every "qelvar" replaced by
// "zd" ("qelvar_701" gives "zd_701"; "zd_701" stays). The process-monitor
// file, the audit log and mail read their tables there.
std::string bd_ajustes(const std::string& base);

// The older schema's database: `base` with every "zd_" replaced by
// "qelvar_" ("zd_701" gives "qelvar_701"). The legacy employee selection
// reads its tables there, and the historical database's too.
std::string bd_legado(const std::string& base);

#endif  // NOMINA_CONTEXT_BASES_H
